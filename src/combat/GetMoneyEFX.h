#pragma once
// The burst where a money drop reaches the collector.

#include "engine/engine.h"

class ParticleSystem;

class GetMoneyEFX final : public Component {
 public:
  ParticleSystem* ps = nullptr;
  void PlayEFX();
};
