#include "core/CheckScreen.h"

#include "engine/render.h"

Vector3 CheckScreen::CameraPositionFor(int w, int h) {
  // In single precision, as the threshold is: 2052 / 1080 must count as 1.9.
  const float r = static_cast<float>(h) / static_cast<float>(w > 0 ? w : 1);
  return r >= kTallRatio ? kTallPosition : kNormalPosition;
}

void CheckScreen::Start() {
  Camera* cam = Camera::main();
  if (!cam) return;
  cam->transform->SetPosition(CameraPositionFor(Application::ScreenWidth(), Application::ScreenHeight()));
}
