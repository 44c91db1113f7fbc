/*
 * Starts the burst if one is assigned, otherwise does nothing.
 */
#include "combat/GetMoneyEFX.h"

#include "platform/particles.h"

void GetMoneyEFX::PlayEFX() {
  if (ps) ps->Play();
}
