// "stateHash" in script dumps: one number over what decides the rest of the game (money, coins, the
// board, the counters of the play state, every living enemy's place and health, and the next draw of
// the game's random stream), so that two runs can be compared for the same game at a glance. What only
// shows (camera, sound, effects) is left out: runs that differ in those must give the same hash.

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/Fnv.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "board/BoardTargets.h"
#include "combat/CombatStats.h"
#include "combat/Enemy.h"
#include "core/PlayDatas.h"
#include "engine/random.h"
#include "save/MyDataManager.h"

namespace {

void AddDump(GameSession&, DumpJson& j) {
  Fnv64 f;
  f.Add(static_cast<uint64_t>(PlayDatas::lAllMoney));
  MyDataManager* data = MyDataManager::_instance;
  f.Add(static_cast<uint64_t>(data ? data->GetCoin() : 0));
  f.Add(static_cast<uint64_t>(PlayDatas::lEnemyLevel));
  f.Add(static_cast<uint64_t>(PlayDatas::lDestoryEnemyNum));
  f.Add(static_cast<uint64_t>(PlayDatas::lCoinKillEnemyCount));
  f.Add(static_cast<uint64_t>(PlayDatas::lMoneyX5KillEnemyCount));
  f.Add(static_cast<uint64_t>(PlayDatas::nUnlockMaxTowerIndex));
  f.Add(static_cast<uint64_t>(CombatStats::kills));
  f.Add(static_cast<uint64_t>(CombatStats::waves));
  f.Add(static_cast<uint64_t>(CombatStats::bulletsFired));
  for (int i = 0; i < 10; ++i) f.Add(static_cast<uint64_t>(BoardTargets::Content(BoardTargets::Slot(i))));
  for (int i = 0; i < 5; ++i) f.Add(static_cast<uint64_t>(BoardTargets::Content(BoardTargets::Base(i))));
  if (PlayDatas::_instance)
    for (const auto& lane : PlayDatas::_instance->lstTranLine) {
      f.Add(static_cast<uint64_t>(lane.size()));
      for (GameObject* e : lane) {
        const Vector3 p = e->transform()->position();
        f.Add(p.x);
        f.Add(p.z);
        if (const Enemy* en = e->GetComponent<Enemy>()) f.Add(static_cast<uint64_t>(en->lHealt));
      }
    }
  // The game stream's position: a copy is drawn from, so the game itself is left untouched.
  RandomStream next = Random::Game();
  f.Add(static_cast<uint64_t>(next.NextU32()));
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(f.h));
  j["stateHash"] = text;
}

const bool kRegistered = [] {
  RegisterDumpContributor("stateHash", AddDump);
  return true;
}();

}  // namespace
