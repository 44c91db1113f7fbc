// The physics bookkeeping's shortcuts change nothing that happens: two minutes of the bot's play from
// the same seed end in the same state, to the bit, with the shortcuts on and with the thorough
// reference bookkeeping.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "combat/CombatStats.h"
#include "core/PlayDatas.h"
#include "platform/physics.h"
#include "platform/savestore.h"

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
  PhysicsSystem::SetThoroughBookkeeping(thorough);
  RunResult r;
  {
    Debug::SetEchoToStderr(false);
    GameSession::Options o;
    o.assetsDir = FindAssetsDir("/proc/self/exe");
    o.saveDir = dir.string();
    o.network = "online";
    o.seed = seed;
    GameSession session(o);
    SaveStores::Current().SaveBool("Guide", true);
    session.Start();
    Bot bot(session);
    while (session.world().time + 1e-6 < seconds && !session.quitRequested()) {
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
    Debug::SetEchoToStderr(true);
  }
  PhysicsSystem::SetThoroughBookkeeping(false);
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
                         [](const ::testing::TestParamInfo<uint64_t>& p) {
                           return "Seed" + std::to_string(p.param);
                         });

}  // namespace
