#include "effects/art/PropModels.h"

#include <cmath>
#include <cstdint>

#include "effects/art/ArtPalette.h"
#include "effects/art/MeshBuilder.h"
#include "effects/art/ModelFactory.h"
#include "engine/render.h"

namespace {

using P = ArtPalette;
using namespace Xform;

constexpr float kPi = 3.14159265358979f;

Vector3 OnCircle(float radius, float deg, float y) {
  const float a = deg * kPi / 180.0f;
  return {radius * std::cos(a), y, radius * std::sin(a)};
}

/// Deterministic 0..1 value per grid cell, so the ground's patchwork never changes between runs.
float CellNoise(int x, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffffu) / 65535.0f;
}

// The board's and the field's props stand upright under a camera that looks down on them, so their
// builders leave out the faces turned straight down (MeshBuilder::SetSkipDownwardFaces). The bin's
// rotors turn over and keep theirs.

/// Upward-facing rectangle at height y.
void FlatRect(MeshBuilder& b, float x0, float z0, float x1, float z1, float y) {
  b.Polygon({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
}

}  // namespace

Mesh PropModels::MoneyDrop() {
  // Some hundred drops fly at once, each a few pixels across and always face on to the camera (a
  // drop never turns, so its back is never seen): a ten-sided disc whose bevelled edge reads as the
  // rim, with the star on its front.
  MeshBuilder b;
  b.PushTransform(RX(-90.0f));  // the coin's axis onto z: its face looks at -z
  b.SetColor(P::kGold);
  b.Lathe({{0.36f, -0.055f}, {0.36f, 0.03f}, {0.29f, 0.055f}, {0, 0.055f}}, 10);
  b.SetColor(P::kDarkGold);
  b.FlatOutline(Outline::Star(5, 0.2f, 0.09f, -90.0f), 0.062f);
  b.PopTransform();
  return b.Build("MoneyMove");
}

Mesh PropModels::TowerBox(int kind) {
  const bool big = kind == 4;
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  const float half = big ? 0.62f : 0.52f;
  const float h = big ? 1.15f : 0.95f;
  b.SetColor(big ? P::kPurple : P::kWood);
  b.Extrude(Outline::Chamfered(half, half, 0.08f), 0, h);
  b.SetColor(big ? P::Shade(P::kPurple, 0.7f) : P::kDarkWood);
  b.Extrude(Outline::Chamfered(half + 0.04f, half + 0.04f, 0.1f), h, h + 0.12f);  // lid
  const Color ribbon = big ? P::kGold : P::kCyan;
  b.SetColor(ribbon);
  b.Box({0, (h + 0.12f) * 0.5f, 0}, {half * 2.0f + 0.1f, h + 0.14f, 0.16f});
  b.Box({0, (h + 0.12f) * 0.5f, 0}, {0.16f, h + 0.14f, half * 2.0f + 0.1f});
  // Bow on top: two loops and a knot.
  for (float sx : {-1.0f, 1.0f}) {
    b.PushTransform(T({0.16f * sx, h + 0.22f, 0}) * RZ(-sx * 30.0f));
    b.Box({0, 0, 0}, {0.26f, 0.1f, 0.16f});
    b.PopTransform();
  }
  b.Icosphere({0, h + 0.2f, 0}, 0.09f, 0);
  if (big) {  // four gold studs on the lid corners
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) b.Icosphere({sx * (half - 0.12f), h + 0.14f, sz * (half - 0.12f)}, 0.07f, 0);
  } else {  // two blue marks on the front
    b.SetColor(P::kWhite);
    for (float sx : {-1.0f, 1.0f}) b.Box({sx * 0.3f, h * 0.55f, -half - 0.01f}, {0.12f, 0.12f, 0.04f});
  }
  return b.Build(big ? "TowerBox4" : "TowerBox2");
}

