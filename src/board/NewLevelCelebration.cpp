/*
 * Plays bursts, a fanfare and a banner at a given place when Celebrate is called. Celebrate resets
 * the banner's age, and Update then animates it each frame until fBannerLife is reached and hides
 * it. A new call during a running celebration starts it over.
 */
#include "board/NewLevelCelebration.h"

#include <algorithm>

#include "audio/MyAudioManager.h"
#include "core/PoolNames.h"
#include "engine/particles.h"
#include "engine/text3d.h"

void NewLevelCelebration::Awake() {
  _instance = this;
  if (txtBanner) txtBanner->gameObject->SetActive(false);
}

void NewLevelCelebration::OnDestroy() {
  if (_instance == this) _instance = nullptr;
}

void NewLevelCelebration::Celebrate(int nLevelIndex, Transform* place) {
  if (place) transform->SetPosition(place->position());
  for (ParticleSystem* ps : lstBursts) {
    // Stopping and clearing first removes particles left from an earlier celebration.
    ps->Stop(true);
    ps->Clear(true);
    ps->Play(true);
  }
  age_ = 0.0f;
  ++count_;
  lastLevel_ = nLevelIndex;
  if (txtBanner) {
    txtBanner->gameObject->SetActive(true);
    txtBanner->transform->SetLocalPosition(Vector3(0.0f, fBannerHeight, 0.0f));
  }
  if (MyAudioManager* a = MyAudioManager::_instance; a && audioFanfare)
    a->Spawn2DAudioNoloop(PoolNames::AudioNoLoop, audioFanfare);
  // Sets scale, height and alpha at once, so the banner does not show the faded state its last run
  // ended in.
  Update();
}

void NewLevelCelebration::Update() {
  if (!txtBanner || age_ >= fBannerLife) return;
  age_ += Time::deltaTime();
  const float k = std::min(1.0f, age_ / fBannerLife);
  if (k >= 1.0f) {
    txtBanner->gameObject->SetActive(false);
    return;
  }
  // Pops in bigger, settles, rises and fades in its last third.
  const float pop = k < 0.12f ? 1.0f + 0.6f * (1.0f - k / 0.12f) : 1.0f;
  // Shrinks from 1.6 to 1 over the first 12 percent: k = 0.06 gives 1.3.
  txtBanner->transform->SetLocalScale(Vector3(pop));
  txtBanner->transform->SetLocalPosition(Vector3(0.0f, fBannerHeight + fBannerRise * k, 0.0f));
  Color c = txtBanner->color;
  // At k = 0.83 the alpha is 1 - 0.17 / 0.34 = 0.5.
  c.a = k < 0.66f ? 1.0f : 1.0f - (k - 0.66f) / 0.34f;
  txtBanner->color = c;
}
