// The physics bookkeeping's shortcuts change nothing that happens: ten minutes of the bot's play from
// the same seed end in the same state, to the bit, with the shortcuts on and with the thorough
// reference bookkeeping; so do the benchmarks' combat loads, with their hundreds of bullets and money
// drops in flight.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/Bot.h"
#include "app/CombatLoad.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "combat/CombatStats.h"
#include "core/PlayDatas.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/savestore.h"
#include "scene/SceneData.h"
#include "support/ScopedSwitch.h"

namespace {

struct RunResult {
  std::string state;
  int64_t kills = 0;
  int64_t bulletsFired = 0;
  double positions = 0.0;  // the positions of the enemies in the lanes, summed: a fingerprint of motion
};

RunResult BotRun(uint64_t seed, bool thorough, float seconds) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("ml-bookkeeping-" + std::to_string(seed) + (thorough ? "-thorough" : "-quick"));
  std::filesystem::remove_all(dir);
  const testsupport::ScopedSwitch bookkeeping(&PhysicsSystem::SetThoroughBookkeeping, thorough, false);
  RunResult r;
  {
    const testsupport::QuietStderr quiet;
    GameSession::Options o;
    o.assetsDir = FindAssetsDir("/proc/self/exe");
    o.saveDir = dir.string();
    o.network = "online";
    o.seed = seed;
    GameSession session(o);
    SaveStores::Current().SaveBool("Guide", true);
    session.Start();
    Bot bot(session);
    while (session.world().time() + 1e-6 < seconds && !session.quitRequested()) {
      bot.Think();
      session.Frame(1.0f / 60.0f);
    }
    r.state = DumpState(session).dump();
    r.kills = CombatStats::kills;
    r.bulletsFired = CombatStats::bulletsFired;
    for (const auto& lane : PlayDatas::_instance->lstTranLine)
      for (const GameObject* g : lane) {
        const Vector3 p = g->transform()->position();
        r.positions += static_cast<double>(p.x) + 3.0 * static_cast<double>(p.y) + 7.0 * static_cast<double>(p.z);
      }
  }
  std::filesystem::remove_all(dir);
  return r;
}

constexpr float kSeconds = 600.0f;

class PhysicsBookkeeping : public ::testing::TestWithParam<uint64_t> {};

TEST_P(PhysicsBookkeeping, QuickAndThoroughBookkeepingPlayTheSameGame) {
  const RunResult quick = BotRun(GetParam(), false, kSeconds);
  const RunResult thorough = BotRun(GetParam(), true, kSeconds);
  ASSERT_GT(thorough.bulletsFired, 0) << "the bot's towers never fired: the run compares nothing";
  ASSERT_GT(thorough.kills, 0);
  EXPECT_EQ(quick.kills, thorough.kills);
  EXPECT_EQ(quick.bulletsFired, thorough.bulletsFired);
  EXPECT_EQ(quick.positions, thorough.positions);
  EXPECT_EQ(quick.state, thorough.state);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PhysicsBookkeeping, ::testing::Values(1u, 7u),
                         [](const ::testing::TestParamInfo<uint64_t>& p) { return "Seed" + std::to_string(p.param); });

struct LoadResult {
  int64_t money = 0, kills = 0, fired = 0;
  uint32_t nextDraw = 0;
  std::vector<float> enemies;  // x and z of every enemy in the lanes
  int drops = 0;
};

LoadResult LoadRun(const CombatLoad::Shape& shape, bool thorough, int frames) {
  static const SceneData data = SceneData::Load(FindAssetsDir("/proc/self/exe"));
  const testsupport::ScopedSwitch bookkeeping(&PhysicsSystem::SetThoroughBookkeeping, thorough, false);
  const testsupport::QuietStderr quiet;
  LoadResult r;
  {
    Random::InitState(11);
    CombatLoad load(data, shape);
    for (int i = 0; i < frames; ++i) {
      load.Frame();
      r.drops = std::max(r.drops, load.MoneyDrops());
    }
    r.money = PlayDatas::lAllMoney;
    r.kills = CombatStats::kills;
    r.fired = CombatStats::bulletsFired;
    RandomStream next = Random::Game();
    r.nextDraw = next.NextU32();
    for (const auto& lane : PlayDatas::_instance->lstTranLine)
      for (const GameObject* g : lane) {
        r.enemies.push_back(g->transform()->position().x);
        r.enemies.push_back(g->transform()->position().z);
      }
  }
  return r;
}

struct LoadCase {
  const char* name;
  CombatLoad::Shape (*shape)();
  int minDrops;  // money drops in flight at the busiest moment, at least
};

class PhysicsBookkeepingLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(PhysicsBookkeepingLoad, QuickAndThoroughBookkeepingFightTheSameBattle) {
  const LoadCase& c = GetParam();
  const LoadResult quick = LoadRun(c.shape(), false, 1500);
  const LoadResult thorough = LoadRun(c.shape(), true, 1500);
  ASSERT_GT(thorough.kills, 100) << "the towers killed too little for a comparison";
  ASSERT_GE(thorough.drops, c.minDrops);
  EXPECT_EQ(quick.kills, thorough.kills);
  EXPECT_EQ(quick.fired, thorough.fired);
  EXPECT_EQ(quick.money, thorough.money);
  EXPECT_EQ(quick.nextDraw, thorough.nextDraw);
  EXPECT_EQ(quick.enemies, thorough.enemies);
}

// At the peak load most bullets meet strong enemies and bounce back; the drops in flight come from
// the weak half only.
INSTANTIATE_TEST_SUITE_P(Loads, PhysicsBookkeepingLoad,
                         ::testing::Values(LoadCase{"Peak", &CombatLoad::Peak, 30},
                                           LoadCase{"OneShot", &CombatLoad::OneShot, 1000}),
                         [](const ::testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

}  // namespace