Mesh PropModels::Slot() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  b.SetColor(P::kSlot);
  b.Extrude(Outline::Chamfered(1.05f, 1.05f, 0.2f), 0, 0.12f, 0.97f);
  b.SetColor(P::kSlotInner);
  b.Extrude(Outline::Chamfered(0.82f, 0.82f, 0.14f), 0.12f, kSlotTop);
  return b.Build("Slot");
}

Mesh PropModels::Base() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  b.SetColor(P::kDarkSteel);
  b.Extrude(Outline::RegularPolygon(8, 1.15f, 22.5f), 0, 0.2f, 0.94f);
  b.SetColor(P::kSteel);
  b.Cylinder({0, 0.2f, 0}, 0.85f, kBaseTop - 0.2f, 16);
  b.SetColor(P::Tint(P::kCyan, 0.2f));
  b.Torus({0, 0.22f, 0}, 0.92f, 0.04f, 16, 3);
  b.SetColor(P::kGold);
  for (int k = 0; k < 8; ++k) b.Box(OnCircle(1.0f, 22.5f + 45.0f * static_cast<float>(k), 0.16f), {0.1f, 0.1f, 0.1f});
  return b.Build("Dizuo");
}

Mesh PropModels::Bin() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  const float hx = 0.95f, hz = 0.8f, h = 1.0f, wall = 0.14f;
  const Color body = {0.9f, 0.32f, 0.2f, 1.0f};
  b.SetColor(P::kDarkSteel);
  b.Extrude(Outline::Chamfered(hx + 0.08f, hz + 0.08f, 0.12f), 0, 0.12f);
  b.SetColor(body);
  b.Box({hx - wall * 0.5f, h * 0.5f + 0.06f, 0}, {wall, h - 0.12f, hz * 2.0f});
  b.Box({-hx + wall * 0.5f, h * 0.5f + 0.06f, 0}, {wall, h - 0.12f, hz * 2.0f});
  b.Box({0, h * 0.5f + 0.06f, hz - wall * 0.5f}, {hx * 2.0f - wall * 2.0f, h - 0.12f, wall});
  b.Box({0, h * 0.5f + 0.06f, -hz + wall * 0.5f}, {hx * 2.0f - wall * 2.0f, h - 0.12f, wall});
  b.SetColor(P::kBlack);
  b.Box({0, 0.35f, 0}, {hx * 2.0f - wall * 2.0f, 0.46f, hz * 2.0f - wall * 2.0f});  // the pit
  // Hazard stripes on the front face.
  b.SetColor(P::kGold);
  for (int k = 0; k < 5; ++k) {
    const float x = -0.64f + 0.32f * static_cast<float>(k);
    b.PushTransform(T({x, 0.5f, -hz - 0.005f}) * RZ(35.0f));
    b.Box({0, 0, 0}, {0.1f, 0.62f, 0.02f});
    b.PopTransform();
  }
  b.SetColor(P::kSteel);  // rotor bearings on the front and back walls
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) {
      b.PushTransform(T({sx * kBinRotorX, kBinRotorY, sz * (hz - 0.02f)}) * RX(sz > 0 ? 90.0f : -90.0f));
      b.Cylinder({0, 0, 0}, 0.12f, 0.06f, 8);
      b.PopTransform();
    }
  return b.Build("DelTower");
}

Mesh PropModels::BinRotor() {
  // A toothed roller along z; it turns about its own z axis.
  MeshBuilder b;
  b.SetColor(P::kSteel);
  b.PushTransform(RX(90.0f));
  b.Extrude(Outline::Gear(8, 0.32f, 0.22f), -0.62f, 0.62f);
  b.SetColor(P::kGold);
  b.Cylinder({0, -0.72f, 0}, 0.1f, 1.44f, 6);
  b.PopTransform();
  b.SetColor(P::kOrange);  // rings round the roller, standing just proud of its teeth
  for (float z : {-0.3f, 0.0f, 0.3f}) {
    b.PushTransform(T({0, 0, z - 0.03f}) * RX(90.0f));
    b.Extrude(Outline::RegularPolygon(8, 0.34f, 22.5f), 0, 0.06f);
    b.PopTransform();
  }
  return b.Build("BinRotor");
}

