/*
 * Starts the pick-up burst, and does nothing when ps is null.
 */
#include "combat/GetMoneyEFX.h"

#include "engine/particles.h"

void GetMoneyEFX::PlayEFX() {
  if (ps) ps->Play();
}
