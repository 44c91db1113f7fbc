/*
 * Drives the spinner with a repeating named call, which Awake registers before Start schedules it.
 */
#include "core/LoadRotate.h"

void LoadRotate::Awake() {
  _instance = this;
  RegisterCall("RotateLoading", [this] { RotateLoading(); });
}

void LoadRotate::Start() { InvokeRepeating("RotateLoading", 0.0f, fTime); }

void LoadRotate::OnDisable() { CancelInvoke("RotateLoading"); }

void LoadRotate::OnDestroy() {
  CancelInvoke("RotateLoading");
  if (_instance == this) _instance = nullptr;
}

void LoadRotate::ReRotateLoading() {
  // Cancels first, so that calling this while the spinner already turns does not leave two
  // schedules running.
  CancelInvoke("RotateLoading");
  InvokeRepeating("RotateLoading", 0.0f, fTime);
}

void LoadRotate::RotateLoading() { transform->Rotate(Vector3(0.0f, 0.0f, fAngle), Space::Self); }