Mesh PropModels::BuyButton() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  const Color green = {0.25f, 0.78f, 0.32f, 1.0f};
  b.SetColor(P::Shade(green, 0.55f));
  b.Cylinder({0, 0, 0}, 1.0f, 0.2f, 16);
  b.SetColor(green);
  b.Frustum({0, 0.2f, 0}, 0.92f, 0.84f, kBuyButtonTop - 0.2f, 16);
  b.SetColor(P::kWhite);
  // A plus sign on the front rim facing the camera.
  b.Box({0, 0.12f, -1.0f}, {0.36f, 0.09f, 0.05f});
  b.Box({0, 0.12f, -1.0f}, {0.09f, 0.16f, 0.05f});
  b.SetColor(P::kGold);
  b.Torus({0, kBuyButtonTop, 0}, 0.84f, 0.04f, 16, 4);
  return b.Build("BtnBuyTower");
}

Mesh PropModels::Collector() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  b.SetColor(P::kGold);
  // An open bowl: up the outside, over the lip, down into the hollow.
  b.Lathe({{0, 0}, {0.85f, 0}, {1.1f, 0.32f}, {1.02f, 0.38f}, {0.78f, 0.16f}, {0, 0.16f}}, 16);
  b.SetColor(P::kDarkGold);
  for (int k = 0; k < 3; ++k)
    b.Cylinder({0, 0.16f + 0.07f * static_cast<float>(k), 0}, 0.3f - 0.03f * static_cast<float>(k), 0.06f, 10);
  b.SetColor(P::kMoneyGreen);
  b.Torus({0, 0.05f, 0}, 0.95f, 0.05f, 16, 4);
  return b.Build("MoneyCheck");
}

Mesh PropModels::Ground() {
  MeshBuilder b;
  const float x0 = -30.0f, z0 = -16.0f, cell = 4.0f;
  for (int iz = 0; iz < 23; ++iz) {
    for (int ix = 0; ix < 15; ++ix) {
      const float n = CellNoise(ix, iz);
      b.SetColor(P::Mix(P::kGrass, P::kGrassDark, ((ix + iz) % 2 == 0 ? 0.0f : 0.6f) + 0.4f * n));
      const float ax = x0 + cell * static_cast<float>(ix), az = z0 + cell * static_cast<float>(iz);
      FlatRect(b, ax, az, ax + cell, az + cell, 0.0f);
    }
  }
  return b.Build("Ground");
}

Mesh PropModels::Lane() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  const float len = ModelFactory::kLaneLength;
  // Strips 2 wide touch their neighbours: no sliver of the sky between them, whose width on the
  // screen would jump between whole pixels along the lane. Only the top: the sides of a strip this
  // thin are never a pixel high. The markings are painted on it (PaintLaneMarkings).
  b.SetColor(P::kLane);
  b.Box({0, 0.01f, len * 0.5f}, {2.0f, 0.02f, len}, BoxFace::kPosY);
  return b.Build("Lane");
}

void PropModels::PaintLaneMarkings(Material& material) {
  material.SetColor(Material::StripeColorID(), P::kLaneEdge);
  // Each edge band meets the next strip's, so every divider is one even line 0.16 wide; the dashes
  // are 0.1 wide and 1.5 long, every 4 units from z = 1.
  material.SetVector(Material::StripeShapeID(), Vector4(0.08f, 0.05f, 0.0f, 0.0f));
  material.SetVector(Material::StripeDashesID(), Vector4(1.5f, 4.0f, 1.0f, 0.0f));
}

Mesh PropModels::Wall() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  const float len = ModelFactory::kLaneLength;
  b.SetColor(P::Shade(P::kWall, 0.8f));
  b.Box({0, 0.2f, len * 0.5f}, {0.7f, 0.4f, len});
  b.SetColor(P::kWall);
  b.Box({0, 0.7f, len * 0.5f}, {0.6f, 0.6f, len});
  b.SetColor(P::Tint(P::kWall, 0.25f));
  for (float z = 0.5f; z + 1.0f <= len; z += 2.0f) b.Box({0, 1.1f, z + 0.5f}, {0.6f, 0.2f, 1.0f});
  return b.Build("Wall");
}

