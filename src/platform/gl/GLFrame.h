#pragma once
// What every pass of one frame needs to know about the view.

#include "engine/engine.h"

struct GLFrame {
  World* world = nullptr;
  int width = 1;  // game screen in pixels
  int height = 1;
  Matrix4x4 view{1.0f};  // world to GL eye space (z flipped)
  Matrix4x4 proj{1.0f};
  Matrix4x4 viewProj{1.0f};
  Vector3 cameraPosition{0.0f};
  Vector3 cameraRight{1.0f, 0.0f, 0.0f};  // world space
  Vector3 cameraUp{0.0f, 1.0f, 0.0f};
  Vector3 cameraForward{0.0f, 0.0f, 1.0f};
};
