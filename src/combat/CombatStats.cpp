#include "combat/CombatStats.h"

#include "core/PlayDatas.h"

void CombatStatsRecorder::Awake() {
  CombatStats::moneyCurve.reserve(static_cast<size_t>(7200.0f / CombatStats::kMoneySampleSeconds) + 1);
  RegisterCall("Sample", [this] { Sample(); });
}

// The first sample is taken on the first frame, after the start-up sequence has loaded the money.
void CombatStatsRecorder::Start() { InvokeRepeating("Sample", 0.0f, CombatStats::kMoneySampleSeconds); }

void CombatStatsRecorder::Sample() { CombatStats::moneyCurve.push_back(PlayDatas::lAllMoney); }
