/*
 * Looks up the panel, the material and the shader property ids once in Start, then writes the clip
 * rectangle to the material there and in every Update.
 */
#include "effects/ClippedModel.h"

#include "engine/render.h"
#include "engine/ui.h"

void ClippedModel::Start() {
  _panel = UIPanel::Find(transform);
  auto* renderer = gameObject->GetComponent<MeshRenderer>();
  _material = renderer ? &renderer->material : nullptr;
  const float adj = UIRoot::GetPixelSizeAdjustment(gameObject);
  _virtualScreenWidth = adj * static_cast<float>(Application::ScreenWidth());
  _virtualScreenHeight = adj * static_cast<float>(Application::ScreenHeight());
  _panelSizeXProperty = Material::PropertyToID("_PanelSizeX");
  _panelSizeYProperty = Material::PropertyToID("_PanelSizeY");
  _panelOffsetAndSharpnessProperty = Material::PropertyToID("_PanelOffsetAndSharpness");
  Push();
}

void ClippedModel::Update() { Push(); }

void ClippedModel::Push() {
  if (!_panel || !_material || !_panel->hasClipping()) return;
  const float W = _virtualScreenWidth, H = _virtualScreenHeight;
  if (W <= 0.0f || H <= 0.0f) return;
  const Vector4 clip = _panel->finalClipRegion();  // centre x, centre y, width, height
  const Vector2 soft = _panel->clipSoftness;
  const float cx = clip.x, cy = clip.y, cw = clip.z, ch = clip.w;
  float kx = 1000.0f, ky = 1000.0f;  // a hard edge
  // Sharpness is the clip size over the soft border: width 400 with softness 20 gives 20. Zero
  // softness keeps 1000, which also avoids dividing by zero.
  if (soft.x > 0.0f) kx = cw / soft.x;
  if (soft.y > 0.0f) ky = ch / soft.y;
  _material->SetFloat(_panelSizeXProperty, cw / W);
  _material->SetFloat(_panelSizeYProperty, ch / H);
  // The first two values are the left and bottom edges, moved from a centred origin to the
  // screen's corner: W 800, cx 0 and cw 400 give (400 + 0 - 200) / 800 = 0.25.
  _material->SetVector(_panelOffsetAndSharpnessProperty,
                       Vector4((W / 2.0f + cx - cw / 2.0f) / W, fOffY + (cy + H / 2.0f - ch / 2.0f) / H, kx, ky));
}
