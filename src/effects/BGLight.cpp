/*
 * Switches the light between hard shadows and none; without a light both calls do nothing.
 */
#include "effects/BGLight.h"

#include "engine/render.h"

void BGLight::OpenShadow() {
  if (light) light->shadows = LightShadows::Hard;
}

void BGLight::CloseShadow() {
  if (light) light->shadows = LightShadows::None;
}
