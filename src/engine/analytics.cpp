/*
 * Hands out the analytics service last set, or a static stand-by whose Send does nothing when the
 * pointer is null.
 */
#include "engine/analytics.h"

namespace {

class NoAnalytics : public AnalyticsService {
 public:
  void Send(std::string_view, const std::vector<AnalyticsParam>&) override {}
};

AnalyticsService* g_current = nullptr;

}  // namespace

AnalyticsService& Analytics::Current() {
  static NoAnalytics none;
  return g_current ? *g_current : none;
}

void Analytics::SetCurrent(AnalyticsService* service) { g_current = service; }
