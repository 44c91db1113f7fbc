#include "engine/ui.h"
// Pointer input on the UI: hover, press, click, drag and scroll through the UI system, and the
// UICamera queries the game asks of it.

#include <algorithm>
#include <cmath>

#include "engine/input.h"

// ---------------------------------------------------------------------------------------------------
// UICamera

bool UICamera::IsOverUI() { return hoveredObject() != nullptr; }

GameObject* UICamera::hoveredObject() {
  UISystem* s = UISystem::Current();
  World* w = World::Current();
  if (!s || !w) return nullptr;
  const auto* in = w->GetSystem<InputSystem>();
  return in ? s->HitTestScreen(in->position()) : nullptr;
}

GameObject* UICamera::HitTest(Vector2 screen) {
  UISystem* s = UISystem::Current();
  return s ? s->HitTestScreen(screen) : nullptr;
}

bool UICamera::pressStartedOverUI() {
  UISystem* s = UISystem::Current();
  return s && s->pressStartedOverUI();
}

// ---------------------------------------------------------------------------------------------------
// UISystem: pointer events

void UISystem::SetHovered(GameObject* obj) {
  if (obj == hovered_) return;
  GameObject* old = hovered_;
  hovered_ = obj;
  if (old) Send(old, UIEvent::Hover, false, {});
  if (obj) Send(obj, UIEvent::Hover, true, {});
}

void UISystem::Send(GameObject* obj, UIEvent what, bool flag, Vector2 pos) {
  const auto& comps = obj->components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (!c->enabled()) continue;
    auto* r = GameObject::As<UIEventReceiver>(c);
    if (!r) continue;
    switch (what) {
      case UIEvent::Press: r->OnUIPress(flag); break;
      case UIEvent::Click: r->OnUIClick(); break;
      case UIEvent::Hover: r->OnUIHover(flag); break;
      case UIEvent::Drag: r->OnUIDrag(pos); break;
    }
  }
}

void UISystem::OnPlatformEvents(float realDt) {
  World* world = World::Current();
  InputSystem* in = world ? world->GetSystem<InputSystem>() : nullptr;
  if (!in || roots_.empty()) {
    pressed_ = hovered_ = nullptr;
    pressStartedOverUI_ = false;
    coastPanel_ = nullptr;
    return;
  }
  const Vector2 ui = ScreenToUI(in->position());
  if (in->down()) coastPanel_ = nullptr;
  if (coastPanel_) {
    // Coasting after a scroll: the speed decays by the panel's momentum per 1/60 s; it ends when
    // slow, when the contents hit their end, or when the panel goes away.
    const Vector3 before = coastPanel_->transform->localPosition();
    if (coastPanel_->isActiveAndEnabled()) coastPanel_->Scroll(scrollVelocity_ * realDt);
    scrollVelocity_ *= std::pow(std::clamp(coastPanel_->momentum, 0.0f, 0.999f), realDt * 60.0f);
    if (!coastPanel_->isActiveAndEnabled() || coastPanel_->transform->localPosition() == before ||
        glm::length(scrollVelocity_) < 20.0f)
      coastPanel_ = nullptr;
  }
  if (in->down()) {
    GameObject* hit = HitTestUI(ui);
    pressed_ = hit;
    pressStartedOverUI_ = hit != nullptr;
    pressUI_ = lastUI_ = ui;
    scrolling_ = false;
    // The scroll panel that would take a drag: the one around the pressed object, else the topmost
    // scrolling panel whose window holds the point.
    scrollPanel_ = nullptr;
    if (hit) {
      for (UIPanel* p = UIPanel::Find(hit->transform()); p; p = UIPanel::Find(p->transform->parent()))
        if (p->scroll != UIScrollMovement::None && p->isActiveAndEnabled()) {
          scrollPanel_ = p;
          break;
        }
    }
    SetHovered(hit);
    if (hit) Send(hit, UIEvent::Press, true, ui);
  } else if (in->held()) {
    // A finger that rests before it lifts throws nothing.
    if (ui == lastUI_ && scrolling_) scrollVelocity_ *= 0.5f;
    if (ui != lastUI_) {
      if (scrollPanel_ && !scrolling_ && glm::length(ui - pressUI_) > scrollPanel_->dragThreshold) {
        scrolling_ = true;
        scrollVelocity_ = Vector2(0.0f);
        if (pressed_) Send(pressed_, UIEvent::Press, false, ui);
        lastUI_ = pressUI_;
      }
      if (scrolling_ && scrollPanel_) {
        const Matrix4x4 inv = glm::inverse(LocalToUI(scrollPanel_->transform->parent()));
        const Vector4 a = inv * Vector4(lastUI_, 0, 1), b = inv * Vector4(ui, 0, 1);
        const Vector2 delta(b.x - a.x, b.y - a.y);
        scrollPanel_->Scroll(delta);
        // A smoothed speed, so that the release carries on at the finger's recent pace.
        if (realDt > 0.0f) scrollVelocity_ = scrollVelocity_ * 0.4f + (delta / realDt) * 0.6f;
      } else if (pressed_ && pressed_->activeInHierarchy()) {
        Send(pressed_, UIEvent::Drag, true, ui);
      }
      lastUI_ = ui;
    }
  } else if (in->up()) {
    GameObject* was = pressed_;
    pressed_ = nullptr;
    const bool scrolled = scrolling_;
    if (scrolled && scrollPanel_ && scrollPanel_->momentum > 0.0f) coastPanel_ = scrollPanel_;
    scrolling_ = false;
    scrollPanel_ = nullptr;
    if (was && was->activeInHierarchy()) {
      if (!scrolled) Send(was, UIEvent::Press, false, ui);
      if (!scrolled && HitTestUI(ui) == was) Send(was, UIEvent::Click, true, ui);
    }
    // pressStartedOverUI stays set through the release frame, so the board ignores that release too.
    SetHovered(HitTestUI(ui));
  } else {
    pressStartedOverUI_ = false;
    // Pointer moving without a press (a mouse): hover follows it.
    if (ui != lastUI_) {
      lastUI_ = ui;
      SetHovered(HitTestUI(ui));
    }
  }
}
