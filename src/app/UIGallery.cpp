/*
 * Builds a UI scene under one root: a backdrop and title, a grid cell for every atlas sprite, then
 * a bottom row of sample widgets and a clipped list. Child places an object in its parent's local
 * space; Sprite and Label build on it and return the component they add, so that the caller can
 * set effects, fills or a slider on it. Positions count from the centre in units of which 1080
 * span the width, and depths stack names over pictures over the backdrop.
 */
#include "app/UIGallery.h"

#include <algorithm>

#include "effects/art/UIPictures.h"
#include "engine/UIAtlas.h"
#include "engine/ui.h"

namespace {

GameObject* Child(World& w, const char* name, Transform* parent, Vector2 pos) {
  GameObject* g = w.CreateGameObject(name, parent);
  g->transform()->SetLocalPosition({pos.x, pos.y, 0.0f});
  return g;
}

UISprite* Sprite(World& w, Transform* parent, const std::string& name, Vector2 pos, Vector2 size, int depth,
                 UISpriteType type = UISpriteType::Simple, Color color = Color(1.0f)) {
  GameObject* g = Child(w, name.c_str(), parent, pos);
  auto* s = g->AddComponent<UISprite>();
  s->SetSpriteName(name);
  s->type = type;
  s->SetDimensions(size.x, size.y);
  s->depth = depth;
  s->color = color;
  return s;
}

UILabel* Label(World& w, Transform* parent, const std::string& text, Vector2 pos, int size, int depth,
               Color color = Color(1.0f), FontStyle style = FontStyle::Regular) {
  GameObject* g = Child(w, "Label", parent, pos);
  auto* l = g->AddComponent<UILabel>();
  l->fontSize = size;
  l->fontStyle = style;
  l->color = color;
  l->depth = depth;
  l->SetText(text);
  return l;
}

}  // namespace

void BuildUIGallery(World& world, const SceneData&) {
  UIPictures::Install();
  GameObject* rootObj = world.CreateGameObject("UI Root");
  rootObj->AddComponent<UIRoot>();
  Transform* root = rootObj->transform();
  // The height in UI units follows the screen's shape: 540 x 960 pixels give 1080 * 960 / 540 =
  // 1920. The max keeps a zero width from being divided by.
  const float H =
      1080.0f * static_cast<float>(world.screenHeight()) / static_cast<float>(std::max(1, world.screenWidth()));

  Sprite(world, root, "white", {0, 0}, {1080, H}, 0, UISpriteType::Simple, Color(0.16f, 0.20f, 0.30f, 1));
  auto* title = Label(world, root, "UI atlas", {0, H / 2 - 40}, 44, 5, Color(1), FontStyle::Bold);
  title->effect = UILabelEffect::Outline;
  title->effectDistance = {3, 3};

  // Every picture, fitted into a cell, with its name.
  const auto& sprites = UIAtlas::Shared().sprites();
  const int cols = 10;
  const float cw = 1080.0f / cols, ch = 128.0f;
  const float top = H / 2 - 100;
  for (size_t i = 0; i < sprites.size(); ++i) {
    const UISpriteData& d = sprites[i];
    const int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
    // Cells fill row by row from the top left: index 13 is column 3, row 1, so x = -540 + 108 *
    // 3.5 = -162, and y is 128 below the first row.
    const Vector2 p(-540.0f + cw * (static_cast<float>(c) + 0.5f), top - ch * static_cast<float>(r));
    // Shrinks to at most 84 units a side, keeping the proportions, and does not enlarge: 168 x 84
    // gets 0.5 and becomes 84 x 42, while 40 x 40 keeps its size.
    const float fit = std::min({1.0f, 84.0f / static_cast<float>(d.width), 84.0f / static_cast<float>(d.height)});
    Sprite(world, root, d.name, p + Vector2(0, 14),
           {static_cast<float>(d.width) * fit, static_cast<float>(d.height) * fit}, 2,
           d.hasBorder() ? UISpriteType::Sliced : UISpriteType::Simple);
    Label(world, root, d.name, p - Vector2(0, 46), 18, 3, Color(0.9f, 0.92f, 1.0f, 1));
  }

  // Sample widgets along the bottom.
  const float y = -H / 2 + 150;
  auto* btn =
      Sprite(world, root, "button", {-400, y}, {220, 100}, 2, UISpriteType::Sliced, Color(0.35f, 0.80f, 0.40f, 1));
  UIButton::Get(btn->gameObject);
  auto* yes = Label(world, btn->transform, "Yes", {0, 4}, 44, 3, Color(1), FontStyle::Bold);
  yes->effect = UILabelEffect::Shadow;
  yes->effectColor = Color(0, 0, 0, 0.5f);
  yes->effectDistance = {0, 4};

  Sprite(world, root, "bar_bg", {-90, y + 30}, {300, 36}, 2, UISpriteType::Sliced);
  auto* fill =
      Sprite(world, root, "bar_fill", {-90, y + 30}, {300, 36}, 3, UISpriteType::Sliced, Color(1.0f, 0.75f, 0.2f, 1));
  GameObject* sl = Child(world, "Slider", root, {-90, y + 30});
  auto* slider = sl->AddComponent<UISlider>();
  slider->foregroundWidget = fill;
  slider->SetValue(0.6f);
  auto* radial =
      Sprite(world, root, "circle", {-90, y - 40}, {70, 70}, 2, UISpriteType::Filled, Color(0.4f, 0.8f, 1, 1));
  radial->fillDirection = UIFillDirection::Radial360;
  radial->fillAmount = 0.7f;

  Sprite(world, root, "toggle_on", {130, y + 30}, {128, 64}, 2);
  auto* big = Label(world, root, "$12.5 K", {130, y - 40}, 48, 3, Color(1.0f, 0.85f, 0.25f, 1), FontStyle::Bold);
  big->effect = UILabelEffect::Outline;
  big->effectColor = Color(0.25f, 0.12f, 0.0f, 1);
  big->effectDistance = {4, 4};

  // A soft-clipped panel with a list cut at its edges.
  GameObject* clipObj = Child(world, "Clip", root, {390, y});
  auto* panel = clipObj->AddComponent<UIPanel>();
  panel->depth = 1;
  panel->clipping = UIClipping::SoftClip;
  panel->baseClipRegion = {0, 0, 220, 150};
  panel->clipSoftness = {0, 24};
  for (int i = 0; i < 5; ++i) {
    // Row centres run from 120 down to -120, against a window reaching 75 either way. The middle
    // row fits whole, the second and fourth (34 to 86 and its mirror) cross the edges and show the
    // soft cut, and the first and last lie wholly outside.
    auto* row = Sprite(world, clipObj->transform(), "panel", {0, 120.0f - 60.0f * static_cast<float>(i)}, {200, 52}, 1,
                       UISpriteType::Sliced, Color(0.6f + 0.08f * static_cast<float>(i), 0.7f, 0.95f, 1));
    Label(world, row->transform, "Row " + std::to_string(i + 1), {0, 0}, 28, 2, Color(0.1f, 0.1f, 0.2f, 1));
  }
}
