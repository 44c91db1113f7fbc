#pragma once
// Builds the sound of the play scene from the "audio" section of the scene data: synthesises every
// clip and music piece (into the process-wide ClipLibrary, once per set of parameters; samples only
// when the audio backend plays them), creates the sound manager with its music player, registers the
// pooled one-shot players "AudioNoLoop", "AudioBullet", "AudioEnemyBehit" and "AudioEnemyDestory" in
// the pool "objs", and schedules the scene's music start.

#include "engine/engine.h"
#include "scene/SceneData.h"

/// Throws SceneDataError naming the file, the key and the problem.
void BuildAudioScene(World& world, const SceneData& data);
/// Only the clips (synthesised into ClipLibrary) and the pool templates; no manager object.
void RegisterAudioTemplates(World& world, const SceneData& data);
