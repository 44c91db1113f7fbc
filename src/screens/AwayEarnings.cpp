/*
 * Pays money for the time between two runs and measures the pace that sets the amount. The first
 * Update after the run has started settles the stored departure through PayForAbsence; later
 * updates add up income and play time. Pause, focus loss and quit all lead to RecordDeparture,
 * which stores the time and pace for the next start. The save data carries both values from one
 * run to the next.
 */
#include "screens/AwayEarnings.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/GameRunManager.h"
#include "core/PlayDatas.h"
#include "engine/ui.h"
#include "save/MyDataManager.h"

namespace {

int64_t NowUtcSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// With the default rule and 1000 a minute, 600 seconds away pay 1000 x 0.2 x 10 = 2000, and three
// hours count as 7200 seconds and pay 24000. The negated comparison also turns away a NaN absence.
int64_t AwayEarnings::Reward(const Rule& rule, double awaySeconds, int64_t moneyPerMinute) {
  // A clock moved backwards gives a negative absence: it pays nothing, like a short one.
  if (!(awaySeconds >= rule.minAwaySeconds) || moneyPerMinute <= 0 || rule.share <= 0.0) return 0;
  const double minutes = std::min(awaySeconds, rule.maxAwaySeconds) / 60.0;
  const double paid = std::floor(static_cast<double>(moneyPerMinute) * rule.share * minutes);
  // The cap is tested on the double, because casting a value beyond the int64 range is undefined.
  return paid >= static_cast<double>(PlayDatas::lMaxLongValue) ? PlayDatas::lMaxLongValue : static_cast<int64_t>(paid);
}

// 1500 earned in 90 seconds gives 1000 a minute. The second test prevents a division by zero when
// the rule's shortest play is 0.
std::optional<int64_t> AwayEarnings::Pace(const Rule& rule, int64_t earned, double playSeconds) {
  if (!(playSeconds >= rule.minPlaySeconds) || playSeconds <= 0.0) return std::nullopt;
  const double pace = std::floor(static_cast<double>(std::max<int64_t>(earned, 0)) * 60.0 / playSeconds);
  return pace >= static_cast<double>(PlayDatas::lMaxLongValue) ? PlayDatas::lMaxLongValue : static_cast<int64_t>(pace);
}

void AwayEarnings::Awake() { _instance = this; }

void AwayEarnings::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void AwayEarnings::Update() {
  const GameRunManager* run = GameRunManager::_instance;
  if (!run || !run->started()) return;
  if (!settled_) {
    settled_ = true;
    // The reward is paid before lastMoney_ is taken, so it does not count as income in this run's
    // pace.
    PayForAbsence();
    lastMoney_ = PlayDatas::lAllMoney;
    return;
  }
  // The pace counts money coming in (kills, drops, rewards); purchases and losses do not lower it.
  if (PlayDatas::lAllMoney > lastMoney_) earned_ += PlayDatas::lAllMoney - lastMoney_;
  lastMoney_ = PlayDatas::lAllMoney;
  playSeconds_ += static_cast<double>(gameObject->world()->deltaTime());
}

void AwayEarnings::PayForAbsence() {
  MyDataManager* data = MyDataManager::_instance;
  if (!data || !data->GetAway()) return;
  const int64_t departed = data->GetAwayTime();
  if (departed <= 0 && !awaySecondsOverride) return;
  // The pace is written back when the departure is cleared, so that a play too short to measure
  // can still pass it on.
  const int64_t pace = data->GetAwayRate();
  const double away = awaySecondsOverride ? *awaySecondsOverride : static_cast<double>(NowUtcSeconds() - departed);
  // Paid once: the next start pays only for a departure recorded after this one.
  data->SetAwayDeparture(0, pace);
  const int64_t reward = Reward(rule, away, pace);
  Debug::Log("Away " + std::to_string(static_cast<int64_t>(away)) + " s at " + std::to_string(pace) +
             " money a minute: paid " + std::to_string(reward));
  // The departure is already cleared here, so an absence too short to pay is used up as well.
  if (reward <= 0 || !PlayDatas::_instance) return;
  PlayDatas::_instance->AddAllMoney(reward);
  lastReward_ = reward;
  if (!objNotice) return;
  std::string text = textNotice;
  const std::string key = "{money}";
  if (const size_t at = text.find(key); at != std::string::npos)
    text.replace(at, key.size(), PlayDatas::MoneyText(reward));
  if (lblNotice) lblNotice->SetText(text);
  objNotice->SetActive(true);
  if (twNotice) {
    twNotice->ResetToBeginning();
    twNotice->PlayForward();
  }
}

void AwayEarnings::RecordDeparture() {
  MyDataManager* data = MyDataManager::_instance;
  // Before the stored departure is settled, recording a new one would overwrite an absence that
  // has not been paid yet.
  if (!settled_ || !data || !data->GetAway()) return;
  // The totals cover the whole run and are not reset at a departure, so a later one measures over
  // a longer play.
  const std::optional<int64_t> pace = Pace(rule, earned_, playSeconds_);
  data->SetAwayDeparture(NowUtcSeconds(), pace ? *pace : data->GetAwayRate());
}

void AwayEarnings::OnApplicationPause(bool pause) {
  if (pause) RecordDeparture();
}

void AwayEarnings::OnApplicationFocus(bool focus) {
  if (!focus) RecordDeparture();
}

void AwayEarnings::OnApplicationQuit() { RecordDeparture(); }
