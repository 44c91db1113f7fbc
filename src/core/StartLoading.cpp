/*
 * Starts the cover's fade on creation and registers the call that deactivates it.
 */
#include "core/StartLoading.h"

#include "engine/ui.h"

void StartLoading::Awake() {
  RegisterCall("DisableThisObj", [this] { DisableThisObj(); });
  if (twAlpha) twAlpha->PlayForward();
}

void StartLoading::DisableThisObj() { gameObject->SetActive(false); }