Mesh PropModels::BarFrame() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  const float len = ModelFactory::kBarLength;
  b.SetColor(P::kDarkSteel);
  b.Box({0, 0.05f, len * 0.5f}, {0.8f, 0.1f, len + 0.2f});
  b.SetColor(P::kSteel);
  for (float sx : {-1.0f, 1.0f}) b.Box({sx * 0.35f, 0.17f, len * 0.5f}, {0.1f, 0.24f, len + 0.2f});
  for (float z : {-0.05f, len + 0.05f}) b.Box({0, 0.17f, z}, {0.8f, 0.24f, 0.1f});
  return b.Build("BarFrame");
}

Mesh PropModels::BarFill() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  const float len = ModelFactory::kBarLength;
  b.SetColor(P::kWhite);
  b.Box({0, 0.17f, len * 0.5f}, {0.56f, 0.14f, len});
  return b.Build("BarFill");
}

Mesh PropModels::BarButton() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  b.SetColor(P::kDarkSteel);
  b.Cylinder({0, 0, 0}, 0.6f, 0.1f, 12);
  b.SetColor(P::kWhite);
  b.Frustum({0, 0.1f, 0}, 0.5f, 0.44f, 0.25f, 12);
  return b.Build("BarButton");
}

Mesh PropModels::MenuButton() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  const Color blue = {0.24f, 0.52f, 0.95f, 1.0f};
  b.SetColor(P::Shade(blue, 0.5f));
  b.Cylinder({0, 0, 0}, 0.82f, 0.14f, 16);
  b.SetColor(blue);
  b.Frustum({0, 0.14f, 0}, 0.74f, 0.66f, 0.2f, 16);
  // Three white bars on the face, the usual sign of a menu.
  b.SetColor(P::kWhite);
  for (float z : {-0.26f, 0.0f, 0.26f}) b.Box({0, 0.36f, z}, {0.78f, 0.06f, 0.13f});
  b.SetColor(P::kGold);
  b.Torus({0, 0.34f, 0}, 0.66f, 0.035f, 16, 4);
  return b.Build("ShowMenuUI");
}

Mesh PropModels::BoxButton() {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);
  const Color orange = {0.98f, 0.55f, 0.18f, 1.0f};
  b.SetColor(P::kDarkSteel);
  b.Cylinder({0, 0, 0}, 0.8f, 0.12f, 16);
  // A gift box with its ribbon and bow: tapping it opens the box offer.
  b.SetColor(orange);
  b.Box({0, 0.42f, 0}, {0.9f, 0.6f, 0.9f});
  b.SetColor(P::Shade(orange, 0.8f));
  b.Box({0, 0.76f, 0}, {1.0f, 0.14f, 1.0f});
  b.SetColor(P::kGold);
  b.Box({0, 0.45f, 0}, {0.18f, 0.7f, 0.94f});
  b.Box({0, 0.45f, 0}, {0.94f, 0.7f, 0.18f});
  b.Box({0, 0.77f, 0}, {0.2f, 0.18f, 1.04f});
  b.Box({0, 0.77f, 0}, {1.04f, 0.18f, 0.2f});
  b.Icosphere({-0.14f, 0.92f, 0}, 0.14f, 1);
  b.Icosphere({0.14f, 0.92f, 0}, 0.14f, 1);
  return b.Build("RandomBoxPrg");
}

