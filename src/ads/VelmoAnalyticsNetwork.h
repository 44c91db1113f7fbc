#pragma once
// Reports to the analytics service when the device has had no network during play: a check 60 s after
// the first frame and every 120 s after that sends the event "CloseNetwork" while the network is
// unreachable, at most kMaxReports times in a run; after the last report the checks stop.

#include <cstdint>

#include "engine/engine.h"

class VelmoAnalyticsNetwork final : public Component {
 public:
  static constexpr float kFirstCheck = 60.0f;
  static constexpr float kCheckInterval = 120.0f;
  static constexpr int32_t kMaxReports = 3;

  void Awake() override;
  /// Starts the repeating check.
  void Start() override;
  /// Sends "CloseNetwork" with the parameters "CloseNetwork" = "NoNetwork" and "time" = real seconds
  /// since the program started.
  void ReportNoNetwork();

  int32_t sendCount() const { return nSendCount; }

 private:
  void CheckNetworkAndReport();
  int32_t nSendCount = 0;
};
