#pragma once
// Draws the particle effect on its own object as UI quads, so that an effect can play inside a screen
// (the 3D pass draws effects under the UI). Put it beside a ParticleSystem that simulates in local
// space with sizes and speeds in canvas units, and switch that system's 3D renderer off. Each
// particle is a quad of its size and colour showing the first texture-sheet picture (else "glow").

#include "engine/ui.h"

class ParticleSystem;

class UIParticleView final : public UIWidget {
 public:
  /// The effect drawn (default: the one on this object).
  ParticleSystem* system = nullptr;

  void Fill(UIDrawList& out, const Color& finalColor) override;
};
