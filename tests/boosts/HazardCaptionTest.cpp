// The hazard's caption: at each deletion it says what was lost, over the target, inside the screen
// and below the top strip; the first strike in a save also explains what sets the hazard off, once,
// and the save remembers that across a restart.

#include <gtest/gtest.h>

#include <string>

#include "boosts/HazardCaption.h"
#include "boosts/RandomDel.h"
#include "core/PlayDatas.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"
#include "support/BoostWorld.h"
#include "support/PhoneScreens.h"
#include "support/PlayWorld.h"

namespace {

using boosttest::BoostWorld;
using boosttest::Layout;
using D = RandomDel::DelType;

// Checks the wording CaptionFor gives for each loss, the caption's timing over real strikes, and
// the place of its plate on every phone shape. A strike goes through RandomDel, which picks a loss
// and carries it out about a second later, and that is when the caption appears; the placement
// test calls Show directly instead and deletes nothing. Whether the hazard has been explained is
// kept in the save, so the restart test gives one store to two worlds in turn. In a CaptionCase,
// `box` tells a lost box from a lost tower.
struct CaptionCase {
  D type;
  bool box;
  const char* text;
};

class HazardCaptionText : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(HazardCaptionText, NamesWhatWasLost) {
  BoostWorld w;
  ASSERT_NE(HazardCaption::_instance, nullptr);
  EXPECT_EQ(HazardCaption::_instance->CaptionFor(GetParam().type, GetParam().box), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Losses, HazardCaptionText,
                         ::testing::Values(CaptionCase{D::DelDizuoTower, false, "Tower lost"},
                                           CaptionCase{D::DelHebingTower, false, "Tower lost"},
                                           CaptionCase{D::DelHebingTower, true, "Box lost"},
                                           CaptionCase{D::DelMoney, false, "\u221220% money"},
                                           CaptionCase{D::DelDoublePowerPrg, false, "Power bar emptied"},
                                           CaptionCase{D::DelDoubleSpeedPrg, false, "Speed bar emptied"}),
                         [](const ::testing::TestParamInfo<CaptionCase>& i) {
                           // Two cases share DelHebingTower, and GoogleTest needs unique names
                           // within a suite, so the box case gets a suffix.
                           return std::string(RandomDel::DelTypeName(i.param.type)) + (i.param.box ? "Box" : "");
                         });

/// Runs one hazard show to its deletion and a little beyond.
void Strike(BoostWorld& w) {
  // The deletion comes 1.0 s into the show, so running 1.1 s ends shortly after the caption has
  // appeared.
  RandomDel::_instance->RandomChooseRandomDel();
  w.play().Run(1.1f);
}

TEST(HazardCaption, TheFirstStrikeInASaveIsExplainedOnceAndTheSaveRemembers) {
  MemorySaveStore store;
  Layout l;
  // Two level 1 towers on the bases and two in the slots: a side with fewer than two occupied
  // places offers the hazard no tower to take.
  l.dizuo = {0, 0, -1, -1, -1};
  l.hebing = {0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
  {
    BoostWorld w(l, 1, &store);
    HazardCaption* cap = HazardCaption::_instance;
    ASSERT_NE(cap, nullptr);
    EXPECT_FALSE(cap->showing());
    EXPECT_FALSE(MyDataManager::_instance->bHazardSeen);
    Strike(w);
    ASSERT_TRUE(cap->showing()) << "the deletion shows the caption";
    // The loss depends on the roll, so the expected text is built from the type actually chosen.
    // The layout holds no boxes, hence the false.
    EXPECT_EQ(cap->lblCaption->text(), cap->CaptionFor(RandomDel::_instance->delType, false));
    EXPECT_TRUE(cap->explaining()) << "the first strike says why";
    // Read from the store while the world is still running, before Quit, so a flag written only on
    // leaving would fail.
    EXPECT_TRUE(store.LoadBool("HazardSeen")) << "written at once, not at the next pause";
    // An explaining caption stays for fExplainTime; the extra 0.2 s moves the check clear of the
    // frame on which it ends.
    w.play().Run(cap->fExplainTime + 0.2f);
    EXPECT_FALSE(cap->showing()) << "gone after its time";
    Strike(w);
    EXPECT_TRUE(cap->showing());
    EXPECT_FALSE(cap->explaining()) << "told once per save";
    w.play().Quit();
  }
  BoostWorld again(l, 2, &store);
  Strike(again);
  ASSERT_TRUE(HazardCaption::_instance->showing());
  // A new world has a new caption object, so only the flag in the shared store can keep it from
  // explaining again.
  EXPECT_FALSE(HazardCaption::_instance->explaining()) << "a restart does not explain it again";
}

class HazardCaptionScreens : public ::testing::TestWithParam<testsupport::PhoneScreen> {};

TEST_P(HazardCaptionScreens, StaysInsideTheScreenAndBelowTheTopStripWherEverTheTargetIs) {
  BoostWorld w;
  testsupport::UseScreen(w.play(), GetParam());
  HazardCaption* cap = HazardCaption::_instance;
  ASSERT_NE(cap, nullptr);
  // Plate rectangles are in the canvas's virtual units with the origin at its centre, not in
  // screen pixels. That is why the limits below are half the canvas size to each side.
  const UIRoot* root = UIRoot::Find(cap->objRoot);
  const Vector2 canvas = root->virtualSize();
  // Targets across the field, at its corners, far beyond it and behind the camera.
  const Vector3 targets[] = {{0, 0, 7.5}, {-6, 0, 7.5}, {6, 0, 7.5},   {-5.2, 0, -7}, {5.2, 0, -7},
                             {0, 0.1, 4}, {0, 0, 66},   {-40, 0, 120}, {40, 0, -40},  {0, 0, -60}};
  for (const Vector3& t : targets) {
    cap->Show(D::DelMoney, false, t);
    // The plate is sampled every 20 frames for as long as it shows, up to 200 frames, because one
    // look at the start would miss a plate that drifts out later.
    for (int f = 0; f < 200 && cap->showing(); f += 20) {
      const UIRect plate = cap->sprPlate->uiRect();
      const std::string what = testsupport::Name(GetParam()) + " target " + std::to_string(t.x) + "," +
                               std::to_string(t.z) + " frame " + std::to_string(f);
      EXPECT_GE(plate.xMin, -canvas.x * 0.5f) << what;
      EXPECT_LE(plate.xMax, canvas.x * 0.5f) << what;
      EXPECT_GE(plate.yMin, -canvas.y * 0.5f) << what;
      // With a canvas 960 high and 100 reserved, the plate's top could reach 480 - 100 = 380, plus
      // half a unit for rounding.
      EXPECT_LE(plate.yMax, canvas.y * 0.5f - cap->fTopReserved + 0.5f) << what << " reaches the top strip";
      w.play().Frames(20);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, HazardCaptionScreens, ::testing::ValuesIn(testsupport::kPhoneScreens),
                         [](const ::testing::TestParamInfo<testsupport::PhoneScreen>& i) {
                           return testsupport::Name(i.param);
                         });

}  // namespace
