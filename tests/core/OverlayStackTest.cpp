// The play screen's layout rule for cards, hints and notices: whichever of them show at once, none
// overlaps another or the top strip (banner, top bar, boost chips), each is whole on the screen, and
// together they stay above the lanes' last third where they fit there; a hidden one takes no room.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OverlayStack.h"
#include "engine/ui.h"
#include "screens/GameGuide.h"
#include "support/PhoneScreens.h"
#include "support/PlayWorld.h"

namespace {

using testsupport::PhoneScreen;

class OverlayScreens : public ::testing::TestWithParam<PhoneScreen> {};

TEST_P(OverlayScreens, ShownTogetherTheyNeverOverlapNorReachTheTopStripOrTheLanesEnd) {
  const PhoneScreen s = GetParam();
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  testsupport::UseScreen(pw, s);
  OverlayStack* stack = OverlayStack::_instance;
  ASSERT_NE(stack, nullptr);
  std::vector<GameObject*> shown;
  for (GameObject* o : stack->lstOverlays)
    if (o) shown.push_back(o);
  ASSERT_GE(shown.size(), 3u) << "the unlock card, the tutorial's hint and the board-full notice";
  // The tutorial's hint hangs under the tutorial's screen, which a finished tutorial hides: show the
  // screen itself so that the hint can show with the others.
  for (GameObject* o : shown)
    for (Transform* t = o->transform()->parent(); t && !t->gameObject->GetComponent<UIRoot>(); t = t->parent())
      t->gameObject->SetActive(true);
  if (GameGuide::_instance && GameGuide::_instance->lblHint)
    GameGuide::_instance->lblHint->SetText("Drag the merged tower onto a base: it shoots!");
  const UIRoot* root = UIRoot::Find(shown.front());
  const Vector2 canvas = root->virtualSize();
  const float top = canvas.y * 0.5f - stack->fTop;
  // Every subset of the overlays, shown at once.
  for (unsigned mask = 1; mask < (1u << shown.size()); ++mask) {
    for (size_t i = 0; i < shown.size(); ++i) shown[i]->SetActive((mask >> i) & 1u);
    pw.Frames(1);
    std::vector<UIRect> rects;
    float total = 0.0f;
    for (size_t i = 0; i < shown.size(); ++i) {
      if (!((mask >> i) & 1u)) continue;
      ASSERT_TRUE(shown[i]->activeInHierarchy()) << shown[i]->name;
      rects.push_back(OverlayStack::RestRect(shown[i]));
      total += rects.back().height() + stack->fGap;
    }
    const bool fits = top - total >= stack->LaneLimit();
    const std::string what = testsupport::Name(s) + " overlays " + std::to_string(mask);
    for (size_t i = 0; i < rects.size(); ++i) {
      const UIRect& r = rects[i];
      EXPECT_GT(r.height(), 0.0f) << what;
      EXPECT_LE(r.yMax, top + 0.5f) << what << " reaches the top strip";
      EXPECT_GE(r.xMin, -canvas.x * 0.5f) << what;
      EXPECT_LE(r.xMax, canvas.x * 0.5f) << what;
      EXPECT_GE(r.yMin, -canvas.y * 0.5f) << what;
      if (fits) EXPECT_GE(r.yMin, stack->LaneLimit() - 0.5f) << what << " covers the lanes' last third";
      for (size_t j = i + 1; j < rects.size(); ++j)
        EXPECT_FALSE(r.Overlaps(rects[j])) << what << ": " << i << " " << r.yMin << ".." << r.yMax << ", " << j << " "
                                           << rects[j].yMin << ".." << rects[j].yMax;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, OverlayScreens, ::testing::ValuesIn(testsupport::kPhoneScreens),
                         [](const ::testing::TestParamInfo<PhoneScreen>& i) { return testsupport::Name(i.param); });

TEST(OverlayStack, AHiddenOverlayTakesNoRoom) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  OverlayStack* stack = OverlayStack::_instance;
  ASSERT_NE(stack, nullptr);
  std::vector<GameObject*> list;
  for (GameObject* o : stack->lstOverlays)
    if (o) list.push_back(o);
  ASSERT_GE(list.size(), 2u);
  for (GameObject* o : list) o->SetActive(false);
  GameObject* last = list.back();
  last->SetActive(true);
  pw.Frames(1);
  const float alone = OverlayStack::RestRect(last).yMax;
  list.front()->SetActive(true);
  pw.Frames(1);
  const float below = OverlayStack::RestRect(last).yMax;
  EXPECT_LT(below, alone) << "the first overlay pushes the last one down";
  list.front()->SetActive(false);
  pw.Frames(1);
  EXPECT_FLOAT_EQ(OverlayStack::RestRect(last).yMax, alone) << "and gives the room back when it hides";
}

}  // namespace
