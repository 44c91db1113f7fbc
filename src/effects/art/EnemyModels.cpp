#include "effects/art/EnemyModels.h"

#include <cmath>

#include "effects/art/ArtPalette.h"
#include "effects/art/MeshBuilder.h"

namespace {

using P = ArtPalette;
using namespace Xform;

// Some seventy enemies walk at once, each casting a shadow: faces that are never seen are left out.
// The camera looks down on the field from the -z side, so no underside is ever in view, nor the back
// of a part set into the body.
constexpr unsigned kProud = BoxFace::kAll & ~(BoxFace::kNegY | BoxFace::kPosZ);  // set into a -z face
constexpr unsigned kFrontOnly = BoxFace::kNegZ;

/// Two eyes on a face looking towards -z, their front at `frontZ`. The pupil is a plate on the
/// white, too thin for its edges to show.
void Eyes(MeshBuilder& b, float y, float frontZ, float spacing, float size, const Color& pupil = P::kBlack) {
  for (float sx : {-1.0f, 1.0f}) {
    b.SetColor(P::kWhite);
    b.Box({sx * spacing, y, frontZ + 0.05f}, {size, size * 1.1f, 0.1f}, kProud);
    b.SetColor(pupil);
    b.Box({sx * spacing, y - size * 0.1f, frontZ - 0.01f}, {size * 0.5f, size * 0.55f, 0.04f}, kFrontOnly);
  }
}

/// Feet under the body: their tops are inside it and their soles on the floor.
void Feet(MeshBuilder& b, float spacing, const Color& c) {
  constexpr unsigned kSides = BoxFace::kAll & ~(BoxFace::kNegY | BoxFace::kPosY);
  b.SetColor(c);
  b.Box({spacing, 0.07f, 0.02f}, {0.3f, 0.14f, 0.42f}, kSides);
  b.Box({-spacing, 0.07f, 0.02f}, {0.3f, 0.14f, 0.42f}, kSides);
}

void Ordinary(MeshBuilder& b) {
  const Color c = EnemyModels::KindColor(EnemyKind::Enemy);
  Feet(b, 0.3f, P::Shade(c, 0.55f));
  b.SetColor(c);
  b.Extrude(Outline::Chamfered(0.6f, 0.55f, 0.18f), 0.12f, 1.0f, 0.85f, Ends::TopOnly);
  Eyes(b, 0.68f, -0.55f, 0.22f, 0.2f);
  b.SetColor(P::Shade(c, 0.6f));
  b.Box({0, 0.38f, -0.54f}, {0.4f, 0.08f, 0.06f}, kProud);  // mouth
  b.SetColor(P::Tint(c, 0.4f));
  b.Cone({0.28f, 1.0f, 0}, 0.09f, 0.22f, 4, 0.0f, Ends::None);
  b.Cone({-0.28f, 1.0f, 0}, 0.09f, 0.22f, 4, 0.0f, Ends::None);
}

void Coin(MeshBuilder& b) {
  const Color c = EnemyModels::KindColor(EnemyKind::CoinEnemy);
  Feet(b, 0.28f, P::kDarkGold);
  b.SetColor(c);
  b.Lathe({{0.45f, 0.18f}, {0.6f, 0.55f}, {0.46f, 0.95f}, {0, 1.06f}}, 8, 22.5f);
  // A big coin held on the chest.
  b.SetColor(P::kGold);
  b.PushTransform(T({0, 0.45f, -0.52f}) * RX(-90.0f));
  b.Cylinder({0, 0, 0}, 0.27f, 0.08f, 8, 22.5f, Ends::TopOnly);
  b.SetColor(P::kDarkGold);
  b.FlatOutline(Outline::Star(5, 0.16f, 0.07f), 0.1f);
  b.PopTransform();
  Eyes(b, 0.8f, -0.5f, 0.18f, 0.17f);
  b.SetColor(P::kGold);
  b.Cylinder({0, 1.02f, 0}, 0.18f, 0.1f, 6, 0.0f, Ends::TopOnly);  // coin slot cap
}

void FiveMoney(MeshBuilder& b) {
  const Color c = EnemyModels::KindColor(EnemyKind::FiveMoneyEnemy);
  Feet(b, 0.3f, P::Shade(c, 0.5f));
  b.SetColor(c);
  b.Extrude(Outline::RegularPolygon(5, 0.64f, 90.0f), 0.12f, 0.95f, 0.85f, Ends::TopOnly);
  // A banknote band across the front.
  b.SetColor(P::Tint(c, 0.7f));
  b.Box({0, 0.35f, -0.5f}, {0.9f, 0.16f, 0.06f}, kProud);
  Eyes(b, 0.68f, -0.5f, 0.2f, 0.18f);
  // Five gold gems on top, one for each fold.
  b.SetColor(P::kGold);
  for (int k = 0; k < 5; ++k) {
    const float a = (90.0f + 72.0f * static_cast<float>(k)) * 3.14159265f / 180.0f;
    b.Bipyramid({0.42f * std::cos(a), 0.95f, 0.42f * std::sin(a)}, 0.09f, 0.1f, 0.34f, 4);
  }
}

void Big(MeshBuilder& b) {
  const Color c = EnemyModels::KindColor(EnemyKind::BigEnemy);
  const Color dark = P::Shade(c, 0.55f);
  b.SetColor(dark);
  constexpr unsigned kFootSides = BoxFace::kAll & ~(BoxFace::kNegY | BoxFace::kPosY);
  b.Box({0.45f, 0.09f, 0.02f}, {0.4f, 0.18f, 0.55f}, kFootSides);
  b.Box({-0.45f, 0.09f, 0.02f}, {0.4f, 0.18f, 0.55f}, kFootSides);
  b.SetColor(c);
  b.Extrude(Outline::Chamfered(0.8f, 0.7f, 0.22f), 0.16f, 1.6f, 0.82f, Ends::TopOnly);
  b.SetColor(dark);  // shoulder plates
  b.Box({0.64f, 1.2f, 0}, {0.24f, 0.34f, 0.9f}, BoxFace::kAll & ~BoxFace::kNegX);
  b.Box({-0.64f, 1.2f, 0}, {0.24f, 0.34f, 0.9f}, BoxFace::kAll & ~BoxFace::kPosX);
  Eyes(b, 1.12f, -0.66f, 0.27f, 0.22f, P::kRed);
  b.SetColor(P::kWhite);  // teeth
  for (float x : {-0.27f, -0.09f, 0.09f, 0.27f}) {
    b.PushTransform(T({x, 0.72f, -0.67f}) * RX(180.0f));
    b.Cone({0, 0, 0}, 0.07f, 0.16f, 4);  // hanging point down: the base is its top, in view
    b.PopTransform();
  }
  b.SetColor(P::kPearl);  // horns
  for (float sx : {-1.0f, 1.0f}) {
    b.PushTransform(T({0.42f * sx, 1.56f, 0}) * RZ(-sx * 25.0f));
    b.Cone({0, 0, 0}, 0.14f, 0.48f, 5, 0.0f, Ends::None);
    b.PopTransform();
  }
}

/// The body of a growing or shrinking enemy, scaled in y at run time: keep it simple so that it
/// stretches well. An arrow on the front tells up from down.
void GrowBody(MeshBuilder& b, bool up) {
  const Color c = EnemyModels::KindColor(up ? EnemyKind::GrowUpEnemy : EnemyKind::GrowDownEnemy);
  const float h = EnemyModels::kGrowBodyHeight;
  b.SetColor(c);
  b.Extrude(Outline::Chamfered(0.6f, 0.5f, 0.15f), 0, h * 0.85f, 1.0f, Ends::None);
  b.SetColor(P::Tint(c, 0.35f));
  b.Extrude(Outline::Chamfered(0.6f, 0.5f, 0.15f), h * 0.85f, h, 0.9f, Ends::TopOnly);
  b.SetColor(P::kWhite);
  // Arrow in the plane of the front face: outline drawn in (x, z) then stood up towards -z.
  const float s = up ? 1.0f : -1.0f;
  const std::vector<Vector2> arrow = {{-0.08f, -0.16f * s}, {0.08f, -0.16f * s}, {0.08f, 0.02f * s}, {0.2f, 0.02f * s},
                                      {0.0f, 0.18f * s},    {-0.2f, 0.02f * s},  {-0.08f, 0.02f * s}};
  b.PushTransform(T({0, h * 0.45f, -0.5f}) * RX(-90.0f) * S({1.0f, 1.0f, h * 2.0f}));
  b.Extrude(arrow, 0, 0.03f);
  b.PopTransform();
}

void Carrier(MeshBuilder& b, bool big) {
  const Color c = EnemyModels::KindColor(big ? EnemyKind::TowerBox4 : EnemyKind::TowerBox2);
  Feet(b, 0.28f, P::Shade(c, 0.55f));
  b.SetColor(c);
  b.Extrude(Outline::Chamfered(0.55f, 0.45f, 0.16f), 0.12f, 0.8f, 0.9f, Ends::TopOnly);
  Eyes(b, 0.52f, -0.45f, 0.2f, 0.17f);
  // Arms up, holding the crate.
  b.SetColor(P::Shade(c, 0.8f));
  b.Box({0.5f, 0.9f, 0}, {0.12f, 0.36f, 0.12f}, BoxFace::kNoBottom);
  b.Box({-0.5f, 0.9f, 0}, {0.12f, 0.36f, 0.12f}, BoxFace::kNoBottom);
  const float half = big ? 0.42f : 0.34f;
  const float y0 = 0.8f;
  const float top = y0 + half * 2.0f;
  b.SetColor(big ? P::kPurple : P::kWood);
  b.Box({0, y0 + half, 0}, Vector3(half * 2.0f), BoxFace::kNoBottom);
  b.SetColor(big ? P::kGold : P::kCyan);  // ribbons
  b.Box({0, y0 + half, 0}, {half * 2.0f + 0.02f, half * 2.0f + 0.02f, 0.12f}, BoxFace::kNoBottom);
  b.Box({0, y0 + half, 0}, {0.12f, half * 2.0f + 0.02f, half * 2.0f + 0.02f}, BoxFace::kNoBottom);
  const int studs = big ? 4 : 2;
  for (int k = 0; k < studs; ++k) {
    const float x = big ? ((k % 2) ? 0.2f : -0.2f) : ((k == 0) ? -0.18f : 0.18f);
    const float z = big ? ((k / 2) ? 0.2f : -0.2f) : 0.0f;
    b.Bead({x, top + 0.03f, z}, 0.07f);
  }
}

void Probe(MeshBuilder& b) {
  b.SetColor(P::kSteel);
  b.Cylinder({0, 0, 0}, 0.05f, 0.3f, 4);
  b.SetColor(P::Tint(P::kCyan, 0.5f));
  b.Bipyramid({0, 0.3f, 0}, 0.25f, 0.3f, 0.6f, 4, 45.0f);
}

}  // namespace

