#include "core/UITarget.h"

#include <algorithm>

#include "engine/ui.h"

namespace {

std::vector<UITarget*>& Live() {
  static std::vector<UITarget*> list;
  return list;
}

bool IsSelfOrBelow(const GameObject* hit, const GameObject* target) {
  for (const Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    if (t->gameObject == target) return true;
  return false;
}

/// The top-level screen (the outermost panel below the UI root) that holds `t`.
const Transform* ScreenOf(const Transform* t) {
  const Transform* screen = nullptr;
  for (; t && t->parent(); t = t->parent())
    if (t->gameObject->GetComponent<UIPanel>()) screen = t;
  return screen;
}

}  // namespace

void UITarget::Awake() { Live().push_back(this); }

void UITarget::OnDestroy() {
  auto& l = Live();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

UITarget* UITarget::Attach(GameObject* obj, std::string name) {
  auto* t = obj->AddComponent<UITarget>();
  t->targetName = std::move(name);
  return t;
}

UITarget* UITarget::Find(const std::string& name) {
  const auto& l = Live();
  for (auto it = l.rbegin(); it != l.rend(); ++it)
    if ((*it)->targetName == name) return *it;
  return nullptr;
}

std::vector<std::string> UITarget::Names() {
  std::vector<std::string> out;
  for (const UITarget* t : Live())
    if (std::find(out.begin(), out.end(), t->targetName) == out.end()) out.push_back(t->targetName);
  std::sort(out.begin(), out.end());
  return out;
}

std::string UITarget::Place::CoverName() const {
  if (!cover) return {};
  const Transform* holder = ScreenOf(cover->transform());
  if (!holder || holder->gameObject == cover) return cover->name;
  return holder->gameObject->name + "/" + cover->name;
}

UITarget::Place UITarget::Locate(const std::string& name) {
  Place p;
  UITarget* t = Find(name);
  if (!t || !t->gameObject->activeInHierarchy()) return p;
  UISystem* ui = UISystem::Current();
  if (!ui || ui->roots().empty()) return p;

  // The centre of what takes the touch: the collider's rectangle, else the widget's.
  UIRect local;
  if (auto* c = t->gameObject->GetComponent<UIBoxCollider>()) {
    local = c->localRect();
  } else if (auto* w = t->gameObject->GetComponent<UIWidget>()) {
    local = w->localRect();
  }
  const Vector4 centre = UISystem::LocalToUI(t->transform) *
                         Vector4((local.xMin + local.xMax) * 0.5f, (local.yMin + local.yMax) * 0.5f, 0.0f, 1.0f);
  p.ui = Vector2(centre.x, centre.y);
  if (auto* w = t->gameObject->GetComponent<UIWidget>(); w && w->finalAlpha() <= 0.01f) return p;

  for (const Transform* a = t->transform; a; a = a->parent()) {
    auto* panel = a->gameObject->GetComponent<UIPanel>();
    if (panel && !panel->IsVisible(p.ui)) {
      p.where = Where::Clipped;
      p.panel = panel;
      return p;
    }
  }
  p.screen = ui->roots().front()->UIToScreen(p.ui);
  GameObject* hit = ui->HitTestUI(p.ui);
  // A switched-off button (an advert button greyed for want of an advert) is shown but takes no
  // touch: what lies under it in its own screen (the veil of its popup) is not a cover.
  const auto* own = t->gameObject->GetComponent<UIBoxCollider>();
  const bool switchedOff = own && !own->enabled();
  if (hit && switchedOff && ScreenOf(hit->transform()) == ScreenOf(t->transform)) hit = nullptr;
  if (hit && !IsSelfOrBelow(hit, t->gameObject)) {
    p.where = Where::Covered;
    p.cover = hit;
    return p;
  }
  p.where = Where::Visible;
  return p;
}
