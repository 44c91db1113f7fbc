/*
 * Places a caption over a world point once, then moves it by elapsed time. Show picks the text,
 * decides on the one-time explanation, and fixes the lifetime and the clamped start point; Update
 * derives height and opacity from age_ and hides the object at the end. A new Show during an old
 * one takes over.
 */
#include "boosts/HazardCaption.h"

#include <algorithm>

#include "engine/render.h"
#include "save/MyDataManager.h"

void HazardCaption::Awake() { _instance = this; }

void HazardCaption::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

const std::string& HazardCaption::CaptionFor(RandomDel::DelType type, bool box) const {
  using T = RandomDel::DelType;
  switch (type) {
    case T::DelDizuoTower: return strTowerLost;
    case T::DelHebingTower: return box ? strBoxLost : strTowerLost;
    case T::DelMoney: return strMoneyLost;
    case T::DelDoublePowerPrg: return strPowerLost;
    case T::DelDoubleSpeedPrg: return strSpeedLost;
  }
  return strMoneyLost;
}

void HazardCaption::Show(RandomDel::DelType type, bool box, const Vector3& where) {
  if (!objRoot || !lblCaption) return;
  lblCaption->SetText(CaptionFor(type, box));
  MyDataManager* data = MyDataManager::_instance;
  const bool explain = lblExplain && data && !data->bHazardSeen;
  if (lblExplain) lblExplain->gameObject->SetActive(explain);
  if (explain) data->SaveHazardSeen();
  life_ = explain ? std::max(fShowTime, fExplainTime) : fShowTime;
  age_ = 0.0f;

  // Over the target on the screen, whole and clear of the top strip, whatever the target.
  const UIRoot* root = UIRoot::Find(objRoot);
  Vector2 p(0.0f);
  if (const Camera* cam = Camera::main(); cam && root) {
    const Vector3 s = cam->WorldToScreenPoint(where);
    // A target behind the camera has no usable screen point, so p stays at the canvas centre.
    if (s.z > 0.0f) p = root->ScreenToUI(Vector2(s.x, s.y));
  }
  p.y += fAbove;
  if (root && sprPlate) {
    const Vector2 canvas = root->virtualSize();
    float halfW = sprPlate->width * 0.5f, top = sprPlate->height * 0.5f, bottom = top;
    if (explain) {
      halfW = std::max(halfW, lblExplain->width * 0.5f);
      bottom += lblExplain->height;
    }
    const float xMax = canvas.x * 0.5f - fEdge - halfW;
    // A caption too wide for the canvas makes xMax negative; the limit of 0 then centres it.
    p.x = std::clamp(p.x, -std::max(xMax, 0.0f), std::max(xMax, 0.0f));
    // fRise is taken off too, so the caption still clears the top strip at the end of its rise.
    const float yMax = canvas.y * 0.5f - fTopReserved - top - fRise;
    const float yMin = -canvas.y * 0.5f + fEdge + bottom;
    // If the height is too small for both limits, the top one wins and the clamp bounds stay in
    // order.
    p.y = std::clamp(p.y, std::min(yMin, yMax), yMax);
  }
  start_ = p;
  objRoot->transform()->SetLocalPosition(Vector3(p.x, p.y, 0.0f));
  if (auto* panel = objRoot->GetComponent<UIPanel>()) panel->SetAlpha(1.0f);
  objRoot->SetActive(true);
}

void HazardCaption::Update() {
  if (!showing()) return;
  age_ += Time::deltaTime();
  if (age_ >= life_) {
    objRoot->SetActive(false);
    return;
  }
  // The rise ends at fShowTime; with the longer explanation the caption then rests in place until
  // life_ runs out.
  const float k = std::min(age_ / std::max(fShowTime, 1e-3f), 1.0f);
  objRoot->transform()->SetLocalPosition(Vector3(start_.x, start_.y + fRise * k, 0.0f));
  const float left = life_ - age_;
  if (auto* panel = objRoot->GetComponent<UIPanel>()) panel->SetAlpha(left < fFade ? left / fFade : 1.0f);
}
