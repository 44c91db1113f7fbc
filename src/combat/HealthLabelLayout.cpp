#include "combat/HealthLabelLayout.h"

#include <algorithm>
#include <cmath>

#include "combat/Enemy.h"
#include "core/PlayDatas.h"
#include "engine/FontAtlas.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/text3d.h"

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

Vector2 HealthLabelLayout::BoxPx(std::string_view text, float emPx) {
  const FontAtlas& font = FontAtlas::Shared();
  return {font.LineWidth(text, emPx, FontStyle::Bold), font.Ascent(emPx) + font.Descent(emPx)};
}

void HealthLabelLayout::LateUpdate() {
  if (ParticleSimulator::visualSimulation()) Layout();
}

void HealthLabelLayout::Layout(const Camera* cam) {
  if (!cam) cam = Camera::main();
  PlayDatas* play = PlayDatas::_instance;
  shown_.clear();
  rects_.clear();
  hidden_ = 0;
  if (!cam || !play) return;

  entries_.clear();
  for (const auto& lane : play->lstTranLine)
    for (GameObject* g : lane) {
      if (!g || !g->activeInHierarchy()) continue;
      const Enemy* e = g->GetComponent<Enemy>();
      if (e && e->txtHealt)
        entries_.push_back({e->txtHealt, g->transform()->position().z, g->transform()->position().x});
    }
  // Front enemies (smallest z, nearest the end of the lane) choose first; a wave walks abreast, so
  // equal z goes left to right and neighbours alternate between the heights.
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.z != b.z ? a.z < b.z : a.x < b.x; });

  const int w = cam->pixelWidth(), h = cam->pixelHeight();
  const float emPx = EmPx(w);
  const float gapPx = fGap * static_cast<float>(w) / fCanvasWidth;
  const float topPx = static_cast<float>(h) - fTopReserved * static_cast<float>(w) / fCanvasWidth;
  const float tanHalf = std::tan(cam->fieldOfView * 0.5f * kDegToRad);
  for (const Entry& en : entries_) {
    TextMesh* t = en.label;
    const Vector3 s = cam->WorldToScreenPoint(t->transform->position());
    bool placed = false;
    if (s.z > cam->nearClipPlane) {
      // World units of one pixel at the label's depth; the object's own scale is undone.
      const float worldPerPx = 2.0f * s.z * tanHalf / static_cast<float>(h);
      const float scale = std::max(1e-4f, t->transform->lossyScale().y);
      t->characterSize = emPx * worldPerPx / scale;
      // One line: a figure and its unit ("26.9 K") read as one number only when they stay together.
      t->spaceBreaksLine = false;
      t->outlineWidth = fOutline;
      t->outlineColor = colOutline;
      t->anchor = TextAnchor::LowerCenter;
      t->alwaysOnTop = true;  // the label of an enemy behind a big one stays whole
      const Vector2 box = BoxPx(t->text, emPx);
      for (int row = 0; row < std::max(1, nRows) && !placed; ++row) {
        const float lift = static_cast<float>(row) * (box.y + gapPx);
        // Padded by half the gap on every side, so that two placed labels are a gap apart both ways.
        Rect r{s.x - box.x * 0.5f - gapPx * 0.5f, s.y + lift - gapPx * 0.5f, s.x + box.x * 0.5f + gapPx * 0.5f,
               s.y + lift + box.y + gapPx * 0.5f};
        bool free = r.y1 <= topPx;
        for (const Rect& o : rects_)
          if (free && o.Overlaps(r)) {
            free = false;
            break;
          }
        if (!free) continue;
        placed = true;
        t->offset = Vector2(0.0f, lift / emPx);
        rects_.push_back(r);
        shown_.push_back(t);
      }
    }
    t->SetEnabled(placed);
    if (!placed) ++hidden_;
  }
}
