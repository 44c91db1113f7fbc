/*
 * Builds tower and bullet meshes from a level of 1 to 50. The level is clamped and split into a
 * tier, which picks one of five tower builders or bullet shapes, and a detail number d, which adds
 * parts and stretches sizes within the tier. A tower builder draws into the MeshBuilder it is
 * given and returns its muzzle point, so BuildTower gets mesh and muzzle from one pass. The
 * MeshBuilder carries state between shapes: a colour holds until the next SetColor, and a pushed
 * transform holds until its pop.
 */
#include "effects/art/TowerModels.h"

#include <algorithm>
#include <cmath>

#include "effects/art/ArtPalette.h"
#include "effects/art/MeshBuilder.h"

namespace {

using P = ArtPalette;
using namespace Xform;

constexpr float kPi = 3.14159265358979f;

// The 50 repeats ModelFactory::kMaxTowerLevel, so the two must change together. Level 0 becomes 1
// and level 73 becomes 50.
int ClampLevel(int level) { return std::clamp(level, 1, 50); }

/// Cylinder lying along +z from z0 to z1 with its axis at (x, y). Ends::TopOnly leaves out the
/// disc at z0 (a barrel whose breech is inside the body), Ends::BottomOnly the one at z1.
void BarrelZ(MeshBuilder& b, float x, float y, float z0, float z1, float r, int segs, Ends ends = Ends::Both) {
  // Transforms apply right to left: RX(90) lays the upright cylinder along +z, then T puts its
  // base at z0, so z1 must be greater than z0. The phase of 180 / segs turns it by half a facet,
  // 22.5 degrees for 8 segments.
  b.PushTransform(T({x, y, z0}) * RX(90.0f));
  b.Cylinder({0, 0, 0}, r, z1 - z0, segs, 180.0f / static_cast<float>(segs), ends);
  b.PopTransform();
}

/// Cylinder lying along +x, centred on `c`.
void RollerX(MeshBuilder& b, const Vector3& c, float r, float length, int segs) {
  // RZ(-90) tips the cylinder from +y onto +x. It grows from its base, so the base goes half a
  // length to the left of c: with length 0.7 it runs from c.x - 0.35 to c.x + 0.35.
  b.PushTransform(T(c - Vector3(length * 0.5f, 0, 0)) * RZ(-90.0f));
  b.Cylinder({0, 0, 0}, r, length, segs);
  b.PopTransform();
}

/// Point on a horizontal circle, angle in degrees from +x towards +z.
Vector3 OnCircle(float radius, float deg, float y) {
  const float a = deg * kPi / 180.0f;
  return {radius * std::cos(a), y, radius * std::sin(a)};
}

// Leaves the tip colour set in the builder, so the caller must set a colour before its next shape.
void Antenna(MeshBuilder& b, const Vector3& foot, float height, const Color& mast, const Color& tip) {
  b.SetColor(mast);
  b.Cylinder(foot, 0.025f, height, 4, 0.0f, Ends::None);  // foot in the body, top in the bead
  b.SetColor(tip);
  b.Bead(foot + Vector3(0, height, 0), 0.06f);
}

// --- tier 0: single-barrel turret (levels 1-9) --------------------------------------------------
Vector3 BuildTurret(MeshBuilder& b, int d, const Color& main) {
  const Color dark = P::Shade(main, 0.6f);
  b.SetColor(P::kSteel);
  b.Frustum({0, 0, 0}, 0.72f, 0.62f, 0.22f, 8, 22.5f);
  b.SetColor(P::kDarkSteel);
  b.Frustum({0, 0.22f, 0}, 0.62f, 0.55f, 0.06f, 8, 22.5f);
  b.Cylinder({0, 0.28f, 0}, 0.28f, 0.22f, 8, 0.0f, Ends::None);  // neck under the body

  // Roof parts are placed from y1, so they rise with the body. The peak is at 1.27 + 0.25 = 1.52
  // for d = 1 and at 1.43 + 0.25 = 1.68 for d = 9.
  const float y1 = 1.25f + 0.02f * static_cast<float>(d);
  b.SetColor(main);
  b.Lathe({{0, 0.5f}, {0.5f, 0.5f}, {0.53f, 0.66f}, {0.47f, y1}, {0.3f, y1 + 0.17f}, {0, y1 + 0.25f}}, 8, 22.5f);

  const float barrelY = 0.92f;
  // The barrel ends at 0.635 for d = 1 and at 0.755 for d = 9. The returned muzzle lies 0.02
  // further out, at most 0.775, which keeps it inside the half footprint of 0.8.
  const float z1 = 0.62f + 0.015f * static_cast<float>(d);
  b.SetColor(P::kDarkSteel);
  BarrelZ(b, 0, barrelY, 0.25f, z1, 0.1f, 8, Ends::TopOnly);
  if (d >= 2) {  // muzzle brake
    b.SetColor(P::kSteel);
    BarrelZ(b, 0, barrelY, z1 - 0.1f, z1, 0.14f, 8);
  }
  if (d >= 3) {  // side armour plates
    b.SetColor(dark);
    b.Box({0.53f, 0.9f, 0}, {0.1f, 0.36f, 0.55f});
    b.Box({-0.53f, 0.9f, 0}, {0.1f, 0.36f, 0.55f});
  }
  if (d >= 4) Antenna(b, {-0.25f, y1 - 0.05f, -0.25f}, 0.5f, P::kDarkSteel, P::kRed);
  if (d >= 5) {  // hatch
    b.SetColor(P::kSteel);
    // The roof still climbs to y1 + 0.25 at its middle, so the hatch has to be 0.1 high for its
    // top, y1 + 0.27, to clear the peak.
    b.Cylinder({0, y1 + 0.17f, -0.05f}, 0.16f, 0.1f, 8);
  }
  if (d >= 6) {  // studs round the plinth
    b.SetColor(main);
    for (int k = 0; k < 4; ++k) b.Box(OnCircle(0.6f, 45.0f + 90.0f * static_cast<float>(k), 0.24f), Vector3(0.14f));
  }
  if (d >= 7) {  // exhausts
    b.SetColor(P::kGunmetal);
    // The front ends are buried in the body, so only the rear discs at z = -0.62 are needed.
    BarrelZ(b, 0.18f, 0.8f, -0.62f, -0.42f, 0.06f, 6, Ends::BottomOnly);
    BarrelZ(b, -0.18f, 0.8f, -0.62f, -0.42f, 0.06f, 6, Ends::BottomOnly);
  }
  if (d >= 8) {  // barrel shroud
    b.SetColor(main);
    b.PushTransform(T({0, barrelY, 0.3f}) * RX(90.0f));
    b.Frustum({0, 0, 0}, 0.18f, 0.12f, 0.2f, 8);
    b.PopTransform();
  }
  if (d >= 9) {  // gold band
    b.SetColor(P::kGold);
    b.Torus({0, 0.82f, 0}, 0.52f, 0.045f, 12, 3);
  }
  return {0, barrelY, z1 + 0.02f};
}

// --- tier 1: twin barrels (levels 10-19) -----------------------------------------------------
Vector3 BuildTwin(MeshBuilder& b, int d, const Color& main) {
  const Color dark = P::Shade(main, 0.55f);
  b.SetColor(P::kDarkSteel);
  b.Extrude(Outline::Chamfered(0.72f, 0.72f, 0.22f), 0, 0.2f, 0.92f);
  b.SetColor(P::kGunmetal);
  b.Cylinder({0, 0.2f, 0}, 0.5f, 0.12f, 12);

  const float top = 1.25f + 0.02f * static_cast<float>(d);
  b.SetColor(main);
  b.Extrude(Outline::Chamfered(0.5f, 0.46f, 0.15f), 0.32f, top, 0.85f);
  b.SetColor(dark);
  b.Extrude(Outline::Chamfered(0.36f, 0.3f, 0.1f), top, top + 0.08f, 0.9f);
  b.SetColor(P::kCyan);
  b.Frustum({0, top + 0.08f, -0.05f}, 0.2f, 0.12f, 0.18f, 8);  // sensor dome

  const float y = 0.8f;
  // Barrels, tips and muzzle all follow z1, which runs from 0.66 at d = 0 to 0.75 at d = 9.
  const float z1 = 0.66f + 0.01f * static_cast<float>(d);
  b.SetColor(P::kGunmetal);
  BarrelZ(b, 0.2f, y, 0.2f, z1, 0.085f, 8, Ends::TopOnly);
  BarrelZ(b, -0.2f, y, 0.2f, z1, 0.085f, 8, Ends::TopOnly);
  if (d >= 1) {  // barrel tips
    b.SetColor(P::kSteel);
    BarrelZ(b, 0.2f, y, z1 - 0.08f, z1, 0.115f, 8);
    BarrelZ(b, -0.2f, y, z1 - 0.08f, z1, 0.115f, 8);
  }
  if (d >= 2) {  // side fins
    b.SetColor(dark);
    b.Box({0.56f, 0.7f, -0.1f}, {0.08f, 0.34f, 0.5f});
    b.Box({-0.56f, 0.7f, -0.1f}, {0.08f, 0.34f, 0.5f});
  }
  if (d >= 3) {  // ammunition drum at the back
    b.SetColor(P::kOlive);
    RollerX(b, {0, 0.62f, -0.56f}, 0.15f, 0.7f, 8);
  }
  if (d >= 4) {
    Antenna(b, {0.3f, top, -0.3f}, 0.4f, P::kDarkSteel, P::kRed);
    Antenna(b, {-0.3f, top, -0.3f}, 0.4f, P::kDarkSteel, P::kGreen);
  }
  if (d >= 5) {  // scope
    b.SetColor(P::kGunmetal);
    BarrelZ(b, 0.24f, top + 0.14f, -0.12f, 0.28f, 0.06f, 6);
    b.SetColor(P::kCyan);
    // The lens starts where the scope tube ends and is 0.005 wider, so it covers the tube's front
    // disc.
    BarrelZ(b, 0.24f, top + 0.14f, 0.28f, 0.31f, 0.065f, 6);
  }
  if (d >= 6) {  // front shield
    b.SetColor(P::kSteel);
    b.Box({0, y, 0.47f}, {0.74f, 0.38f, 0.06f});
  }
  if (d >= 7) {  // rear stabilisers
    b.SetColor(main);
    b.Box({0.35f, top + 0.12f, -0.38f}, {0.05f, 0.3f, 0.2f});
    b.Box({-0.35f, top + 0.12f, -0.38f}, {0.05f, 0.3f, 0.2f});
  }
  if (d >= 8) {  // cooling rings
    b.SetColor(P::kSteel);
    for (float z : {0.34f, 0.48f}) {
      // Each ring keeps only its rear disc, which faces -z and so the camera; the front one would
      // face away from it.
      BarrelZ(b, 0.2f, y, z, z + 0.04f, 0.105f, 8, Ends::BottomOnly);
      BarrelZ(b, -0.2f, y, z, z + 0.04f, 0.105f, 8, Ends::BottomOnly);
    }
  }
  if (d >= 9) {  // corner spikes
    b.SetColor(P::kGold);
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) b.Cone({0.55f * sx, 0.2f, 0.55f * sz}, 0.07f, 0.24f, 5, 0.0f, Ends::None);
  }
  // There is one muzzle point for both barrels, at x = 0, midway between their axes at 0.2 and
  // -0.2.
  return {0, y, z1 + 0.02f};
}

