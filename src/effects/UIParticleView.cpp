/*
 * Turns each particle of the system into one atlas quad, all with the same picture, tinted by the
 * widget's final colour.
 */
#include "effects/UIParticleView.h"

#include "engine/UIAtlas.h"
#include "engine/particles.h"

void UIParticleView::Fill(UIDrawList& out, const Color& finalColor) {
  ParticleSystem* ps = system ? system : gameObject->GetComponent<ParticleSystem>();
  if (!ps || ps->particleCount() == 0) return;
  const UIAtlas& atlas = UIAtlas::Shared();
  const std::string* name = ps->textureSheetAnimation.enabled ? ps->textureSheetAnimation.sprite() : nullptr;
  const UISpriteData* d = atlas.GetSprite(name ? *name : "glow");
  // A sheet picture missing from the atlas falls back to the glow; if that is missing too, nothing
  // is drawn.
  if (!d) d = atlas.GetSprite("glow");
  if (!d) return;
  const float iw = 1.0f / static_cast<float>(atlas.width()), ih = 1.0f / static_cast<float>(atlas.height());
  // uv0 belongs to the corner at - half and so takes the sprite's y + height, while uv1 takes y: a
  // sprite at y 10, 20 high, runs from 30 to 10, scaled by ih.
  const Vector2 uv0(static_cast<float>(d->x) * iw, static_cast<float>(d->y + d->height) * ih);
  const Vector2 uv1(static_cast<float>(d->x + d->width) * iw, static_cast<float>(d->y) * ih);
  for (const Particle& p : ps->particles()) {
    const Vector2 half(p.size.x * 0.5f, p.size.y * 0.5f);
    const Vector2 at(p.position.x, p.position.y);
    const Color c(p.color.r * finalColor.r, p.color.g * finalColor.g, p.color.b * finalColor.b,
                  p.color.a * finalColor.a);
    out.AddQuad(at - half, at + half, uv0, uv1, c, UIQuadKind::Atlas);
  }
}
