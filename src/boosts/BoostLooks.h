#pragma once
// Effect steps the two boost bars share: restarting and stopping their particle looks, and showing
// the boost on every firing base.

#include "board/DizuoParent.h"
#include "engine/particles.h"

namespace boostlooks {

/// Every tower on a base shows the boosts that run now.
inline void ApplyBoosts() {
  if (DizuoParent::_instance) DizuoParent::_instance->SetAllDizuoTowerEFX();
}

/// Stops and clears the effect (with its children); a null effect is ignored.
inline void StopAndClear(ParticleSystem* ps) {
  if (!ps) return;
  ps->Stop(true);
  ps->Clear(true);
}

/// Plays the effect from its start.
inline void Restart(ParticleSystem* ps) {
  if (!ps) return;
  StopAndClear(ps);
  ps->Play(true);
}

}  // namespace boostlooks