// --- tier 2: crystal spire (levels 20-29) -----------------------------------------------------
Vector3 BuildSpire(MeshBuilder& b, int d, const Color& main) {
  const Color glow = P::Tint(main, 0.45f);
  const float fd = static_cast<float>(d);
  b.SetColor(P::kStone);
  b.Cylinder({0, 0, 0}, 0.7f, 0.18f, 6, 30.0f);
  b.SetColor(P::Shade(P::kStone, 0.85f));
  b.Frustum({0, 0.18f, 0}, 0.55f, 0.48f, 0.12f, 6, 30.0f);
  b.SetColor(P::kStone);
  b.Frustum({0, 0.3f, 0}, 0.3f, 0.18f, 0.55f, 6, 30.0f);
  b.SetColor(P::Shade(main, 0.6f));
  b.Frustum({0, 0.85f, 0}, 0.18f, 0.32f, 0.12f, 6, 30.0f);

  const float cy = 0.9f;
  // Only the upper point of the crystal climbs with d, from 1.85 at d = 0 to 2.12 at d = 9.
  const float top = cy + 0.95f + 0.03f * fd;
  b.SetColor(main);
  // The lower point sits at 0.9, sunk 0.07 below the cup's rim at 0.97. The widest ring is 0.35
  // above that point, at y = 1.25 whatever d is, which is why the emitter and the muzzle can use a
  // fixed 1.25.
  b.Bipyramid({0, cy, 0}, 0.3f + 0.005f * fd, 0.35f, top - cy, 6, 30.0f);

  // Forward emitter: the muzzle.
  b.SetColor(glow);
  // The emitter runs from z = 0.3 to 0.6. Its rear point touches or enters the crystal, whose
  // radius is at least 0.3, and the muzzle is 0.02 past its front point.
  b.PushTransform(T({0, 1.25f, 0.3f}) * RX(90.0f));
  b.Bipyramid({0, 0, 0}, 0.08f, 0.08f, 0.3f, 4);
  b.PopTransform();

  if (d >= 1) {
    b.SetColor(glow);
    b.Bipyramid({0.46f, 1.05f, 0}, 0.08f, 0.12f, 0.32f, 4);
    b.Bipyramid({-0.46f, 1.05f, 0}, 0.08f, 0.12f, 0.32f, 4);
  }
  if (d >= 2) {
    b.SetColor(P::kPearl);
    b.Torus({0, 1.2f, 0}, 0.46f, 0.035f, 12, 3);
  }
  if (d >= 3) {
    b.SetColor(glow);
    for (float sx : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f}) b.Bipyramid({0.33f * sx, 1.45f, 0.33f * sz}, 0.06f, 0.1f, 0.26f, 4);
  }
  if (d >= 4) {  // prongs holding the crystal
    b.SetColor(P::Shade(main, 0.6f));
    for (int k = 0; k < 3; ++k)
      b.Cone(OnCircle(0.27f, 90.0f + 120.0f * static_cast<float>(k), 0.95f), 0.05f, 0.42f, 4, 0.0f, Ends::None);
  }
  if (d >= 5) {
    b.SetColor(P::kGold);
    b.PushTransform(T({0, 1.5f, 0}) * RX(25.0f));
    b.Torus({0, 0, 0}, 0.52f, 0.03f, 12, 3);
    b.PopTransform();
  }
  if (d >= 6) {  // crystals growing from the plinth
    b.SetColor(main);
    for (int k = 0; k < 3; ++k)
      b.Bipyramid(OnCircle(0.55f, 30.0f + 120.0f * static_cast<float>(k), 0.14f), 0.09f, 0.1f, 0.36f, 4);
  }
  if (d >= 7) {
    b.SetColor(P::kWhite);
    // Floats above the crystal: its centre is 0.16 over the tip and its radius 0.08, which leaves
    // a gap of 0.08.
    b.Bead({0, top + 0.16f, 0}, 0.08f);
  }
  if (d >= 8) {
    b.SetColor(P::kGold);
    b.Torus({0, 1.0f, 0}, 0.36f, 0.03f, 12, 3);
  }
  if (d >= 9) {  // halo of sparks
    b.SetColor(P::kWhite);
    for (int k = 0; k < 6; ++k) b.Bead(OnCircle(0.62f, 60.0f * static_cast<float>(k), 1.7f), 0.05f);
  }
  return {0, 1.25f, 0.62f};
}

