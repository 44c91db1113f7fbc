// The buy button's look: the price label has room for the widest price on every phone shape (inside
// the screen, clear of every merge slot), and a refused purchase flashes the price red and shakes the
// button while the money, the board and the price stay as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "board/BuyRefusedCue.h"
#include "board/HebingRect.h"
#include "board/PriceLabelFit.h"
#include "combat/Map.h"
#include "core/PlayDatas.h"
#include "engine/render.h"
#include "engine/text3d.h"
#include "support/PhoneScreens.h"
#include "support/PlayWorld.h"

namespace {

using testsupport::PhoneScreen;

class PriceLabelScreens : public ::testing::TestWithParam<PhoneScreen> {};

TEST_P(PriceLabelScreens, TheWidestPriceFitsBesideTheSlots) {
  const PhoneScreen s = GetParam();
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  testsupport::UseScreen(pw, s);
  PriceLabelFit* fit = Map::_instance->textBuyTowerMoney->gameObject->GetComponent<PriceLabelFit>();
  ASSERT_NE(fit, nullptr);
  fit->Apply();
  const Camera& cam = *pw.camera();
  for (const char* price : {"$888.8 MB", "$98.8 KB", "$999.9 BB", "$100"}) {
    const PriceLabelFit::Rect r = fit->ScreenRect(price);
    const std::string what = testsupport::Name(s) + " " + price;
    EXPECT_GE(r.x0, 0.0f) << what;
    EXPECT_LE(r.x1, static_cast<float>(s.w)) << what;
    EXPECT_GE(r.y0, 0.0f) << what;
    EXPECT_GT(r.y1 - r.y0, 20.0f * static_cast<float>(s.w) / 1080.0f) << what << " is too small to read";
    for (int i = 0; i < 10; ++i) {
      const PriceLabelFit::Rect q = PriceLabelFit::SlotRect(cam, pw.Slot(i)->transform);
      const bool overlap = r.x0 < q.x1 && q.x0 < r.x1 && r.y0 < q.y1 && q.y0 < r.y1;
      EXPECT_FALSE(overlap) << what << " covers slot " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, PriceLabelScreens, ::testing::ValuesIn(testsupport::kPhoneScreens),
                         [](const ::testing::TestParamInfo<PhoneScreen>& i) { return testsupport::Name(i.param); });

TEST(BuyRefusedCue, FlashAndShakeShowForAFewTenthsAndLeaveTheRulesAlone) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  PlayDatas::lAllMoney = 40;  // below the first price (100)
  TextMesh* price = Map::_instance->textBuyTowerMoney;
  const Color rest = price->color;
  const std::string restText = price->text;
  Transform* button = price->transform->parent();
  const Vector3 restPos = button->position();

  pw.Tap("buy");
  BuyRefusedCue* cue = BuyRefusedCue::_instance;
  ASSERT_NE(cue, nullptr);
  ASSERT_TRUE(cue->playing()) << "the refusal starts the cue";
  ASSERT_LT(cue->age(), 0.1f);
  // Captured between 0.1 and 0.3 s after the refusal, the label is red and the button has moved.
  float maxShift = 0.0f;
  bool redThroughout = true;
  while (cue->age() < 0.3f) {
    pw.Frames(1);
    if (cue->age() < 0.1f) continue;
    redThroughout = redThroughout && price->color.r > 0.9f && price->color.g < rest.g * 0.6f;
    maxShift = std::max(maxShift, std::fabs(button->position().x - restPos.x));
  }
  EXPECT_TRUE(redThroughout);
  EXPECT_GT(maxShift, 0.05f);
  pw.Run(0.5f);
  EXPECT_FALSE(cue->playing());
  EXPECT_EQ(price->color, rest);
  EXPECT_EQ(button->position(), restPos);
  EXPECT_EQ(PlayDatas::lAllMoney, 40);
  EXPECT_EQ(price->text, restText);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(pw.SlotLevel(i), 0) << i;
}

TEST(BuyRefusedCue, TheCurvesStartAtOnceAndEndAtRest) {
  BuyRefusedCue c;
  EXPECT_EQ(c.FlashAt(0.0f), 1.0f);
  EXPECT_EQ(c.FlashAt(c.fHold), 1.0f);
  EXPECT_GT(c.FlashAt((c.fHold + c.fFlashTime) * 0.5f), 0.0f);
  EXPECT_EQ(c.FlashAt(c.fFlashTime), 0.0f);
  EXPECT_EQ(c.ShakeAt(0.0f), 0.0f);
  EXPECT_EQ(c.ShakeAt(c.fShakeTime), 0.0f);
  float peak = 0.0f;
  for (float t = 0.0f; t < c.fShakeTime; t += 0.005f) peak = std::max(peak, std::fabs(c.ShakeAt(t)));
  EXPECT_GT(peak, c.fShakeAmplitude * 0.5f);
  EXPECT_LE(peak, c.fShakeAmplitude);
}

}  // namespace
