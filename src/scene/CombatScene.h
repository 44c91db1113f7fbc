#pragma once
// The combat part of the play scene: lanes, walls, spawn points, the wave marker and its trigger, the
// end-of-lane and bullet-removal volumes, the money collector with its label, the spawner and the
// play-field money display, and the pool templates of every enemy, bullet, money drop and effect.

#include "engine/engine.h"
#include "scene/SceneData.h"

/// Physics layers of the fight, registered by RegisterCombatLayers.
struct CombatLayers {
  int enemy, bigEnemy, growEnemy, bullet, marker, money, wall, laneEnd, waveCheck, collector;
};

/// Registers the layers and sets which of them touch in the current world: bullets meet walls,
/// enemies and the removal volumes; enemies meet bullets and the end volume; the marker meets the
/// wave trigger; money drops meet the collector. Nothing else of these layers touches anything.
CombatLayers RegisterCombatLayers();
/// Registers the pool templates of the fight (enemies, marker, 50 bullets, money drop, effects) in
/// the pool "objs", creating it when absent.
void RegisterCombatTemplates(World& world, const SceneData& data);
void BuildCombatScene(World& world, const SceneData& data);