// --- tier 3: heavy cannon (levels 30-39) ------------------------------------------------------
Vector3 BuildCannon(MeshBuilder& b, int d, const Color& main) {
  const Color dark = P::Shade(main, 0.55f);
  b.SetColor(P::kGunmetal);
  b.Box({0.52f, 0.17f, 0}, {0.26f, 0.34f, 1.4f});
  b.Box({-0.52f, 0.17f, 0}, {0.26f, 0.34f, 1.4f});
  b.SetColor(P::kDarkSteel);
  for (float sx : {-1.0f, 1.0f})
    for (float z : {-0.45f, 0.0f, 0.45f}) RollerX(b, {0.66f * sx, 0.17f, z}, 0.12f, 0.04f, 8);

  b.SetColor(dark);
  b.Extrude(Outline::Chamfered(0.42f, 0.62f, 0.12f), 0.22f, 0.62f, 0.95f);
  b.SetColor(main);
  b.Extrude(Outline::RegularPolygon(6, 0.5f, 0.0f), 0.62f, 1.25f, 0.8f);
  // Not tied to d, because the turret roof ends at 1.25 and the mast is what lifts the model above
  // the 1.5 minimum height: 1.2 + 0.45 = 1.65, plus the bead.
  Antenna(b, {0.28f, 1.2f, -0.28f}, 0.45f, P::kGunmetal, P::kOrange);

  const float y = 0.92f;
  // Grows by only 0.008 per level because the barrel starts out long: at d = 9 it ends at 0.772
  // and the muzzle is at 0.792, just within the half footprint of 0.8. A larger step would push it
  // out.
  const float z1 = 0.7f + 0.008f * static_cast<float>(d);
  b.SetColor(P::kGunmetal);
  BarrelZ(b, 0, y, 0.3f, z1, 0.16f, 10, Ends::TopOnly);
  if (d >= 1) {  // muzzle brake
    b.SetColor(P::kSteel);
    b.Box({0, y, z1 - 0.06f}, {0.44f, 0.2f, 0.12f});
  }
  if (d >= 2) {  // side skirts
    b.SetColor(main);
    b.Box({0.67f, 0.32f, 0}, {0.05f, 0.22f, 1.2f});
    b.Box({-0.67f, 0.32f, 0}, {0.05f, 0.22f, 1.2f});
  }
  if (d >= 3) {  // exhaust stacks
    b.SetColor(P::kGunmetal);
    // The stacks start at y = 0.5, inside the hull that reaches up to 0.62, so the lower disc is
    // left out.
    b.Cylinder({0.25f, 0.5f, -0.5f}, 0.05f, 0.36f, 6, 0.0f, Ends::TopOnly);
    b.Cylinder({-0.25f, 0.5f, -0.5f}, 0.05f, 0.36f, 6, 0.0f, Ends::TopOnly);
  }
  if (d >= 4) {  // mantlet
    b.SetColor(dark);
    b.Box({0, y, 0.42f}, {0.46f, 0.34f, 0.12f});
  }
  if (d >= 5) {  // commander's cupola
    b.SetColor(P::kSteel);
    b.Cylinder({-0.18f, 1.25f, -0.12f}, 0.14f, 0.12f, 8);
    b.SetColor(P::kCyan);
    b.Box({-0.18f, 1.4f, -0.04f}, {0.12f, 0.06f, 0.06f});
  }
  if (d >= 6) {  // missile pods
    for (float sx : {-1.0f, 1.0f}) {
      b.SetColor(P::kOlive);
      b.Box({0.55f * sx, 1.0f, -0.05f}, {0.18f, 0.22f, 0.45f});
      b.SetColor(P::kRed);
      for (float ox : {-0.045f, 0.045f}) {
        // The open cone bases sit flush on the pod's front face: -0.05 + 0.45 / 2 = 0.175. Moving
        // or resizing the pod means changing this z as well.
        b.PushTransform(T({0.55f * sx + ox, 1.0f, 0.175f}) * RX(90.0f));
        b.Cone({0, 0, 0}, 0.04f, 0.12f, 4, 0.0f, Ends::None);
        b.PopTransform();
      }
    }
  }
  if (d >= 7) {  // turret band
    b.SetColor(P::kOrange);
    // Same six sides and phase as the turret, so the facets line up. Its radius of 0.515 stays
    // just outside the turret, which is 0.5 wide at its foot and narrows upwards.
    b.Extrude(Outline::RegularPolygon(6, 0.515f, 0.0f), 0.66f, 0.74f, 1.0f);
  }
  if (d >= 8) {  // coaxial gun
    b.SetColor(P::kGunmetal);
    BarrelZ(b, 0.22f, 1.1f, 0.3f, 0.62f, 0.04f, 6, Ends::TopOnly);
  }
  if (d >= 9) {  // armour spikes
    b.SetColor(P::kGold);
    for (int k = 0; k < 6; ++k)
      b.Cone(OnCircle(0.36f, 60.0f * static_cast<float>(k) + 30.0f, 1.25f), 0.05f, 0.2f, 4, 0.0f, Ends::None);
  }
  return {0, y, z1 + 0.02f};
}