Mesh PropModels::Gate() {
  MeshBuilder b;
  const Color plate = {0.45f, 0.1f, 0.14f, 1.0f};
  // Hinge drum at the pivot.
  b.SetColor(P::kGunmetal);
  b.PushTransform(T({0, 0, -0.12f}) * RX(90.0f));
  b.Cylinder({0, 0, 0}, 0.22f, 0.24f, 8);
  b.PopTransform();
  // The leaf: a blade tapering to a point along +x, lying in the xy plane.
  b.SetColor(plate);
  b.PushTransform(T({0, 0, 0.07f}) * RX(-90.0f));
  b.Extrude({{0.1f, -0.32f}, {1.5f, -0.22f}, {2.1f, 0.0f}, {1.5f, 0.22f}, {0.1f, 0.32f}}, 0, 0.14f);
  b.PopTransform();
  // Glowing stripes across the blade and a spiked edge.
  b.SetColor({1.0f, 0.85f, 0.2f, 1.0f});
  for (float x : {0.5f, 0.9f, 1.3f}) b.Box({x, 0, 0}, {0.08f, 0.46f, 0.16f});
  b.SetColor(P::kSteel);
  for (float x : {0.4f, 0.8f, 1.2f}) {
    b.Cone({x, 0.26f, 0}, 0.06f, 0.18f, 4);
  }
  return b.Build("Gate");
}

Mesh PropModels::GateCore() {
  MeshBuilder b;
  b.SetColor({1.0f, 0.3f, 0.4f, 1.0f});
  b.Icosphere({0, 0, 0}, 0.32f, 1);
  b.SetColor({1.0f, 0.8f, 0.3f, 1.0f});
  b.PushTransform(RX(90.0f));
  b.Torus({0, 0, 0}, 0.48f, 0.05f, 16, 4);
  b.PopTransform();
  return b.Build("GateCore");
}

Mesh PropModels::ArrowMarker() {
  MeshBuilder b;
  b.SetColor(P::kWhite);
  b.Torus({0, 0.05f, 0}, 0.9f, 0.06f, 20, 4);
  b.SetColor(P::Tint(P::kGold, 0.4f));
  for (int k = 0; k < 4; ++k) {
    b.PushTransform(RY(90.0f * static_cast<float>(k)));
    // Arrow pointing from the ring in towards the middle (along -x from x = 1.25).
    b.Extrude({{1.3f, -0.1f}, {1.3f, 0.1f}, {1.0f, 0.1f}, {1.0f, 0.22f}, {0.72f, 0.0f}, {1.0f, -0.22f}, {1.0f, -0.1f}},
              0.02f, 0.08f);
    b.PopTransform();
  }
  return b.Build("ArrowMarker");
}

Mesh PropModels::Ring() {
  MeshBuilder b;
  b.SetColor(P::kWhite);
  b.Torus({0, 0, 0}, 1.0f, 0.06f, 24, 4);
  return b.Build("Ring");
}

Mesh PropModels::Spark() {
  MeshBuilder b;
  b.SetColor(P::kWhite);
  b.Bipyramid({0, -0.15f, 0}, 0.15f, 0.15f, 0.3f, 4);
  return b.Build("Spark");
}

Mesh PropModels::Beam() {
  MeshBuilder b;
  b.SetColor(P::kWhite);
  b.PushTransform(RX(90.0f));
  b.Cylinder({0, 0, 0}, 0.08f, 1.0f, 6);
  b.PopTransform();
  return b.Build("Beam");
}

Mesh PropModels::Star() {
  MeshBuilder b;
  b.SetColor(P::kWhite);
  b.PushTransform(T({0, 0, 0.04f}) * RX(-90.0f));
  b.Extrude(Outline::Star(5, 0.5f, 0.22f), 0, 0.08f);
  b.PopTransform();
  return b.Build("Star");
}

Mesh PropModels::Cube() {
  MeshBuilder b;
  b.SetColor(P::kWhite);
  b.Box({0, 0, 0}, Vector3(1.0f));
  return b.Build("Cube");
}

Mesh PropModels::Sphere() {
  MeshBuilder b;
  b.SetColor(P::kWhite);
  b.Icosphere({0, 0, 0}, 0.5f, 2);
  return b.Build("Sphere");
}
