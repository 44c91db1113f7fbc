/*
 * Mirrors the service's banner state onto the strip each frame.
 */
#include "ads/AdBanner.h"

#include "engine/ads.h"

void AdBanner::Update() {
  const bool up = Ads::Current().presentsBanner();
  if (objBanner && objBanner->activeSelf() != up) objBanner->SetActive(up);
}
