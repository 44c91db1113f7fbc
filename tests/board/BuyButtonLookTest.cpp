// The buy button's look: one button along the bottom edge, big enough for a thumb on every phone
// shape, clear of the merge slots, whose every part (face and plinth) reaches the buy volume; the
// caption stays on one line for the widest price; the face looks disabled exactly while the money is
// short; a refused purchase flashes the button red and shakes it while the money, the board and the
// price stay as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "board/BuyButtonView.h"
#include "board/BuyRefusedCue.h"
#include "board/BuyTowerPosTowerManager.h"
#include "board/HebingRect.h"
#include "core/PlayDatas.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"
#include "support/PhoneScreens.h"
#include "support/PlayWorld.h"

namespace {

using testsupport::PhoneScreen;

/// The screen rectangle of a slot's tile, from its mesh bounds.
UIRect SlotScreenRect(const Camera& cam, Transform* slot) {
  UIRect r{1e9f, 1e9f, -1e9f, -1e9f};
  for (int c = 0; c < slot->childCount(); ++c) {
    const MeshRenderer* mr = slot->GetChild(c)->gameObject->GetComponent<MeshRenderer>();
    Vector3 mn, mx;
    if (!mr || !mr->WorldBounds(mn, mx)) continue;
    for (int i = 0; i < 8; ++i) {
      const Vector3 s =
          cam.WorldToScreenPoint(Vector3((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z));
      r = {std::min(r.xMin, s.x), std::min(r.yMin, s.y), std::max(r.xMax, s.x), std::max(r.yMax, s.y)};
    }
  }
  return r;
}

/// What a touch at screen pixel (x, y) meets on the play field's ray layers.
std::string HitTag(const Camera& cam, float x, float y) {
  RaycastHit hit;
  const int mask = 1 << LayerMask::NameToLayer("Ray");
  if (!Physics::Raycast(cam.ScreenPointToRay(Vector3(x, y, 0.0f)), hit, 1000.0f, mask,
                        QueryTriggerInteraction::Collide) ||
      !hit.collider)
    return "nothing";
  return hit.collider->gameObject->tag;
}

UIRect FaceScreenRect(const BuyButtonView& v) {
  const UIRoot* root = UIRoot::Find(v.gameObject);
  const UIRect f = v.sprFace->uiRect();
  const Vector2 a = root->UIToScreen({f.xMin, f.yMin}), b = root->UIToScreen({f.xMax, f.yMax});
  return {a.x, a.y, b.x, b.y};
}

class BuyButtonScreens : public ::testing::TestWithParam<PhoneScreen> {};

TEST_P(BuyButtonScreens, IsThumbSizedClearOfTheSlotsAndBuysFromEveryPart) {
  const PhoneScreen s = GetParam();
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  testsupport::UseScreen(pw, s);
  BuyButtonView* v = BuyButtonView::_instance;
  ASSERT_NE(v, nullptr);
  const Camera& cam = *pw.camera();
  const UIRect face = FaceScreenRect(*v), all = v->ScreenRect(), stand = v->StandScreenRect();
  const std::string what = testsupport::Name(s);
  // 200 x 70 px on a 540-wide screen, the same share of the width on wider ones.
  const float k = static_cast<float>(s.w) / 540.0f;
  EXPECT_GE(face.width(), 200.0f * k) << what;
  EXPECT_GE(face.height(), 70.0f * k) << what;
  EXPECT_GE(all.xMin, 0.0f) << what;
  EXPECT_LE(all.xMax, static_cast<float>(s.w)) << what;
  EXPECT_GE(all.yMin, 0.0f) << what;
  for (int i = 0; i < 10; ++i)
    EXPECT_FALSE(all.Overlaps(SlotScreenRect(cam, pw.Slot(i)->transform))) << what << " covers slot " << i;
  // A touch anywhere on the face or the plinth meets the buy volume.
  const float in = 4.0f;
  const std::pair<float, float> points[] = {{face.center().x, face.center().y}, {face.xMin + in, face.yMin + in},
                                            {face.xMax - in, face.yMin + in},   {face.xMin + in, face.yMax - in},
                                            {face.xMax - in, face.yMax - in},   {stand.center().x, stand.center().y}};
  for (const auto& [x, y] : points) EXPECT_EQ(HitTag(cam, x, y), "BtnBuyTower") << what << " at " << x << "," << y;
  // The scripts' target lands on the face, and the display tower stands on the plinth.
  const Vector2 target = pw.Screen("buy");
  EXPECT_TRUE(all.Contains(target)) << what << " buy target " << target.x << "," << target.y;
  ASSERT_NE(BuyTowerPosTowerManager::_instance->tranT, nullptr);
  const Vector3 t = cam.WorldToScreenPoint(BuyTowerPosTowerManager::_instance->tranT->transform()->position());
  EXPECT_TRUE(stand.Contains({t.x, t.y})) << what << " display tower at " << t.x << "," << t.y;
}

INSTANTIATE_TEST_SUITE_P(Phones, BuyButtonScreens, ::testing::ValuesIn(testsupport::kPhoneScreens),
                         [](const ::testing::TestParamInfo<PhoneScreen>& i) { return testsupport::Name(i.param); });

TEST(BuyButton, TheCaptionIsOneLineEvenForTheWidestPrice) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  BuyButtonView* v = BuyButtonView::_instance;
  ASSERT_NE(v, nullptr);
  for (int64_t price : {int64_t{100}, int64_t{26900}, int64_t{888800000000000000}, PlayDatas::lMaxLongValue}) {
    v->lblCaption->SetText(v->Caption(price));
    const std::string& shown = v->lblCaption->processedText();
    EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
    EXPECT_EQ(shown, v->Caption(price));
    EXPECT_LE(v->lblCaption->printedSize().x, v->lblCaption->width + 0.5f) << shown;
  }
  EXPECT_EQ(v->Caption(26900), "BUY $26.9 K");
}

TEST(BuyButton, LooksDisabledExactlyWhileTheMoneyIsShort) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  BuyButtonView* v = BuyButtonView::_instance;
  ASSERT_NE(v, nullptr);
  const int64_t price = MyDataManager::_instance->GetLstBuyTowerMoney(PlayDatas::nChooseTowerIndex);
  struct Case {
    int64_t money;
    bool ready;
  };
  for (const Case c : {Case{0, false}, Case{price - 1, false}, Case{price, true}, Case{price * 40, true}}) {
    PlayDatas::lAllMoney = c.money;
    pw.Frames(1);
    EXPECT_EQ(v->looksReady(), c.ready) << c.money;
    EXPECT_EQ(v->sprFace->color, c.ready ? v->colReady : v->colShort) << c.money;
  }
  // A purchase that leaves less than the next price greys the button; its caption shows that price.
  PlayDatas::lAllMoney = price;
  pw.Tap("buy");
  EXPECT_EQ(pw.SlotLevel(0), 1);
  EXPECT_FALSE(v->looksReady());
  const int64_t next = MyDataManager::_instance->GetLstBuyTowerMoney(PlayDatas::nChooseTowerIndex);
  EXPECT_GT(next, price);
  EXPECT_EQ(v->lblCaption->text(), v->Caption(next));
}