// --- tier 4: ornate gold (levels 40-50) -------------------------------------------------------
Vector3 BuildOrnate(MeshBuilder& b, int d, const Color& main, float hue) {
  // The gem colour is worked out from the hue, not from main, which is why this builder alone
  // takes the hue as well.
  const Color gem = P::Hsv(hue + 0.5f, 0.7f, 1.0f);
  b.SetColor(P::kGold);
  b.Extrude(Outline::RegularPolygon(8, 0.74f, 22.5f), 0, 0.16f, 0.95f);
  b.SetColor(P::kDarkGold);
  b.Extrude(Outline::RegularPolygon(8, 0.62f, 22.5f), 0.16f, 0.3f, 0.9f);

  b.SetColor(main);
  b.Lathe({{0, 0.3f}, {0.3f, 0.3f}, {0.5f, 0.52f}, {0.53f, 0.8f}, {0.42f, 1.05f}, {0.24f, 1.2f}, {0, 1.24f}}, 10);
  b.SetColor(P::kGold);
  b.Torus({0, 0.68f, 0}, 0.53f, 0.045f, 12, 3);
  b.Frustum({0, 1.18f, 0}, 0.28f, 0.34f, 0.14f, 8);
  // The step between spikes is 360 / spikes, so the crown goes from one every 90 degrees to one
  // every 45 at d = 4, and the first four keep their places.
  const int spikes = d >= 4 ? 8 : 4;
  for (int k = 0; k < spikes; ++k)
    b.Cone(OnCircle(0.3f, 360.0f / static_cast<float>(spikes) * static_cast<float>(k), 1.32f), 0.05f, 0.24f, 4, 0.0f,
           Ends::None);
  b.SetColor(P::Tint(main, 0.4f));
  b.Icosphere({0, 1.48f, 0}, 0.13f, 1);

  // Fluted gold barrel flaring at the muzzle.
  const float y = 0.78f;
  b.SetColor(P::kGold);
  // The profile's height becomes distance along z: it starts at 0.25 and is 0.52 long, so the
  // barrel ends at 0.77. The length does not depend on d, and the returned 0.79 is that end plus
  // 0.02; change them together.
  b.PushTransform(T({0, y, 0.25f}) * RX(90.0f));
  b.Lathe({{0, 0}, {0.12f, 0}, {0.1f, 0.2f}, {0.09f, 0.4f}, {0.15f, 0.46f}, {0.15f, 0.52f}, {0, 0.52f}}, 8, 22.5f);
  b.PopTransform();

  if (d >= 1) {
    b.SetColor(P::kDarkGold);
    BarrelZ(b, 0.27f, 0.55f, 0.3f, 0.7f, 0.06f, 6, Ends::TopOnly);
    BarrelZ(b, -0.27f, 0.55f, 0.3f, 0.7f, 0.06f, 6, Ends::TopOnly);
  }
  if (d >= 2) {
    b.SetColor(gem);
    for (int k = 0; k < 4; ++k) b.Bead(OnCircle(0.57f, 45.0f + 90.0f * static_cast<float>(k), 0.68f), 0.07f);
  }
  if (d >= 3) {  // wings of three feathers
    for (float sx : {-1.0f, 1.0f}) {
      for (int f = 0; f < 3; ++f) {
        b.SetColor(f == 1 ? P::kWhite : P::kPearl);
        // The sign of sx mirrors the wing, so both sides lean outwards. From f = 0 to 2 the
        // feathers sit lower (0.95, 0.83, 0.71), tilt more (20, 38, 56 degrees) and get shorter
        // (0.38, 0.30, 0.22).
        b.PushTransform(T({0.46f * sx, 0.95f - 0.12f * static_cast<float>(f), -0.2f}) *
                        RZ(-sx * (20.0f + 18.0f * static_cast<float>(f))));
        b.Box({0.06f * sx, 0.16f, 0}, {0.06f, 0.38f - 0.08f * static_cast<float>(f), 0.22f});
        b.PopTransform();
      }
    }
  }
  if (d >= 5) {
    b.SetColor(P::kGold);
    b.PushTransform(T({0, 0.95f, 0}) * RZ(15.0f));
    b.Torus({0, 0, 0}, 0.62f, 0.025f, 14, 3);
    b.PopTransform();
  }
  if (d >= 6) {
    b.SetColor(P::kGold);
    for (int k = 0; k < 4; ++k) b.Bead(OnCircle(0.62f, 45.0f + 90.0f * static_cast<float>(k), 0.24f), 0.08f);
  }
  if (d >= 7) {  // star emblem on the back, towards the camera
    b.SetColor(gem);
    // RX(-90) turns the plate's thickness towards -z, so it reaches from z = -0.5, within the
    // body's radius of 0.53, out to -0.55.
    b.PushTransform(T({0, 0.8f, -0.5f}) * RX(-90.0f));
    b.Extrude(Outline::Star(5, 0.2f, 0.09f), 0, 0.05f);
    b.PopTransform();
  }
  if (d >= 8) {  // halo
    b.SetColor(P::Tint(P::kGold, 0.4f));
    b.Torus({0, 1.7f, 0}, 0.3f, 0.03f, 12, 3);
  }
  if (d >= 9) {
    b.SetColor(P::kGold);
    // RZ(90) acts first and lays the ring's axis along x, so the ring stands upright in the yz
    // plane. RX(90) then only spins it about that axis, by 3.5 of its 14 segments.
    b.PushTransform(T({0, 0.95f, 0}) * RX(90.0f) * RZ(90.0f));
    b.Torus({0, 0, 0}, 0.6f, 0.025f, 14, 3);
    b.PopTransform();
  }
  // Reached at level 50 alone, as d stops at 9 in the other tiers.
  if (d >= 10) {  // the last level: a crowning gem and four sparks
    b.SetColor(gem);
    b.Bipyramid({0, 1.75f, 0}, 0.14f, 0.16f, 0.45f, 6);
    b.SetColor(P::kWhite);
    for (int k = 0; k < 4; ++k) b.Bead(OnCircle(0.45f, 90.0f * static_cast<float>(k), 1.95f), 0.05f);
  }
  return {0, y, 0.79f};
}

}  // namespace

