#pragma once
// A headless world with a UI root and scripted touches, for the UI toolkit's tests. Positions are
// given in UI units (origin at the screen centre) and turned into screen pixels as a finger makes them.

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace uitest {

constexpr float kDt = 1.0f / 64.0f;  // exact in binary, so frame counts are exact

struct UIWorld {
  std::unique_ptr<World> world;
  ScriptedInput touches;
  UIRoot* root = nullptr;

  explicit UIWorld(int w = 1080, int h = 1920) {
    world = std::make_unique<World>();
    world->SetScreenSize(w, h);
    world->System<InputSystem>().SetBackend(&touches);
    GameObject* r = world->CreateGameObject("UI Root");
    root = r->AddComponent<UIRoot>();
  }
  ~UIWorld() { world.reset(); }

  Transform* rootT() { return root->transform; }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) world->Tick(kDt);
  }
  void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }
  /// Runs frames until every queued touch has been applied, then one more.
  void Settle() {
    while (!touches.idle()) world->Tick(kDt);
    world->Tick(kDt);
  }
  Vector2 Screen(Vector2 ui) const { return root->UIToScreen(ui); }
  void Tap(Vector2 ui) {
    touches.Tap(Screen(ui));
    Settle();
  }
  void Drag(Vector2 from, Vector2 to, int steps = 8) {
    touches.Drag(Screen(from), Screen(to), steps);
    Settle();
  }

  /// A sprite object under `parent` (the root when null), active, with the given rectangle.
  UISprite* Sprite(const std::string& name, Vector2 pos, Vector2 size, int depth = 0, Transform* parent = nullptr) {
    GameObject* g = world->CreateGameObject(name, parent ? parent : rootT());
    g->transform()->SetLocalPosition({pos.x, pos.y, 0.0f});
    auto* s = g->AddComponent<UISprite>();
    s->SetSpriteName("white");
    s->SetDimensions(size.x, size.y);
    s->depth = depth;
    return s;
  }
  /// A sprite with a button that counts its clicks into `clicks`.
  UIButton* Button(const std::string& name, Vector2 pos, Vector2 size, int* clicks, int depth = 0,
                   Transform* parent = nullptr) {
    UISprite* s = Sprite(name, pos, size, depth, parent);
    UIButton* b = UIButton::Get(s->gameObject);
    if (clicks) b->AddOnClick([clicks](GameObject*) { ++*clicks; });
    return b;
  }
};

}  // namespace uitest