TEST(BuyRefusedCue, FlashAndShakeShowForAFewTenthsAndLeaveTheRulesAlone) {
  MemorySaveStore store;
  testsupport::PlayWorld pw(store);
  PlayDatas::lAllMoney = 40;  // below the first price (100)
  pw.Frames(1);
  BuyButtonView* v = BuyButtonView::_instance;
  ASSERT_NE(v, nullptr);
  const std::string restText = v->lblCaption->text();
  BuyRefusedCue* cue = BuyRefusedCue::_instance;
  ASSERT_NE(cue, nullptr);
  ASSERT_NE(cue->wgtFlash, nullptr);
  Transform* button = cue->tranShake;
  const Vector3 restPos = button->localPosition();
  EXPECT_EQ(cue->wgtFlash->color.a, 0.0f) << "the red layer is clear at rest";

  pw.Tap("buy");
  ASSERT_TRUE(cue->playing()) << "the refusal starts the cue";
  ASSERT_LT(cue->age(), 0.1f);
  // Captured between 0.1 and 0.3 s after the refusal, the button is red and has moved.
  float maxShift = 0.0f;
  bool redThroughout = true;
  while (cue->age() < 0.3f) {
    pw.Frames(1);
    if (cue->age() < 0.1f) continue;
    redThroughout = redThroughout && cue->wgtFlash->color.a > 0.5f && cue->wgtFlash->color.r > 0.9f;
    maxShift = std::max(maxShift, std::fabs(button->localPosition().x - restPos.x));
  }
  EXPECT_TRUE(redThroughout);
  EXPECT_GT(maxShift, 3.0f);
  pw.Run(0.5f);
  EXPECT_FALSE(cue->playing());
  EXPECT_EQ(cue->wgtFlash->color.a, 0.0f);
  EXPECT_EQ(button->localPosition(), restPos);
  EXPECT_EQ(PlayDatas::lAllMoney, 40);
  EXPECT_EQ(v->lblCaption->text(), restText);
  EXPECT_FALSE(v->looksReady());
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
