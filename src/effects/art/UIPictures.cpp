#include "effects/art/UIPictures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/art/ArtPalette.h"
#include "effects/art/MeshIcon.h"
#include "effects/art/TowerModels.h"

namespace {

// These colours live at namespace scope, so the painters below can use them without capturing
// them.
const Color kInk{0.10f, 0.10f, 0.14f, 1.0f};
const Color kGold{1.00f, 0.80f, 0.20f, 1.0f};
const Color kGoldDark{0.75f, 0.50f, 0.08f, 1.0f};

Color Grey(float v, float a = 1.0f) { return {v, v, v, a}; }

/// Appends pictures with the same nine-slice border on every side.
auto Adder(std::vector<UIPicture>& s) {
  // The returned lambda keeps a reference to the vector, so it must not outlive it; each group
  // function uses it only while its own parameter is alive. The single b fills all four borders,
  // and 0 means that no edge is kept apart when the picture is stretched.
  return [&s](std::string n, int w, int h, int b, std::function<void(UICanvas&)> f) {
    s.push_back({std::move(n), w, h, b, b, b, b, std::move(f)});
  };
}

// Draws a raised key: a darker base with a lighter face on it, moved up so that more of the base
// shows below. For the 128 px button with lip 8 the base spans y 1 to 127 and the face 3 to 117,
// which leaves a 2 px rim at the top and 10 px at the bottom.
void RoundedShaded(UICanvas& c, float r, float top, float bottom, float lip) {
  const UIVec2 half(c.w / 2.0f - 1.0f, c.h / 2.0f - 1.0f), ctr(c.w / 2.0f, c.h / 2.0f);
  c.Fill([=](UIVec2 p) { return uisdf::Box(p, ctr, half, r); }, Grey(0.62f));
  c.FillV([=](UIVec2 p) { return uisdf::Box(p, ctr - UIVec2(0, lip / 2), half - UIVec2(2, 2 + lip / 2), r - 2); },
          Grey(top), Grey(bottom));
  // A soft highlight across the top.
  c.Fill(
      [=](UIVec2 p) {
        // The corner radius equals the half height, which makes the highlight a pill. With r = 40
        // it is centred at y = 25 and is 8.8 px high on either side of that.
        return uisdf::Box(p, UIVec2(ctr.x, r * 0.55f + 3), UIVec2(half.x - r * 0.6f, r * 0.22f), r * 0.22f);
      },
      Grey(1.0f, 0.35f));
}

/// The tower of a level as the play field draws it, on a transparent ground: tinted black, the icon of
/// a locked level is its silhouette.
void TowerIcon(UICanvas& c, int level) {
  // BuildTower accepts only 1..50, so a level outside that range gets the icon and the number of
  // the nearest end.
  const int lv = std::clamp(level, 1, 50);
  // A soft ground shadow under the foot, so the model stands rather than floats.
  const float W = static_cast<float>(c.w);
  // Dividing by (1, 0.32) before taking the length squashes the circle into a flat ellipse. At W =
  // 128 it is 43.5 px wide and 13.9 px high to each side of its centre.
  c.Fill([&](UIVec2 p) { return glm::length((p - UIVec2(W * 0.5f, W * 0.84f)) / UIVec2(1.0f, 0.32f)) - W * 0.34f; },
         Color(0.0f, 0.0f, 0.0f, 0.18f));
  // Painted between the shadow and the tag, so the model covers the first and is covered by the
  // second. Only the mesh of the result is used here; the muzzle point plays no part in an icon.
  MeshIcon::Paint(c, TowerModels::BuildTower(lv).mesh);
  // The level in a small tag at the foot, so that two levels of one shape tell apart at a glance
  // (the offers show two icons side by side, the unlock notice one with no other number).
  const UIVec2 tag(W * 0.80f, W * 0.86f);
  // Centre plus half size gives 0.97 W across and 0.98 W down, so the tag just stays inside the
  // canvas. Moving or enlarging it would soon cut it off.
  c.Fill([&](UIVec2 p) { return uisdf::Box(p, tag, UIVec2(W * 0.17f, W * 0.12f), W * 0.1f); }, kInk);
  c.Text(std::to_string(lv), W * 0.22f, tag.x, tag.y, Color(1), kInk, 0);
}

// Expects a band of 1 to 5, which is also the number of stars. Only some coordinates follow the
// canvas width and the rest are fixed pixels, so the layout belongs to the 160 px square it is
// registered with.
void Emblem(UICanvas& c, int band) {
  const float W = static_cast<float>(c.w), cx = W / 2;
  const std::vector<UIVec2> shield = {{cx - 58, 22}, {cx + 58, 22}, {cx + 58, 86}, {cx, W - 14}, {cx - 58, 86}};
  // Taking 5 off the distance grows the shield by 5 px all round. The lighter shield painted next
  // covers the middle and leaves the growth as a dark rim.
  c.Fill([&](UIVec2 p) { return uisdf::Polygon(p, shield) - 5; }, kInk);
  c.FillV(uisdf::Poly(shield), Grey(0.98f), Grey(0.72f));
  const std::vector<UIVec2> inner = {{cx - 46, 34}, {cx + 46, 34}, {cx + 46, 82}, {cx, W - 32}, {cx - 46, 82}};
  // The absolute distance less 2 is negative only within 2 px of the inner outline, so this draws
  // a 4 px line and not a filled shape.
  c.Fill([&](UIVec2 p) { return std::abs(uisdf::Polygon(p, inner)) - 2; }, Grey(0.55f));
  // One to five stars: the band.
  const int n = band;
  // Four and five stars need two rows and so a smaller star. Both sizes leave 4 px between the
  // circles round neighbouring stars: 38 - 2 * 17 and 30 - 2 * 13.
  const float r = n <= 3 ? 17.0f : 13.0f;
  for (int i = 0; i < n; ++i) {
    float x, y;
    if (n <= 3) {
      // Centres the row on cx. Two stars get offsets of -19 and +19; dividing by 2.0f keeps the
      // half step that integer division would drop.
      x = cx + (static_cast<float>(i) - (n - 1) / 2.0f) * 38.0f;
      y = 68;
    } else {
      const int row = i < 3 ? 0 : 1;
      // The upper row always holds three stars and the lower one the rest. For five, the lower
      // stars stand at cx - 15 and cx + 15; for four, the single one stands at cx.
      const int inRow = row == 0 ? 3 : n - 3;
      const int k = row == 0 ? i : i - 3;
      x = cx + (static_cast<float>(k) - (inRow - 1) / 2.0f) * 30.0f;
      y = row == 0 ? 58.0f : 88.0f;
    }
    c.Outlined(uisdf::Poly(uisdf::StarPoints(UIVec2(x, y), r, r * 0.45f, 5)), kGold, kGoldDark, 2);
  }
  // A chevron under the stars.
  const float y = n <= 3 ? 100.0f : 112.0f;
  // Two strokes meeting at (cx, y + 12) form a V pointing down. With two rows the stars reach down
  // to y = 101, which is why y moves from 100 to 112.
  c.Fill(
      [&](UIVec2 p) {
        return std::min(uisdf::Segment(p, UIVec2(cx - 22, y), UIVec2(cx, y + 12), 4),
                        uisdf::Segment(p, UIVec2(cx + 22, y), UIVec2(cx, y + 12), 4));
      },
      Grey(0.35f));
}

// The outline scales with W and ends at 0.52 W, which leaves the right side free for the sound
// waves or the cross.
UISdf Speaker(float W) {
  return uisdf::Poly({{W * 0.18f, W * 0.38f},
                      {W * 0.32f, W * 0.38f},
                      {W * 0.52f, W * 0.20f},
                      {W * 0.52f, W * 0.80f},
                      {W * 0.32f, W * 0.62f},
                      {W * 0.18f, W * 0.62f}});
}

/// Panels, buttons, frames, tabs, bars and the plain shapes, in grey so that a widget's colour tints them.
void Frames(std::vector<UIPicture>& s) {
  auto add = Adder(s);
  // The border of 40 must be wider than the rounded corner, which ends at 1 + 32 = 33 px, or
  // stretching would distort the curve. The inner corner ends at 5 + 28 = 33 as well, so both arcs
  // share a centre and the rim is an even 4 px.
  add("panel", 96, 96, 40, [](UICanvas& c) {
    const UIVec2 ctr(48, 48);
    c.Fill([&](UIVec2 p) { return uisdf::Box(p, ctr, UIVec2(47), 32); }, Grey(0.70f));
    c.FillV([&](UIVec2 p) { return uisdf::Box(p, ctr, UIVec2(43), 28); }, Grey(1.0f), Grey(0.90f));
  });
  add("panel_flat", 64, 64, 24,
      [](UICanvas& c) { c.Fill([](UIVec2 p) { return uisdf::Box(p, UIVec2(32), UIVec2(31), 20); }, Grey(1)); });
  add("button", 128, 128, 48, [](UICanvas& c) { RoundedShaded(c, 40, 1.0f, 0.80f, 8); });
  // A circle has no straight edge to stretch, hence the border of 0. The face is 5 px smaller and
  // 3 px higher than the base, which shows 2 px of rim at the top and 8 px at the bottom, like the
  // lip of the square button.
  add("button_circle", 128, 128, 0, [](UICanvas& c) {
    c.Fill([](UIVec2 p) { return uisdf::Circle(p, UIVec2(64), 63); }, Grey(0.62f));
    c.FillV([](UIVec2 p) { return uisdf::Circle(p, UIVec2(64, 61), 58); }, Grey(1.0f), Grey(0.80f));
    c.Fill([](UIVec2 p) { return uisdf::Circle(p, UIVec2(64, 34), 30); }, Grey(1.0f, 0.25f));
  });
  // The line is 7 px wide and its outer side lies 47.5 px from the centre, just inside the 48 px
  // available. The middle stays transparent.
  add("frame", 96, 96, 36, [](UICanvas& c) {
    c.Fill([](UIVec2 p) { return std::abs(uisdf::Box(p, UIVec2(48), UIVec2(44), 28)) - 3.5f; }, Grey(1));
  });
  // Added directly because its last border differs from the other three. The boxes reach down to y
  // = 140 and 142 on a canvas 96 high, so their lower corners fall outside it: the tab is round at
  // the top and runs straight off the bottom.
  s.push_back({"tab", 128, 96, 44, 44, 44, 8, [](UICanvas& c) {
                 c.Fill([](UIVec2 p) { return uisdf::Box(p, UIVec2(64, 70), UIVec2(63, 70), 36); }, Grey(0.65f));
                 c.FillV([](UIVec2 p) { return uisdf::Box(p, UIVec2(64, 72), UIVec2(59, 70), 32); }, Grey(1.0f),
                         Grey(0.88f));
               }});
  add("bar_bg", 64, 32, 15, [](UICanvas& c) {
    c.Fill([](UIVec2 p) { return uisdf::Box(p, UIVec2(32, 16), UIVec2(31, 15), 15); }, Grey(0.12f, 0.9f));
    // The inner trough sits 2 px below the middle, leaving 6 px of the darker shade above it and 2
    // px below, so the bar looks sunken.
    c.Fill([](UIVec2 p) { return uisdf::Box(p, UIVec2(32, 18), UIVec2(28, 11), 11); }, Grey(0.22f, 0.9f));
  });
  // Has the same size, border and outer outline as bar_bg, so that a fill stretched to the same
  // size matches the background's ends. Keep the two in step.
  add("bar_fill", 64, 32, 15, [](UICanvas& c) {
    c.FillV([](UIVec2 p) { return uisdf::Box(p, UIVec2(32, 16), UIVec2(31, 15), 15); }, Grey(1.0f), Grey(0.78f));
    c.Fill([](UIVec2 p) { return uisdf::Box(p, UIVec2(32, 10), UIVec2(24, 3), 3); }, Grey(1.0f, 0.45f));
  });
  // Discs are drawn up to about 450 canvas units across (the advert card's picture): painted at 256 px
  // their edge stays within a pixel or two of sharp at that size; smaller discs read the mip levels.
  add("circle", 256, 256, 0,
      [](UICanvas& c) { c.Fill([](UIVec2 p) { return uisdf::Circle(p, UIVec2(128), 127); }, Grey(1)); });
  add("ring", 64, 64, 0,
      [](UICanvas& c) { c.Fill([](UIVec2 p) { return std::abs(uisdf::Circle(p, UIVec2(32), 27)) - 4; }, Grey(1)); });
  add("glow", 128, 128, 0, [](UICanvas& c) {
    c.Fill([](UIVec2 p) { return uisdf::Circle(p, UIVec2(64), 63); },
           [](UIVec2 p) {
             // Opacity is the square of the closeness to the centre: 1 in the middle, 0.25 halfway
             // out, 0 at the rim. The max stops points beyond the rim from squaring a negative
             // value into a visible one.
             const float t = std::max(0.0f, 1.0f - glm::length(p - UIVec2(64)) / 63.0f);
             return Color(1, 1, 1, t * t);
           });
  });
  add("shadow", 64, 64, 28, [](UICanvas& c) {
    c.Fill([](UIVec2 p) { return uisdf::Box(p, UIVec2(32), UIVec2(31), 30); },
           [](UIVec2 p) {
             // Negating the distance gives the depth inside the box. Opacity grows from 0 at the
             // edge through 0.3 at 12 px to its limit of 0.6 at 24 px. Along the straight sides
             // the fade ends at 25 px, inside the 28 px border, so stretching the middle doesn't
             // widen it.
             const float d = -uisdf::Box(p, UIVec2(32), UIVec2(31), 30);
             return Color(0, 0, 0, std::clamp(d / 24.0f, 0.0f, 1.0f) * 0.6f);
           });
  });
}

/// The symbols of the menus and dialogs, white with a dark rim unless their colour is their meaning.
void MenuSymbols(std::vector<UIPicture>& s) {
  auto add = Adder(s);
  add("check", 96, 96, 0, [](UICanvas& c) {
    // Joining both strokes with min before outlining gives one dark rim round the whole tick;
    // outlined separately, the second rim would cross the first stroke.
    auto f = [](UIVec2 p) {
      return std::min(uisdf::Segment(p, UIVec2(20, 50), UIVec2(40, 72), 8),
                      uisdf::Segment(p, UIVec2(40, 72), UIVec2(78, 26), 8));
    };
    c.Outlined(f, Color(0.35f, 0.90f, 0.35f, 1), kInk, 4);
  });
  add("lock", 128, 128, 0, [](UICanvas& c) {
    // The shackle is a ring cut off below y = 64. The body painted next starts at y = 50 and hides
    // the cut ends.
    c.Outlined([](UIVec2 p) { return std::max(std::abs(uisdf::Circle(p, UIVec2(64, 48), 24)) - 7, p.y - 64); },
               Grey(0.80f), kInk, 4);
    c.Outlined([](UIVec2 p) { return uisdf::Box(p, UIVec2(64, 80), UIVec2(40, 30), 8); }, kGold, kInk, 4);
    c.Fill(
        [](UIVec2 p) {
          return std::min(uisdf::Circle(p, UIVec2(64, 74), 8), uisdf::Box(p, UIVec2(64, 88), UIVec2(3.5f, 10), 2));
        },
        kGoldDark);
  });
  add("ads", 128, 128, 0, [](UICanvas& c) {
    c.Outlined([](UIVec2 p) { return uisdf::Box(p, UIVec2(54, 64), UIVec2(38, 28), 8); }, Grey(1), kInk, 4);
    c.Outlined(uisdf::Poly({{92, 64}, {118, 42}, {118, 86}}), Grey(1), kInk, 4);
    c.Fill(uisdf::Poly({{44, 48}, {68, 64}, {44, 80}}), kInk);
  });
  add("play", 96, 96, 0, [](UICanvas& c) {
    c.Outlined(uisdf::Poly({{30, 18}, {80, 48}, {30, 78}}), Grey(1), kInk, 4);
  });
  add("back", 96, 96, 0, [](UICanvas& c) {
    auto f = [](UIVec2 p) {
      return std::min({uisdf::Segment(p, UIVec2(22, 48), UIVec2(76, 48), 8),
                       uisdf::Segment(p, UIVec2(22, 48), UIVec2(46, 24), 8),
                       uisdf::Segment(p, UIVec2(22, 48), UIVec2(46, 72), 8)});
    };
    c.Outlined(f, Grey(1), kInk, 4);
  });
  add("close", 96, 96, 0, [](UICanvas& c) {
    auto f = [](UIVec2 p) {
      return std::min(uisdf::Segment(p, UIVec2(26, 26), UIVec2(70, 70), 9),
                      uisdf::Segment(p, UIVec2(70, 26), UIVec2(26, 70), 9));
    };
    c.Outlined(f, Grey(1), kInk, 4);
  });
  add("sound_on", 128, 128, 0, [](UICanvas& c) {
    c.Outlined(Speaker(128), Grey(1), kInk, 4);
    for (int i = 0; i < 2; ++i) {
      const float r = 22.0f + 18.0f * static_cast<float>(i);
      // Each wave is a ring round (60, 64), of which the max keeps only the part right of x = 66.
      // The radii are 22 and 40.
      c.Outlined([r](UIVec2 p) { return std::max(std::abs(uisdf::Circle(p, UIVec2(60, 64), r)) - 4.5f, 66.0f - p.x); },
                 Grey(1), kInk, 3);
    }
  });
  add("sound_off", 128, 128, 0, [](UICanvas& c) {
    c.Outlined(Speaker(128), Grey(0.8f), kInk, 4);
    auto x = [](UIVec2 p) {
      return std::min(uisdf::Segment(p, UIVec2(78, 48), UIVec2(108, 80), 6),
                      uisdf::Segment(p, UIVec2(108, 48), UIVec2(78, 80), 6));
    };
    c.Outlined(x, Color(0.95f, 0.3f, 0.3f, 1), kInk, 3);
  });
  // One painter serves both pictures. The two entries capture it by value because they stay in the
  // list after this local variable is gone.
  auto shadowPic = [](UICanvas& c, bool on) {
    // The length is 1 on the ellipse's edge whatever its size; subtracting 1 and multiplying by 12
    // brings it back to roughly pixels, as the canvas expects of a distance.
    if (on)
      c.Fill([](UIVec2 p) { return (glm::length((p - UIVec2(76, 96)) / UIVec2(40, 12)) - 1.0f) * 12.0f; },
             Grey(0.1f, 0.55f));
    c.Outlined([](UIVec2 p) { return uisdf::Box(p, UIVec2(56, 62), UIVec2(26, 26), 4); }, on ? Grey(1) : Grey(0.8f),
               kInk, 4);
    c.Outlined([](UIVec2 p) { return uisdf::Circle(p, UIVec2(98, 28), 14); }, kGold, kInk, 3);
    if (!on) {
      auto x = [](UIVec2 p) { return uisdf::Segment(p, UIVec2(24, 104), UIVec2(104, 24), 6); };
      c.Outlined(x, Color(0.95f, 0.3f, 0.3f, 1), kInk, 3);
    }
  };
  add("shadow_on", 128, 128, 0, [shadowPic](UICanvas& c) { shadowPic(c, true); });
  add("shadow_off", 128, 128, 0, [shadowPic](UICanvas& c) { shadowPic(c, false); });
  add("settings", 128, 128, 0, [](UICanvas& c) {
    // The outline's radius varies with the angle: cos(8a) gives eight teeth, and scaling by 3
    // before clamping flattens their tops and gaps and steepens their sides. The radius runs from
    // 32 to 48, and the max with the negated circle cuts a hole of radius 15.
    auto gear = [](UIVec2 p) {
      const UIVec2 d = p - UIVec2(64);
      const float a = std::atan2(d.y, d.x);
      const float teeth = std::clamp(std::cos(a * 8.0f) * 3.0f, -1.0f, 1.0f);
      const float r = 40.0f + teeth * 8.0f;
      return std::max(glm::length(d) - r, -(glm::length(d) - 15.0f));
    };
    c.Outlined(gear, Grey(1), kInk, 4, false);
  });
  add("user", 128, 128, 0, [](UICanvas& c) {
    c.Outlined([](UIVec2 p) { return uisdf::Circle(p, UIVec2(64, 42), 22); }, Grey(1), kInk, 4);
    // The shoulders are the top of a large circle, cut flat at y = 112.
    c.Outlined([](UIVec2 p) { return std::max(uisdf::Circle(p, UIVec2(64, 120), 46), p.y - 112.0f); }, Grey(1), kInk,
               4);
  });
}

/// The symbols of play: the tower, the boosts, the offers and box, the arrows, the pointing hand
/// and the spinner.
void PlaySymbols(std::vector<UIPicture>& s) {
  auto add = Adder(s);
  // The barrel comes before the round body, which covers its lower end at y = 64; in the other
  // order the barrel would lie across the body.
  add("tower", 128, 128, 0, [](UICanvas& c) {
    c.Outlined(uisdf::Poly({{30, 110}, {98, 110}, {86, 84}, {42, 84}}), Grey(0.85f), kInk, 4);
    c.Outlined([](UIVec2 p) { return uisdf::Segment(p, UIVec2(64, 64), UIVec2(64, 18), 8); }, Grey(0.7f), kInk, 4);
    c.Outlined([](UIVec2 p) { return uisdf::Circle(p, UIVec2(64, 70), 26); }, Grey(1), kInk, 4);
  });
  add("power", 128, 128, 0, [](UICanvas& c) {
    c.Outlined(uisdf::Poly({{74, 10}, {30, 72}, {60, 72}, {50, 118}, {98, 52}, {68, 52}}), Color(1.0f, 0.85f, 0.2f, 1),
               kInk, 4);
  });
  add("speed", 128, 128, 0, [](UICanvas& c) {
    for (int i = 0; i < 2; ++i) {
      const float x = 36.0f + 34.0f * static_cast<float>(i);
      c.Outlined(
          [x](UIVec2 p) {
            return std::min(uisdf::Segment(p, UIVec2(x, 30), UIVec2(x + 26, 64), 9),
                            uisdf::Segment(p, UIVec2(x + 26, 64), UIVec2(x, 98), 9));
          },
          Color(0.35f, 0.85f, 1.0f, 1), kInk, 4);
    }
  });
  add("offer", 128, 128, 0, [](UICanvas& c) {
    // The polygon's distance function is built once and kept inside the lambda. The max with the
    // negated circle punches the tag's hole, so the ground shows through it.
    c.Outlined([tag = uisdf::Poly({{20, 64}, {52, 26}, {110, 26}, {110, 102}, {52, 102}})](
                   UIVec2 p) { return std::max(tag(p), -uisdf::Circle(p, UIVec2(46, 64), 8)); },
               Color(1.0f, 0.45f, 0.35f, 1), kInk, 4);
    c.Text("%", 52, 80, 64, Color(1), kInk, 0);
  });
  add("box", 128, 128, 0, [](UICanvas& c) {
    c.Outlined([](UIVec2 p) { return uisdf::Box(p, UIVec2(64, 78), UIVec2(42, 34), 4); }, Color(0.85f, 0.35f, 0.95f, 1),
               kInk, 4);
    c.Outlined([](UIVec2 p) { return uisdf::Box(p, UIVec2(64, 44), UIVec2(48, 10), 4); }, Color(0.95f, 0.5f, 1.0f, 1),
               kInk, 4);
    c.Fill([](UIVec2 p) { return uisdf::Box(p, UIVec2(64, 74), UIVec2(7, 40), 1); }, kGold);
    c.Outlined(
        [](UIVec2 p) { return std::min(uisdf::Circle(p, UIVec2(50, 26), 10), uisdf::Circle(p, UIVec2(78, 26), 10)); },
        kGold, kInk, 3);
  });
  add("star", 128, 128, 0,
      [](UICanvas& c) { c.Outlined(uisdf::Poly(uisdf::StarPoints(UIVec2(64, 68), 56, 24, 5)), kGold, kGoldDark, 4); });
  add("arrow_up", 96, 96, 0, [](UICanvas& c) {
    c.Outlined(uisdf::Poly({{48, 10}, {86, 50}, {62, 50}, {62, 86}, {34, 86}, {34, 50}, {10, 50}}),
               Color(0.35f, 0.9f, 0.4f, 1), kInk, 4);
  });
  add("arrow_down", 96, 96, 0, [](UICanvas& c) {
    c.Outlined(uisdf::Poly({{48, 86}, {86, 46}, {62, 46}, {62, 10}, {34, 10}, {34, 46}, {10, 46}}),
               Color(0.95f, 0.35f, 0.3f, 1), kInk, 4);
  });
  add("hand", 128, 128, 0, [](UICanvas& c) {
    // The finger, palm and thumb are merged into one distance, so the rim follows the outline of
    // the whole hand and not each part. The fingertip is at (52, 11), not at the picture's centre.
    auto hand = [](UIVec2 p) {
      float d = uisdf::Segment(p, UIVec2(52, 22), UIVec2(52, 70), 11);        // pointing finger
      d = std::min(d, uisdf::Box(p, UIVec2(66, 88), UIVec2(30, 26), 14));     // palm
      d = std::min(d, uisdf::Segment(p, UIVec2(72, 62), UIVec2(72, 74), 9));  // folded fingers
      d = std::min(d, uisdf::Segment(p, UIVec2(88, 66), UIVec2(88, 78), 9));
      d = std::min(d, uisdf::Segment(p, UIVec2(38, 80), UIVec2(28, 66), 8));  // thumb
      return d;
    };
    c.Outlined(hand, Grey(1), kInk, 4);
  });
  add("spinner", 128, 128, 0, [](UICanvas& c) {
    for (int i = 0; i < 8; ++i) {
      // Starts at the top and goes clockwise, since y grows downwards. Opacity falls from 1 for
      // the first dot to 2/9 for the eighth, so even the faintest stays visible.
      const float a = glm::radians(-90.0f + 45.0f * static_cast<float>(i));
      const UIVec2 p0 = UIVec2(64) + UIVec2(std::cos(a), std::sin(a)) * 44.0f;
      const float alpha = 1.0f - static_cast<float>(i) / 9.0f;
      c.Fill([p0](UIVec2 p) { return uisdf::Circle(p, p0, 12); }, Grey(1, alpha));
    }
  });
  // A clock face: time passing while the game is closed.
  add("clock", 128, 128, 0, [](UICanvas& c) {
    c.Fill([](UIVec2 p) { return std::abs(uisdf::Circle(p, UIVec2(64), 50)) - 7; }, Grey(1));
    c.Fill(
        [](UIVec2 p) {
          return std::min(uisdf::Segment(p, UIVec2(64), UIVec2(64, 30), 6),
                          uisdf::Segment(p, UIVec2(64), UIVec2(88, 76), 6));
        },
        Grey(1));
  });
}

/// The coin and the money note.
void Goods(std::vector<UIPicture>& s) {
  auto add = Adder(s);
  // The face is smaller than the dark disc and 3 px higher, which leaves a rim of 3 px at the top
  // and 9 px at the bottom and gives the coin its thickness.
  add("coin", 128, 128, 0, [](UICanvas& c) {
    c.Fill([](UIVec2 p) { return uisdf::Circle(p, UIVec2(64), 62); }, kGoldDark);
    c.FillV([](UIVec2 p) { return uisdf::Circle(p, UIVec2(64, 61), 56); }, Color(1.0f, 0.90f, 0.40f, 1), kGold);
    c.Fill([](UIVec2 p) { return std::abs(uisdf::Circle(p, UIVec2(64, 61), 44)) - 2.5f; }, kGoldDark);
    c.Fill(uisdf::Poly(uisdf::StarPoints(UIVec2(64, 64), 30, 13, 5)), Color(1.0f, 0.96f, 0.70f, 1));
  });
  add("money", 128, 128, 0, [](UICanvas& c) {
    const Color green{0.30f, 0.78f, 0.40f, 1};
    // The darker note lies 12 px lower and is painted first, so only its lower edge shows under
    // the front note and the two read as a stack.
    c.Outlined([](UIVec2 p) { return uisdf::Box(p, UIVec2(64, 70), UIVec2(56, 32), 6); },
               ArtPalette::Shade(green, 0.75f), kInk, 3);
    c.Outlined([](UIVec2 p) { return uisdf::Box(p, UIVec2(64, 58), UIVec2(56, 32), 6); }, green, kInk, 3);
    c.Fill([](UIVec2 p) { return std::abs(uisdf::Box(p, UIVec2(64, 58), UIVec2(46, 22), 4)) - 1.5f; },
           ArtPalette::Shade(green, 0.6f));
    c.Text("$", 56, 64, 58, Color(1, 1, 1, 1), ArtPalette::Shade(green, 0.5f), 3);
  });
}

/// The two faces of a switch.
void Switches(std::vector<UIPicture>& s) {
  // Both switch pictures share the same track, and their knobs stand 26 px right and left of its
  // centre. Swapping one picture for the other therefore moves only the knob.
  s.push_back({"toggle_on", 128, 64, 0, 0, 0, 0, [](UICanvas& c) {
                 c.Outlined([](UIVec2 p) { return uisdf::Box(p, UIVec2(64, 32), UIVec2(58, 26), 26); },
                            Color(0.35f, 0.85f, 0.40f, 1), kInk, 3);
                 c.Outlined([](UIVec2 p) { return uisdf::Circle(p, UIVec2(90, 32), 21); }, Grey(1), kInk, 2);
               }});
  s.push_back({"toggle_off", 128, 64, 0, 0, 0, 0, [](UICanvas& c) {
                 c.Outlined([](UIVec2 p) { return uisdf::Box(p, UIVec2(64, 32), UIVec2(58, 26), 26); }, Grey(0.55f),
                            kInk, 3);
                 c.Outlined([](UIVec2 p) { return uisdf::Circle(p, UIVec2(38, 32), 21); }, Grey(0.92f), kInk, 2);
               }});
}

/// The tower icons "1" to "50".
void TowerIcons(std::vector<UIPicture>& s) {
  auto add = Adder(s);
  // The painter captures the level by value because it outlives the loop. No tower mesh is built
  // here; that happens when an icon is painted.
  for (int level = 1; level <= 50; ++level)
    add(std::to_string(level), 128, 128, 0, [level](UICanvas& c) { TowerIcon(c, level); });
}

/// The enemy-level emblems, one star for each band of ten levels.
void Emblems(std::vector<UIPicture>& s) {
  auto add = Adder(s);
  const char* bands[] = {"Lv1-9", "Lv10-19", "Lv20-29", "Lv30-39", "Lv40-50"};
  // The index starts at 0 and Emblem counts from 1, so "Lv1-9" gets one star and "Lv40-50" five.
  for (int b = 0; b < 5; ++b) add(bands[b], 160, 160, 0, [b](UICanvas& c) { Emblem(c, b + 1); });
}

}  // namespace

// Makes a new list on each call and only stores the painters, so nothing is drawn here. No two
// entries share a name; keep it so when adding one.
std::vector<UIPicture> UIPictures::All() {
  std::vector<UIPicture> s;
  Frames(s);
  MenuSymbols(s);
  PlaySymbols(s);
  Goods(s);
  Switches(s);
  TowerIcons(s);
  Emblems(s);
  return s;
}

// Passes the function and not a finished list, which leaves it to the atlas to call All for the
// pictures.
void UIPictures::Install() { UIAtlas::UsePictures(&UIPictures::All); }
