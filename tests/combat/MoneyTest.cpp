// Money on the play field: the labels, the hazard's share, drops that pay once at the first collector
// volume they touch, drops that miss, the rising five-fold text, and the towers that boxes give.

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "board/BuyButtonView.h"
#include "board/HebingParent.h"
#include "board/HebingRect.h"
#include "support/CombatWorld.h"
#include "combat/FiveMoneyDestoryEFX.h"
#include "combat/Map.h"
#include "combat/MoneyMove.h"
#include "core/PlayDatas.h"
#include "core/PoolNames.h"
#include "core/PublicObjsManager.h"
#include "engine/physics.h"
#include "engine/pool.h"
#include "engine/text3d.h"
#include "save/MyDataManager.h"
#include "screens/PlayUI.h"
#include "support/ParamNames.h"

using combattest::CombatWorld;

namespace {

struct LabelCase {
  int64_t money;
  std::string text;
};

class MoneyLabelTest : public ::testing::TestWithParam<LabelCase> {};

// Writing lAllMoney does not touch the label here: ShowMoney is what turns the balance into text.
// Amounts below 1000 keep all their digits, and larger ones get one decimal and a unit, as 1500
// becomes $1.5 K.
TEST_P(MoneyLabelTest, TheMoneyLabelIsADollarAndTheShortFigure) {
  CombatWorld w;
  PlayDatas::lAllMoney = GetParam().money;
  Map::_instance->ShowMoney();
  EXPECT_EQ(Map::_instance->textMoney->text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, MoneyLabelTest,
                         ::testing::Values(LabelCase{999, "$999"}, LabelCase{1500, "$1.5 K"}, LabelCase{0, "$0"},
                                           LabelCase{8223372036854775807LL, "$8.2 BB"}),
                         testsupport::NamedBy([](const LabelCase& c) { return "money " + std::to_string(c.money); }));

// The caption and icon are brought up to date by Refresh, so the test calls it after each change
// of the chosen level.
TEST(MoneyLabelTest, TheBuyButtonShowsTheChosenLevelsPrice) {
  CombatWorld w;
  BuyButtonView* v = BuyButtonView::_instance;
  ASSERT_NE(v, nullptr);
  v->Refresh();
  EXPECT_EQ(v->lblCaption->text(), "BUY $100");
  PlayDatas::nChooseTowerIndex = 3;
  v->Refresh();
  const int64_t price = MyDataManager::_instance->GetLstBuyTowerMoney(3);
  // If both levels cost the same, the next check would pass even with a caption that had not
  // changed.
  EXPECT_NE(price, 100);
  EXPECT_EQ(v->lblCaption->text(), "BUY " + PlayDatas::MoneyText(price));
  // The index counts from 0 and the sprite names from 1, so index 3 shows sprite 4.
  EXPECT_EQ(v->sprIcon->spriteName(), "4") << "the icon is the chosen level's";
}

// The loss is a fifth in whole numbers, rounded down: 1000 gives 200, 9 gives 1, and 4 gives 0.
struct LossCase {
  int64_t money;
  int64_t loss;
};

class HazardMoneyTest : public ::testing::TestWithParam<LossCase> {};

// Follows one loss from start to finish: the balance and both labels change at once, then the
// floating text drifts and hides itself. A loss of 0 still runs through all of it and shows -0.
TEST_P(HazardMoneyTest, TheHazardTakesAFifthAndShowsItFloating) {
  CombatWorld w;
  Map* map = Map::_instance;
  EXPECT_FALSE(map->tranRandomDelChoose->gameObject->activeSelf());
  PlayDatas::lAllMoney = GetParam().money;
  map->RndChooseDelMoney();
  EXPECT_EQ(PlayDatas::lAllMoney, GetParam().money - GetParam().loss);
  EXPECT_EQ(map->textRandomDelChoose->text, "-" + PlayDatas::MinifyLong(GetParam().loss));
  EXPECT_EQ(map->textMoney->text, "$" + PlayDatas::MinifyLong(PlayDatas::lAllMoney));
  EXPECT_TRUE(map->tranRandomDelChoose->gameObject->activeSelf());
  EXPECT_FLOAT_EQ(map->tranRandomDelChoose->localPosition().z, -0.6f);
  // Halfway through the drift, the text must have left its starting place at -0.6.
  w.Run(0.6f);
  EXPECT_LT(map->tranRandomDelChoose->localPosition().z, -0.6f);
  // After 1.3 seconds in all the text is hidden again and rests at its end position, ready for the
  // next loss to set it back.
  w.Run(0.7f);
  EXPECT_FALSE(map->tranRandomDelChoose->gameObject->activeSelf());
  EXPECT_FLOAT_EQ(map->tranRandomDelChoose->localPosition().z, -2.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, HazardMoneyTest,
                         ::testing::Values(LossCase{1000, 200}, LossCase{4, 0}, LossCase{9, 1}, LossCase{0, 0}),
                         testsupport::NamedBy([](const LossCase& c) { return "money " + std::to_string(c.money); }));

class MoneyDropTest : public ::testing::Test {
 protected:
  MoneyDropTest() : c(PublicObjsManager::_instance->tranMoneyCheck->position()) {}
  // Takes a drop from the pool and sends it along the given points with a fixed amount. This skips
  // the enemy and its random path, so a test decides which collector volumes the drop meets.
  MoneyMove* Launch(const Vector3& from, const std::vector<Vector3>& path, int64_t amount) {
    GameObject* g = w.pool().Spawn(PoolNames::MoneyMove, from, Quat::Identity());
    MoneyMove* m = g->GetComponent<MoneyMove>();
    m->SetMoneyMove(amount, path);
    return m;
  }
  // Must stay declared before c. Members are initialised in the order of declaration, and c reads
  // the collector's position from the manager that exists once the world is built.
  CombatWorld w;
  Vector3 c;
};

// A collected drop is not removed at once: it hides its box and follows its path to the end. It
// therefore meets the second volume after it has paid, and must neither pay again nor turn the
// effect.
TEST_F(MoneyDropTest, ADropThroughTwoCollectorVolumesPaysOnceTurnedByTheFirst) {
  const int64_t money = PlayDatas::lAllMoney;
  // In through the left volume, then across into the one beyond the collector point.
  MoneyMove* m = Launch(c + Vector3(-4.0f, 0.0f, 0.0f),
                        {c + Vector3(-0.85f, 0.0f, 0.0f), c + Vector3(-0.85f, 0.0f, 0.85f),
                         c + Vector3(0.0f, 0.0f, 0.85f), c + Vector3(0.0f, 0.0f, 3.0f)},
                        700);
  const int effects = w.Out(PoolNames::GetMoneyEFX);
  // Stops in the frame of the payment, so the checks below see the drop while it is still on its
  // way.
  for (int i = 0; i < 30 && PlayDatas::lAllMoney == money; ++i) w.play().Frames(1);
  ASSERT_EQ(PlayDatas::lAllMoney, money + 700);
  EXPECT_FALSE(m->objBox->activeSelf());
  ASSERT_NE(m->tranT, nullptr);
  EXPECT_EQ(w.Out(PoolNames::GetMoneyEFX), effects + 1);
  EXPECT_NEAR(m->tranT->localEulerAngles().y, 270.0f, 0.01f);
  EXPECT_EQ(Map::_instance->textMoney->text, "$" + PlayDatas::MinifyLong(money + 700));
  // Carries the drop through the second volume and to the end of its path, where a second payment
  // would show in the balance.
  w.Run(2.0f);
  EXPECT_EQ(PlayDatas::lAllMoney, money + 700);
  EXPECT_FALSE(w.pool().IsSpawned(m->gameObject)) << "back in the pool at the end of its path";
  EXPECT_FALSE(m->trail->enabled());
}

// The start of the drop relative to the collector, and the yaw expected of its pick-up effect. The
// yaw stands for the side the drop came from: 0 for +z, 90 for +x, 180 for -z and 270 for -x.
struct SideCase {
  Vector3 from;
  float yaw;
};

class MoneySideTest : public ::testing::TestWithParam<SideCase> {};

TEST_P(MoneySideTest, ThePickUpEffectFacesTheSideTheDropCameIn) {
  CombatWorld w;
  const Vector3 c = PublicObjsManager::_instance->tranMoneyCheck->position();
  GameObject* g = w.pool().Spawn(PoolNames::MoneyMove, c + GetParam().from, Quat::Identity());
  MoneyMove* m = g->GetComponent<MoneyMove>();
  // A single point at the collector itself makes a straight run, so the drop can touch just the
  // volume on its own side first.
  const std::array<Vector3, 1> path{c};
  m->SetMoneyMove(5, path);
  w.Run(0.5f);
  ASSERT_NE(m->tranT, nullptr);
  EXPECT_NEAR(m->tranT->localEulerAngles().y, GetParam().yaw, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Sides, MoneySideTest,
                         ::testing::Values(SideCase{Vector3(0, 0, 4), 0.0f}, SideCase{Vector3(-4, 0, 0), 270.0f},
                                           SideCase{Vector3(4, 0, 0), 90.0f}, SideCase{Vector3(0, 0, -4), 180.0f}),
                         testsupport::NamedBy([](const SideCase& c) { return "yaw " + testsupport::Num(c.yaw); }));

// The path crosses from x -6 to +6 but stays 10 units in front of the collector. Reaching the end
// of a path returns the drop without paying: the money depends on touching a volume.
TEST_F(MoneyDropTest, ADropThatMissesTheCollectorPaysNothingAndGoesBack) {
  const int64_t money = PlayDatas::lAllMoney;
  MoneyMove* m = Launch(c + Vector3(-6.0f, 0.0f, 10.0f), {c + Vector3(6.0f, 0.0f, 10.0f)}, 500);
  w.Run(1.0f);
  EXPECT_EQ(PlayDatas::lAllMoney, money);
  EXPECT_FALSE(w.pool().IsSpawned(m->gameObject));
}

// Having paid once is remembered in the drop, and its box is hidden. Both must be reset at launch,
// or the second run would be invisible and worth nothing: 10 + 20 makes the 30 expected.
TEST_F(MoneyDropTest, AReusedDropPaysAgainAtItsNextLaunch) {
  const int64_t money = PlayDatas::lAllMoney;
  MoneyMove* m = Launch(c + Vector3(0.0f, 0.0f, 5.0f), {c}, 10);
  w.Run(1.0f);
  MoneyMove* again = Launch(c + Vector3(0.0f, 0.0f, 5.0f), {c}, 20);
  ASSERT_EQ(again, m);
  EXPECT_TRUE(m->objBox->activeSelf());
  w.Run(1.0f);
  EXPECT_EQ(PlayDatas::lAllMoney, money + 30);
}

TEST(FiveMoneyTextTest, TheTextRisesEachTimeTheEffectIsTakenAndTheEffectReturnsItself) {
  CombatWorld w;
  // The second round shows that the text starts again from its resting place after a full run.
  for (int round = 0; round < 2; ++round) {
    GameObject* g = w.pool().Spawn(PoolNames::FiveMoneyEnemyDestoryEFX, Vector3(1.0f, 0.0f, 30.0f), Quat::Identity());
    FiveMoneyDestoryEFX* fx = g->GetComponent<FiveMoneyDestoryEFX>();
    ASSERT_TRUE(fx->tran3dText->gameObject->activeSelf());
    const float start = fx->tran3dText->localPosition().z;
    w.Run(fx->fMoveTime * 0.5f);
    EXPECT_GT(fx->tran3dText->localPosition().z, start) << round;
    // Together with the half above this makes 1.1 times the move time, just past the end.
    w.Run(fx->fMoveTime * 0.6f);
    EXPECT_FALSE(w.pool().IsSpawned(g)) << round;
    EXPECT_FALSE(fx->tran3dText->gameObject->activeSelf());
    EXPECT_FLOAT_EQ(fx->tran3dText->localPosition().z, g->transform()->position().y + 3.0f);
  }
}

struct BoxCase {
  int unlockMax;
  int count;   // towers per opening
  bool big;    // the advert box (four towers)
  // Both ends must actually turn up, so these are the exact lowest and highest index and not mere
  // bounds.
  int lo, hi;  // level indexes drawn, inclusive
};

class BoxContentTest : public ::testing::TestWithParam<BoxCase> {};

// Opens boxes on six fresh boards with eight towers each, 48 in all, and collects the levels that
// appear. The lowest, the highest and the number of different levels together prove that the range
// is exact and has no gaps.
TEST_P(BoxContentTest, BoxesGiveTowersBelowTheHighestUnlockedLevel) {
  const BoxCase p = GetParam();
  std::set<int> levels;
  for (int round = 0; round < 6; ++round) {
    // The seeds are fixed at 1 to 6, so the random draws repeat from run to run and the check for
    // a complete range cannot fail by chance.
    CombatWorld w(static_cast<uint64_t>(round + 1));
    PlayDatas::nUnlockMaxTowerIndex = p.unlockMax;
    // Eight openings of one tower, four of two or two of four fill the same eight slots, leaving
    // the last two of the ten to show that no extra tower was given.
    const int openings = 8 / p.count;
    for (int i = 0; i < openings; ++i) {
      if (p.big) PlayUI::_instance->GetRandomBox4();
      else if (p.count == 2) PlayUI::_instance->OnGetBox1();
      else PlayUI::_instance->Create1RndTower();
    }
    for (int s = 0; s < 10; ++s) {
      HebingRect* slot = HebingParent::_instance->Slot(s);
      if (s < openings * p.count) {
        ASSERT_NE(slot->tranInTower, nullptr) << s;
        // Tower levels on the board count from 1, while the table holds indexes from 0.
        levels.insert(slot->nTowerLevel - 1);
      } else {
        EXPECT_EQ(slot->tranInTower, nullptr) << s;
      }
    }
  }
  EXPECT_EQ(*levels.begin(), p.lo);
  EXPECT_EQ(*levels.rbegin(), p.hi);
  EXPECT_EQ(static_cast<int>(levels.size()), p.hi - p.lo + 1);
}

// Small boxes draw from 12 to 7 below the highest unlocked index, and the big box from 8 to 6
// below it, with 0 as the floor. For 49 that is 37 to 42 and 41 to 43. For 10 the small range
// would start at -2, so it becomes 0 to 3.
INSTANTIATE_TEST_SUITE_P(Table, BoxContentTest,
                         ::testing::Values(BoxCase{7, 1, false, 0, 0}, BoxCase{7, 2, false, 0, 0},
                                           BoxCase{6, 4, true, 0, 0}, BoxCase{10, 2, false, 0, 3},
                                           BoxCase{10, 4, true, 2, 4}, BoxCase{49, 1, false, 37, 42},
                                           BoxCase{49, 4, true, 41, 43}),
                         testsupport::NamedBy([](const BoxCase& c) {
                           return "unlocked " + std::to_string(c.unlockMax) + (c.big ? " big box" : " box") + " of " +
                                  std::to_string(c.count);
                         }));

}  // namespace
