/*
 * Hands out the service last set, which must outlive its use here, or a refusing one when null.
 */
#include "engine/rating.h"

namespace {

class NoRating : public RatingService {
 public:
  bool MayRequest() override { return false; }
  void ShowPrompt() override {}
};

RatingService* g_current = nullptr;

}  // namespace

RatingService& Rating::Current() {
  static NoRating none;
  return g_current ? *g_current : none;
}

void Rating::SetCurrent(RatingService* service) { g_current = service; }
