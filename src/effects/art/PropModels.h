#pragma once
// Models of the board, the field, the pick-ups, the hazard and the simple effect shapes.

#include "engine/mesh.h"

class Material;

class PropModels {
 public:
  static Mesh MoneyDrop();
  static Mesh TowerBox(int kind);
  static Mesh Slot();
  static Mesh Base();
  static Mesh Bin();
  static Mesh BinRotor();
  static Mesh BuyButton();
  static Mesh Collector();
  static Mesh Ground();
  static Mesh Lane();
  static void PaintLaneMarkings(Material& material);
  static Mesh Wall();
  static Mesh BarFrame();
  static Mesh BarFill();
  static Mesh BarButton();
  /// The play field's menu button: a blue button with the three-bar sign.
  static Mesh MenuButton();
  /// The play field's box button: a gift box on a base.
  static Mesh BoxButton();
  static Mesh Gate();
  static Mesh GateCore();
  static Mesh ArrowMarker();
  static Mesh Ring();
  static Mesh Spark();
  static Mesh Beam();
  static Mesh Star();
  static Mesh Cube();
  static Mesh Sphere();

  static constexpr float kSlotTop = 0.14f;
  static constexpr float kBaseTop = 0.3f;
  static constexpr float kBuyButtonTop = 0.35f;
  static constexpr float kBinRotorX = 0.36f;
  static constexpr float kBinRotorY = 0.9f;
};
