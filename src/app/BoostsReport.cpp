// The boosts', hazard's and popups' fields in script dumps and sim reports.

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "boosts/BoostStats.h"
#include "boosts/DoublePowerPrg.h"
#include "boosts/DoubleSpeedPrg.h"
#include "boosts/RandomDel.h"
#include "core/PlayDatas.h"
#include "screens/PlayUI.h"
#include "screens/PopupRegistry.h"

namespace {

// Serves both boost classes, whose State enums share these three names; Filling leaves the switch
// so that every path ends in a return.
template <class State>
const char* StateName(State s) {
  switch (s) {
    case State::Ready: return "ready";
    case State::Running: return "running";
    case State::Filling: break;
  }
  return "filling";
}

// Widens to double before scaling, so a float such as 0.33333 is written as 0.3333 without float
// noise in the trailing digits.
double Round4(float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; }

void AddDump(GameSession&, DumpJson& j) {
  // Both start as null and stay so while the boost has no instance, yet the keys are still
  // written, so a reader can tell an absent boost from an empty one.
  DumpJson power = nullptr, speed = nullptr;
  // Field by field rather than from nested braces, whose pairs are containers that are built and
  // thrown away (see DumpArena.h).
  if (const DoublePowerPrg* p = DoublePowerPrg::_instance) {
    power["state"] = StateName(p->state());
    power["fill"] = Round4(p->fill());
  }
  if (const DoubleSpeedPrg* s = DoubleSpeedPrg::_instance) {
    speed["state"] = StateName(s->state());
    speed["fill"] = Round4(s->fill());
    speed["kills"] = PlayDatas::lDestoryEnemyNum;
  }
  j["power"] = std::move(power);
  j["speed"] = std::move(speed);
  j["doublePower"] = PlayDatas::bIsDoublePower;
  j["doubleSpeed"] = PlayDatas::bIsDoubleSpeed;
  const PlayUI* ui = PlayUI::_instance;
  const char* popup = ui ? ui->OpenPopup() : nullptr;
  j["popup"] = popup ? DumpJson(popup) : DumpJson(nullptr);
  // Without a PlayUI the level reads as 0, and anything not above 0 is dumped as null.
  const int32_t notice = ui ? ui->noticeLevel() : 0;
  j["notice"] = notice > 0 ? DumpJson(notice) : DumpJson(nullptr);
  const RandomDel* h = RandomDel::_instance;
  j["hazard"] = h && h->showing() ? DumpJson(RandomDel::DelTypeName(h->delType)) : DumpJson(nullptr);
}

void AddReport(GameSession&, nlohmann::ordered_json& j) {
  j["boosts_started"] = {{"power", BoostStats::powerStarts}, {"speed", BoostStats::speedStarts}};
  nlohmann::ordered_json hazards = nlohmann::ordered_json::object();
  // The index doubles as the DelType value, so the tallies must keep the enum's order.
  for (size_t t = 0; t < BoostStats::hazards.size(); ++t)
    hazards[RandomDel::DelTypeName(static_cast<RandomDel::DelType>(t))] = BoostStats::hazards[t];
  j["hazards"] = hazards;
  nlohmann::ordered_json popups = nlohmann::ordered_json::object();
  // Popup tallies are matched to the registry by position alone; reordering one without the other
  // would put counts under the wrong kind.
  for (size_t k = 0; k < PopupRegistry::kCount; ++k) popups[PopupRegistry::All()[k].kind] = BoostStats::popups[k];
  j["popups"] = popups;
  j["towers_lost_to_hazard"] = BoostStats::towersLostToHazard;
}

// Exists for its initialiser, which registers both callbacks during static initialisation, before
// any report can be asked for.
const bool kRegistered = [] {
  RegisterDumpContributor("boosts", AddDump);
  RegisterReportContributor("boosts", AddReport);
  return true;
}();

}  // namespace
