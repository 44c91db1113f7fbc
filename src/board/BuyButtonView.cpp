#include "board/BuyButtonView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/BuyTowerPosTowerManager.h"
#include "core/PlayDatas.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "save/MyDataManager.h"

namespace {

/// Where the ray through a screen pixel meets the horizontal plane at height `y`; false when it
/// runs parallel to it or meets it behind the camera.
bool OnPlane(const Camera& cam, float sx, float sy, float y, Vector3& out) {
  const Ray r = cam.ScreenPointToRay(Vector3(sx, sy, 0.0f));
  if (std::fabs(r.direction.y) < 1e-5f) return false;
  const float t = (y - r.origin.y) / r.direction.y;
  if (t <= 0.0f) return false;
  out = r.origin + r.direction * t;
  return true;
}

bool SameRect(const UIRect& a, const UIRect& b) {
  return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax;
}

}  // namespace

void BuyButtonView::Awake() { _instance = this; }

void BuyButtonView::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void BuyButtonView::LateUpdate() {
  Refresh();
  Fit();
}

std::string BuyButtonView::Caption(int64_t price) const {
  std::string out = strWord;
  out += ' ';
  out += PlayDatas::MoneyText(price);
  return out;
}

void BuyButtonView::Refresh() {
  int32_t level = PlayDatas::nChooseTowerIndex;
  if (level < 0 || level >= PlayDatas::kTowerLevels) level = 0;
  const MyDataManager* data = MyDataManager::_instance;
  // Nothing to show before the store has loaded the prices (the scene's first frame).
  if (!data || static_cast<size_t>(level) >= data->lstLBuyTowerMoney.size()) return;
  const int64_t price = data->GetLstBuyTowerMoney(level);
  if (level != shownLevel_) {
    shownLevel_ = level;
    if (sprIcon) sprIcon->SetSpriteName(std::to_string(level + 1));
  }
  if (price != shownPrice_) {
    shownPrice_ = price;
    if (lblCaption) lblCaption->SetText(Caption(price));
  }
  const bool ready = Affordable(PlayDatas::lAllMoney, price);
  if (lookSet_ && ready == ready_) return;
  lookSet_ = true;
  ready_ = ready;
  if (sprFace) sprFace->color = ready ? colReady : colShort;
  if (lblCaption) lblCaption->color = ready ? colCaptionReady : colCaptionShort;
  // A dimmed icon says "not yet" without hiding which level the button buys.
  if (sprIcon) sprIcon->color = ready ? Color(1.0f) : Color(0.8f, 0.8f, 0.8f, 0.7f);
}

UIRect BuyButtonView::StandUIRect() const {
  if (!sprFace) return {};
  const UIRect f = sprFace->uiRect();
  const float cy = (f.yMin + f.yMax) * 0.5f, half = fStandSize * 0.5f;
  return {f.xMin - fStandGap - fStandSize, cy - half, f.xMin - fStandGap, cy + half};
}

namespace {
UIRect ToScreen(const UIRoot* root, const UIRect& r) {
  if (!root) return {};
  const Vector2 a = root->UIToScreen({r.xMin, r.yMin}), b = root->UIToScreen({r.xMax, r.yMax});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}
}  // namespace

UIRect BuyButtonView::ScreenRect() const {
  if (!sprFace) return {};
  const UIRect f = sprFace->uiRect(), s = StandUIRect();
  const UIRect all{std::min(f.xMin, s.xMin), std::min(f.yMin, s.yMin), std::max(f.xMax, s.xMax),
                   std::max(f.yMax, s.yMax)};
  return ToScreen(UIRoot::Find(gameObject), all);
}

UIRect BuyButtonView::StandScreenRect() const { return ToScreen(UIRoot::Find(gameObject), StandUIRect()); }

void BuyButtonView::Fit(const Camera* cam) {
  if (!cam) cam = Camera::main();
  if (!cam || !objHit || !sprFace) return;
  const World* world = gameObject->world();
  FitInputs in;
  in.cam = cam;
  in.faceVersion = sprFace->transform->version();
  in.camVersion = cam->transform->version();
  in.width = sprFace->width;
  in.height = sprFace->height;
  in.pivot = sprFace->pivot;
  in.standSize = fStandSize;
  in.standGap = fStandGap;
  in.hitHeight = fHitHeight;
  in.screenW = world ? world->screenWidth() : 0;
  in.screenH = world ? world->screenHeight() : 0;
  in.camW = cam->pixelWidth();
  in.camH = cam->pixelHeight();
  in.fov = cam->fieldOfView;
  in.nearClip = cam->nearClipPlane;
  in.aspect = cam->aspect();
  in.shift = cam->lensShift;
  if (fitInputsKnown_ && in == fitInputs_) return;
  fitInputs_ = in;
  fitInputsKnown_ = true;
  const UIRect all = ScreenRect();
  const Vector3 camPos = cam->transform->position();
  if (SameRect(all, fittedFor_) && camPos == fittedCam_ && cam->fieldOfView == fittedFov_ &&
      cam->lensShift == fittedShift_)
    return;
  // The ground area under the button, from its corners on the ground and at the volume's top, so
  // that every ray through the button meets the volume (through its top or its front face).
  float x0 = std::numeric_limits<float>::max(), z0 = x0, x1 = -x0, z1 = -x0;
  bool any = false;
  for (int i = 0; i < 8; ++i) {
    Vector3 p;
    const float sx = (i & 1) ? all.xMax : all.xMin, sy = (i & 2) ? all.yMax : all.yMin;
    if (!OnPlane(*cam, sx, sy, (i & 4) ? fHitHeight : 0.0f, p)) continue;
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
    any = true;
  }
  if (!any) return;
  fittedFor_ = all;
  fittedCam_ = camPos;
  fittedFov_ = cam->fieldOfView;
  fittedShift_ = cam->lensShift;
  objHit->transform()->SetPosition(Vector3((x0 + x1) * 0.5f, 0.0f, (z0 + z1) * 0.5f));
  if (auto* box = objHit->GetComponent<BoxCollider>()) {
    box->size = Vector3(x1 - x0, fHitHeight, z1 - z0);
    box->center = Vector3(0.0f, fHitHeight * 0.5f, 0.0f);
  }
  // The plinth stands in its square, the display tower on it.
  const UIRect s = StandScreenRect();
  Vector3 ground;
  if (tranStand && OnPlane(*cam, (s.xMin + s.xMax) * 0.5f, (s.yMin + s.yMax) * 0.5f, 0.0f, ground)) {
    tranStand->SetPosition(ground);
    if (BuyTowerPosTowerManager* m = BuyTowerPosTowerManager::_instance; m && m->tranT)
      m->tranT->transform()->SetPosition(m->transform->position());
  }
  // A touch in the very next frame must meet the volume where it now is, step or no step between.
  Physics::SyncTransforms();
}
