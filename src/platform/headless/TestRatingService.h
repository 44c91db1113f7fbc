#pragma once
// A rating service for tests: the test decides whether a request may be made; calls are counted.

#include "engine/rating.h"

class TestRatingService : public RatingService {
 public:
  bool MayRequest() override {
    ++asked;
    return allow;
  }
  void ShowPrompt() override { ++prompts; }

  bool allow = false;
  int asked = 0;
  int prompts = 0;
};
