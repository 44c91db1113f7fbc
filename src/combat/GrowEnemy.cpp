/*
 * Turns a share of lost health into body height, label position and flash size. ResetScale puts
 * the starting height back whenever the object is enabled or disabled; GrowUp and GrowDown then
 * move it towards 10 or 1. Both set the body's scale before calling ResetBehitEfx, which reads the
 * height back from the body.
 */
#include "combat/GrowEnemy.h"

#include <algorithm>

#include "engine/text3d.h"

void GrowEnemy::SetFlashSize(const MinMaxCurve& sizeY) {
  for (ParticleSystem::MainModule* m : psMain)
    if (m) m->startSizeY = sizeY;
}

void GrowEnemy::PlaceLabel(float height) {
  vecTxtPos = Vector3(0.0f, height * 0.5f + 0.1f, 0.0f);
  if (txtHealt) txtHealt->transform->SetLocalPosition(vecTxtPos);
}

void GrowEnemy::ResetScale() {
  // Handles are looked up on the first reset only; slots without a flash stay null and
  // SetFlashSize skips them.
  if (bIsNew) {
    for (size_t i = 0; i < psMain.size(); ++i)
      psMain[i] = (i < psBehitEFX.size() && psBehitEFX[i]) ? &psBehitEFX[i]->main : nullptr;
    psCurveDownOld = MinMaxCurve(23.0f);
    psCurveUpOld = MinMaxCurve(3.0f);
    psCurveNew = MinMaxCurve(3.0f);
    bIsNew = false;
  }
  vecGrowUp = Vector3(1.0f, 1.0f, 1.0f);
  vecGrowDown = Vector3(1.0f, 10.0f, 1.0f);
  float height;
  if (growType == GrowType::GrowDown) {
    if (tranBoxBody) tranBoxBody->SetLocalScale(Vector3(1.0f, 10.0f, 1.0f));
    SetFlashSize(psCurveDownOld);
    height = 10.0f;
  } else {
    if (tranBoxBody) tranBoxBody->SetLocalScale(vecGrowUp);
    SetFlashSize(psCurveUpOld);
    height = vecGrowUp.y;
  }
  PlaceLabel(height);
}

void GrowEnemy::GrowUp(float fScaleY) {
  if (!tranBoxBody || tranBoxBody->localScale().y >= kMaxHeight) return;
  // A share of 0.5 gives height 5.5, label height 2.85 and flash size 12.
  const float y = std::min(fScaleY * 9.0f + 1.0f, kMaxHeight);
  vecGrowUp.y = y;
  tranBoxBody->SetLocalScale(vecGrowUp);
  PlaceLabel(y);
  ResetBehitEfx();
}

void GrowEnemy::GrowDown(float fScaleY) {
  if (!tranBoxBody || tranBoxBody->localScale().y <= kMinHeight) return;
  // The share counts downwards here: 0.25 gives 0.75 * 9 + 1 = 7.75.
  const float y = std::max((1.0f - fScaleY) * 9.0f + 1.0f, kMinHeight);
  vecGrowDown.y = y;
  tranBoxBody->SetLocalScale(vecGrowDown);
  PlaceLabel(y);
  ResetBehitEfx();
}

void GrowEnemy::ResetBehitEfx() {
  const float y = tranBoxBody ? tranBoxBody->localScale().y : 1.0f;
  psCurveNew = MinMaxCurve((y - 1.0f) * 2.0f + 3.0f);
  SetFlashSize(psCurveNew);
}
