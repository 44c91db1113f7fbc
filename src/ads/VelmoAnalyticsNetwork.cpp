/*
 * Counts offline reports and stops its own repeating check at the limit.
 */
#include "ads/VelmoAnalyticsNetwork.h"

#include "core/CheckNetwork.h"
#include "engine/analytics.h"

void VelmoAnalyticsNetwork::Awake() {
  RegisterCall("CheckNetworkAndReport", [this] { CheckNetworkAndReport(); });
}

void VelmoAnalyticsNetwork::Start() {
  nSendCount = 0;
  InvokeRepeating("CheckNetworkAndReport", kFirstCheck, kCheckInterval);
}

void VelmoAnalyticsNetwork::CheckNetworkAndReport() {
  // A check that finds the network reachable uses up none of the reports. Offline throughout, the
  // reports go out at about 60, 180 and 300 s.
  if (nSendCount > kMaxReports - 1 || CheckNetwork::IsNetworkReachability()) return;
  ReportNoNetwork();
  ++nSendCount;
  // The third report cancels the timer.
  if (nSendCount > kMaxReports - 1) CancelInvoke("CheckNetworkAndReport");
}

void VelmoAnalyticsNetwork::ReportNoNetwork() {
  const std::vector<AnalyticsParam> params = {
      {"CloseNetwork", std::string("NoNetwork")},
      {"time", static_cast<double>(Time::realtimeSinceStartup())},
  };
  Analytics::Current().Send("CloseNetwork", params);
}
