// What a money pick-up shows: a "+$N" figure rising at the collector (pick-ups close together add
// up), a swell of the money label, and the drop's coin ending inside the collector's bowl.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "combat/CollectorSink.h"
#include "combat/Map.h"
#include "combat/MoneyMove.h"
#include "combat/MoneyPickupCue.h"
#include "core/PoolNames.h"
#include "core/PublicObjsManager.h"
#include "engine/pool.h"
#include "engine/text3d.h"
#include "support/CombatWorld.h"

namespace {

using combattest::CombatWorld;

class PickupLook : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so w has built the combat world before
  // c reads the manager's instance. Declaring c above w would break this.
  PickupLook() : c(PublicObjsManager::_instance->tranMoneyCheck->position()) {}
  // The path handed over holds one point, the collector's position, so a test chooses only the
  // start and the amount. The caller still has to advance the world before the pick-up happens.
  MoneyMove* Launch(const Vector3& from, int64_t amount) {
    GameObject* g = w.pool().Spawn(PoolNames::MoneyMove, from, Quat::Identity());
    MoneyMove* m = g->GetComponent<MoneyMove>();
    const std::vector<Vector3> path{c};
    m->SetMoneyMove(amount, path);
    return m;
  }
  CombatWorld w;
  Vector3 c;
};

TEST_F(PickupLook, APickUpRaisesItsFigureAndSwellsTheMoneyLabel) {
  MoneyPickupCue* cue = MoneyPickupCue::_instance;
  ASSERT_NE(cue, nullptr);
  Transform* label = Map::_instance->textMoney->transform;
  const Vector3 rest = label->localScale();
  MoneyMove* m = Launch(c + Vector3(-4.0f, 0.0f, 0.0f), 700);
  // Stepping frame by frame stops at the pick-up itself, so the figure is measured at the start of
  // its life. The 60-frame cap turns a drop that never arrives into a failed assertion instead of
  // an endless loop.
  for (int i = 0; i < 60 && m->objBox->activeSelf(); ++i) w.play().Frames(1);
  ASSERT_FALSE(m->objBox->activeSelf()) << "picked up";
  TextMesh* fig = cue->newest();
  ASSERT_NE(fig, nullptr);
  EXPECT_EQ(fig->text, "+$700");
  EXPECT_TRUE(fig->gameObject->activeSelf());
  // 0.1 s later the figure has risen and the label is swollen; after its life both are back.
  const float y0 = fig->transform->localPosition().y;
  w.play().Run(0.1f);
  EXPECT_GT(fig->transform->localPosition().y, y0);
  EXPECT_GT(label->localScale().x, rest.x * 1.05f);
  w.play().Run(1.0f);
  EXPECT_FALSE(fig->gameObject->activeSelf());
  // The comparison is exact, so the swell has to put the stored scale back; a rest scale that
  // drifted a little with every pick-up would fail here.
  EXPECT_EQ(label->localScale(), rest);
}

TEST_F(PickupLook, PickUpsInQuickSuccessionAddUpInOneFigure) {
  MoneyPickupCue* cue = MoneyPickupCue::_instance;
  cue->Show(1500);
  cue->Show(2500);
  // 1500 + 2500 = 4000 is shown abbreviated. The sum is formatted anew, not the two texts joined.
  EXPECT_EQ(cue->newest()->text, "+$4.0 K");
  w.play().Run(0.3f);
  cue->Show(900);
  EXPECT_EQ(cue->newest()->text, "+$900") << "a later pick-up starts its own figure";
}

TEST_F(PickupLook, FiguresInFlightNeverPrintOverEachOther) {
  MoneyPickupCue* cue = MoneyPickupCue::_instance;
  // A steady stream just slower than the merge window keeps several figures in the air at once.
  float closest = 1e9f;
  int mostInFlight = 0;
  for (int step = 0; step < 40; ++step) {
    // A figure starts at steps 0, 8, 16, 24 and 32, which is every 16 frames.
    if (step % 8 == 0) cue->Show(100 + step);
    w.play().Frames(2);
    std::vector<float> ys;
    for (TextMesh* t : cue->lstFigures)
      if (t->gameObject->activeSelf()) ys.push_back(t->transform->localPosition().y);
    mostInFlight = std::max(mostInFlight, static_cast<int>(ys.size()));
    for (size_t a = 0; a < ys.size(); ++a)
      for (size_t b = a + 1; b < ys.size(); ++b) closest = std::min(closest, std::fabs(ys[a] - ys[b]));
  }
  // With fewer than two figures up at once no pair is ever compared, closest stays at 1e9, and the
  // gap check below would pass without testing anything.
  ASSERT_GE(mostInFlight, 2) << "the stream must overlap figures for the check to mean anything";
  EXPECT_GE(closest, cue->fLineGap - 1e-4f);
}

TEST_F(PickupLook, TheDropsCoinEndsInTheCollectorsBowl) {
  MoneyMove* m = Launch(c + Vector3(5.0f, 0.0f, 0.0f), 10);
  for (int i = 0; i < 60 && !m->tranT; ++i) w.play().Frames(1);
  ASSERT_NE(m->tranT, nullptr) << "picked up";
  CollectorSink* sink = m->tranT->gameObject->GetComponent<CollectorSink>();
  ASSERT_NE(sink, nullptr);
  const Vector3 pickedAt = m->tranT->position();
  // Height is zeroed on both sides, so this measures the distance on the ground alone.
  EXPECT_GT(glm::length(Vector3(pickedAt.x - c.x, 0.0f, pickedAt.z - c.z)), 1.0f)
      << "the pick-up happens at the side of the collector";
  // The extra 0.05 s carries the run past the end of the flight, so the last position is read and
  // not one just before it.
  w.play().Run(sink->fTime + 0.05f);
  const Vector3 end = sink->tranCoin->position();
  EXPECT_LT(glm::length(Vector3(end.x - c.x, 0.0f, end.z - c.z)), 0.05f) << "the coin ends over the bowl's middle";
  EXPECT_NEAR(end.y, c.y + sink->fBowlHeight, 0.05f);
  EXPECT_FALSE(sink->tranCoin->gameObject->activeSelf()) << "and vanishes there";
}

}  // namespace
