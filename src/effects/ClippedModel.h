#pragma once
// Lets a 3D model inside a clipping UI panel be cut at the panel's edges: every frame it hands the
// panel's clip rectangle, as fractions of the screen, to the model's material.

#include "engine/engine.h"

class UIPanel;
class Material;

class ClippedModel final : public Component {
 public:
  /// Added to the clip rectangle's bottom edge, in screen fractions.
  float fOffY = 0.0f;

  UIPanel* _panel = nullptr;
  Material* _material = nullptr;
  int _panelSizeXProperty = 0;
  int _panelSizeYProperty = 0;
  int _panelOffsetAndSharpnessProperty = 0;
  /// The screen in the UI's virtual units, taken on the first frame.
  float _virtualScreenWidth = 0.0f;
  float _virtualScreenHeight = 0.0f;

  void Start() override;
  void Update() override;

 private:
  void Push();
};