// Passes the level on as it comes; the other methods here that need a tier clamp the level first.
int TowerModels::Tier(int level) { return ArtPalette::TowerTier(level); }

// Gives 1 to 9 in tier 0, since level 0 is clamped away, 0 to 9 in tiers 1 to 3, and 0 to 10 in
// tier 4, which has one level more. Level 37 gives 37 - 30 = 7, level 50 gives 50 - 40 = 10.
int TowerModels::Detail(int level) {
  level = ClampLevel(level);
  return level - Tier(level) * 10;
}

Color TowerModels::BaseColor(int level) { return ArtPalette::TowerColor(level); }

// The muzzle comes from the same call that draws the barrel, so the two cannot drift apart when a
// builder's sizes change. It is in the tower's local space, like the mesh.
TowerModels::Result TowerModels::BuildTower(int level) {
  level = ClampLevel(level);
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);  // towers only turn about y, under a camera looking down
  const Color main = BaseColor(level);
  const int d = Detail(level);
  Result r;
  switch (Tier(level)) {
    case 0: r.muzzle = BuildTurret(b, d, main); break;
    case 1: r.muzzle = BuildTwin(b, d, main); break;
    case 2: r.muzzle = BuildSpire(b, d, main); break;
    case 3: r.muzzle = BuildCannon(b, d, main); break;
    default: r.muzzle = BuildOrnate(b, d, main, ArtPalette::TowerHue(level)); break;
  }
  r.mesh = b.Build("T (" + std::to_string(level) + ")");
  return r;
}

