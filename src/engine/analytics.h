#pragma once
// The analytics service: named events with named parameters, in the order given.
//
// Backends: JsonlAnalytics (platform/sim: one JSON line per event in a file of the save folder) and
// TestAnalytics (platform/headless: events kept in memory). Until one is set, Analytics::Current()
// drops every event. Sending never fails towards the caller: a backend logs its own trouble.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using AnalyticsValue = std::variant<std::string, double, int64_t, bool>;

struct AnalyticsParam {
  std::string name;
  AnalyticsValue value;
};

class AnalyticsService {
 public:
  AnalyticsService() = default;
  virtual ~AnalyticsService() = default;
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  virtual void Send(std::string_view event, const std::vector<AnalyticsParam>& params) = 0;
};

/// The process-wide analytics service. Not owned.
struct Analytics {
  static AnalyticsService& Current();
  /// Null returns to the service that drops every event.
  static void SetCurrent(AnalyticsService* service);
};