Color EnemyModels::KindColor(EnemyKind kind) {
  switch (kind) {
    case EnemyKind::Enemy: return {0.92f, 0.28f, 0.26f, 1.0f};
    case EnemyKind::CoinEnemy: return {1.0f, 0.86f, 0.3f, 1.0f};
    case EnemyKind::FiveMoneyEnemy: return P::kMoneyGreen;
    case EnemyKind::TowerBox2: return {0.3f, 0.55f, 0.95f, 1.0f};
    case EnemyKind::TowerBox4: return {0.9f, 0.35f, 0.8f, 1.0f};
    case EnemyKind::BigEnemy: return {0.55f, 0.3f, 0.85f, 1.0f};
    case EnemyKind::GrowUpEnemy: return {0.2f, 0.82f, 0.9f, 1.0f};
    case EnemyKind::GrowDownEnemy: return {1.0f, 0.5f, 0.2f, 1.0f};
    case EnemyKind::CheckEnemy: return P::kCyan;
  }
  return P::kWhite;
}

float EnemyModels::LabelHeight(EnemyKind kind) {
  switch (kind) {
    case EnemyKind::Enemy: return 1.45f;
    case EnemyKind::CoinEnemy: return 1.4f;
    case EnemyKind::FiveMoneyEnemy: return 1.5f;
    case EnemyKind::TowerBox2: return 1.75f;
    case EnemyKind::TowerBox4: return 1.9f;
    case EnemyKind::BigEnemy: return 2.25f;
    case EnemyKind::GrowUpEnemy:
    case EnemyKind::GrowDownEnemy: return kGrowBodyHeight + 0.1f;
    case EnemyKind::CheckEnemy: return 1.1f;
  }
  return 1.5f;
}

Mesh EnemyModels::Build(EnemyKind kind) {
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);  // enemies only turn about y, under a camera looking down
  const char* name = "Enemy";
  switch (kind) {
    case EnemyKind::Enemy: Ordinary(b); break;
    case EnemyKind::CoinEnemy:
      Coin(b);
      name = "CoinEnemy";
      break;
    case EnemyKind::FiveMoneyEnemy:
      FiveMoney(b);
      name = "FiveMoneyEnemy";
      break;
    case EnemyKind::TowerBox2:
      Carrier(b, false);
      name = "EnemyTowerBox2";
      break;
    case EnemyKind::TowerBox4:
      Carrier(b, true);
      name = "EnemyTowerBox4";
      break;
    case EnemyKind::BigEnemy:
      Big(b);
      name = "BigEnemy";
      break;
    case EnemyKind::GrowUpEnemy:
      GrowBody(b, true);
      name = "GrowUpEnemy";
      break;
    case EnemyKind::GrowDownEnemy:
      GrowBody(b, false);
      name = "GrowDownEnemy";
      break;
    case EnemyKind::CheckEnemy:
      Probe(b);
      name = "CheckEnemy";
      break;
    default: Ordinary(b); break;
  }
  return b.Build(name);
}