// The radius grows within a tier but not across all levels: level 39 has 0.22 + 9 x 0.004 = 0.256,
// while level 40 drops to 0.2. The table has one entry per tier, so a new tier needs a new entry.
float TowerModels::BulletRadius(int level) {
  level = ClampLevel(level);
  static constexpr float kBase[5] = {0.15f, 0.16f, 0.17f, 0.22f, 0.2f};
  return kBase[Tier(level)] + 0.004f * static_cast<float>(Detail(level));
}

// All shapes are sized from BulletRadius, so the model and a collider of that radius scale
// together. Some parts reach beyond it: the slug's nose is at 1.6 r and the star's points are at
// 1.3 r.
Mesh TowerModels::BuildBullet(int level) {
  // Hundreds of bullets fly at the peak, each a few pixels across: a handful of facets per shape.
  level = ClampLevel(level);
  MeshBuilder b;
  b.SetSkipDownwardFaces(true);  // bullets fly level and never turn over
  const Color main = P::Tint(BaseColor(level), 0.3f);
  const float r = BulletRadius(level);
  switch (Tier(level)) {
    case 0:  // round pellet
      b.SetColor(main);
      b.Icosphere({0, 0, 0}, r, 0);
      break;
    case 1:  // pointed slug along +z
      b.SetColor(main);
      b.PushTransform(RX(90.0f));
      b.Lathe({{0, -r * 1.4f}, {r * 0.8f, -r * 1.2f}, {r, 0}, {r * 0.7f, r * 0.9f}, {0, r * 1.6f}}, 6);
      b.PopTransform();
      break;
    case 2:  // crystal shard
      b.SetColor(main);
      // The shard is 3 r long and grows from its rear point, so moving it back by 1.5 r centres it
      // on the pivot. Its widest ring is 1.2 r from the rear, which leaves the longer taper in
      // front.
      b.PushTransform(T({0, 0, -r * 1.5f}) * RX(90.0f));
      b.Bipyramid({0, 0, 0}, r, r * 1.2f, r * 3.0f, 4, 45.0f);
      b.PopTransform();
      break;
    case 3:  // cannon ball with a glowing band
      b.SetColor(P::Shade(main, 0.7f));
      b.Icosphere({0, 0, 0}, r, 0);
      b.SetColor(P::Tint(main, 0.4f));
      b.PushTransform(RX(90.0f));
      // A belt just off the ball, its inner skin facing in so that it reads all round.
      b.Lathe({{r * 1.15f, -r * 0.18f}, {r * 1.15f, r * 0.18f}, {r * 1.15f, -r * 0.18f}}, 6);
      b.PopTransform();
      break;
    default:  // golden star round a bright core, facing forward: a plate seen from both sides,
              // whose edge would not be a pixel wide
      b.SetColor(P::kGold);
      b.PushTransform(RX(90.0f));
      b.FlatOutline(Outline::Star(5, r * 1.3f, r * 0.6f), 0.0f);
      // The flat star shows one side only. This mirrors a second copy across its own plane so that
      // it faces the other way, towards -z once RX(90) has been applied.
      b.PushTransform(S({1.0f, -1.0f, 1.0f}));
      b.FlatOutline(Outline::Star(5, r * 1.3f, r * 0.6f), 0.0f);
      b.PopTransform();
      b.PopTransform();
      b.SetColor(main);
      b.Bead({0, 0, 0}, r * 0.55f);
      break;
  }
  return b.Build("t" + std::to_string(level) + "Bullet");
}
