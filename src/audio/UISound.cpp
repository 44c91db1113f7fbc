/*
 * Ties a button's click to a one-shot clip; the handle kept by Start lets OnDestroy take the
 * listener, which captures this object, off the button again.
 */
#include "audio/UISound.h"

#include "audio/MyAudioManager.h"
#include "core/PoolNames.h"
#include "engine/ui.h"

void UISound::Start() {
  if (auto* btn = gameObject->GetComponent<UIButton>())
    clickHandle_ = btn->AddOnClick([this](GameObject*) { OnClick(); });
}

void UISound::OnDestroy() {
  if (clickHandle_ >= 0)
    if (auto* btn = gameObject->GetComponent<UIButton>()) btn->RemoveOnClick(clickHandle_);
  clickHandle_ = -1;
}

void UISound::OnClick() {
  if (!MyAudioManager::IsVolumeOn()) return;
  MyAudioManager::PlayOneShot(PoolNames::AudioNoLoop, audioC, 1.0f);
}
