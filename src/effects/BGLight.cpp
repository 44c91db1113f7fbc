/*
 * Switches the light between hard shadows and none; without a light, nothing happens.
 */
#include "effects/BGLight.h"

#include "platform/render.h"

void BGLight::OpenShadow() {
  if (light) light->shadows = LightShadows::Hard;
}

void BGLight::CloseShadow() {
  if (light) light->shadows = LightShadows::None;
}
