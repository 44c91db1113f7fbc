// Every touch target of the play field is big enough for a thumb on a 540x960 screen: through the
// point the scripts tap, the run of pixels whose touch reaches the same target is at least 48 px
// across and 48 px up and down, measured by casting the input's own rays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/physics.h"
#include "engine/render.h"
#include "support/PhoneScreens.h"
#include "support/PlayWorld.h"

namespace {

/// The object a touch at screen pixel (x, y) meets on the input's ray layers, or null.
const GameObject* HitAt(const Camera& cam, float x, float y) {
  RaycastHit hit;
  const int mask = (1 << LayerMask::NameToLayer("Ray")) | (1 << LayerMask::NameToLayer("UI"));
  if (!Physics::Raycast(cam.ScreenPointToRay(Vector3(x, y, 0.0f)), hit, 1000.0f, mask,
                        QueryTriggerInteraction::Collide) ||
      !hit.collider)
    return nullptr;
  return hit.collider->gameObject;
}

/// Pixels from `p` along (dx, dy) that still meet `target`, up to `limit`.
int Reach(const Camera& cam, Vector2 p, int dx, int dy, const GameObject* target, int limit) {
  int n = 0;
  while (n < limit &&
         HitAt(cam, p.x + static_cast<float>(dx * (n + 1)), p.y + static_cast<float>(dy * (n + 1))) == target)
    ++n;
  return n;
}

struct Target {
  const char* name;
  const char* tag;
};

class ThumbTargets : public ::testing::TestWithParam<Target> {};

TEST_P(ThumbTargets, SpanAThumbAcrossAndUpAndDownThroughTheTappedPoint) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  testsupport::UseScreen(pw, {540, 960});
  // The bars' buttons take touches only when full: measure them as a full bar offers them.
  pw.world().ForEachObject([](GameObject* g) {
    if (g->CompareTag("DoublePower") || g->CompareTag("DoubleSpeedPrg"))
      if (auto* box = g->GetComponent<BoxCollider>()) box->SetEnabled(true);
  });
  Physics::SyncTransforms();
  pw.Frames(2);
  const Camera& cam = *pw.camera();
  const std::string name = GetParam().name;
  const Vector2 p = pw.Screen(name);
  const GameObject* target = HitAt(cam, p.x, p.y);
  ASSERT_NE(target, nullptr) << name;
  ASSERT_EQ(target->tag, GetParam().tag) << name << " is hidden behind " << target->name;
  const int limit = 400;
  const int left = Reach(cam, p, -1, 0, target, limit), right = Reach(cam, p, 1, 0, target, limit);
  const int down = Reach(cam, p, 0, -1, target, limit), up = Reach(cam, p, 0, 1, target, limit);
  const std::string measured = name + " reaches " + std::to_string(left) + " left, " + std::to_string(right) +
                               " right, " + std::to_string(down) + " down, " + std::to_string(up) + " up";
  EXPECT_GE(left + 1 + right, 48) << measured;
  EXPECT_GE(down + 1 + up, 48) << measured;
  // The tapped point is well inside, not on an edge: a slightly missed tap still lands.
  EXPECT_GE(std::min({left, right, down, up}), 12) << measured;
}

INSTANTIATE_TEST_SUITE_P(PlayField, ThumbTargets,
                         ::testing::Values(Target{"buy", "BtnBuyTower"}, Target{"menu", "ShowMenuUI"},
                                           Target{"bin", "DelTower"}, Target{"bar:power", "DoublePower"},
                                           Target{"bar:speed", "DoubleSpeedPrg"}, Target{"boxbutton", "RandomBoxPrg"},
                                           Target{"slot:0", "Hebing"}, Target{"slot:4", "Hebing"},
                                           Target{"slot:5", "Hebing"}, Target{"slot:9", "Hebing"},
                                           Target{"base:0", "Dizuo"}, Target{"base:2", "Dizuo"},
                                           Target{"base:4", "Dizuo"}),
                         [](const ::testing::TestParamInfo<Target>& i) {
                           std::string n;
                           for (const char* c = i.param.name; *c; ++c)
                             n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return n;
                         });

}  // namespace
