#pragma once
// An analytics service for tests: every event is kept in memory, in order.

#include "engine/analytics.h"

class TestAnalytics : public AnalyticsService {
 public:
  struct Event {
    std::string name;
    std::vector<AnalyticsParam> params;
  };
  void Send(std::string_view event, const std::vector<AnalyticsParam>& params) override {
    events.push_back({std::string(event), params});
  }
  std::vector<Event> events;
};
