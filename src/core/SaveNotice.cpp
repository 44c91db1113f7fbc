/*
 * Compares the store's state with what is on screen every frame and touches the notice object only
 * when the two differ.
 */
#include "core/SaveNotice.h"

#include "engine/savestore.h"

const char* SaveNotice::Problem() {
  const SaveStore& s = SaveStores::Current();
  if (s.ReadOnly()) return "readonly";
  if (s.Failing()) return "failing";
  return nullptr;
}

void SaveNotice::Start() {
  // Starts from the scene's own state, so a notice left active is hidden by Apply when saves work.
  shown_ = objNotice && objNotice->activeSelf();
  Apply();
}

void SaveNotice::Update() { Apply(); }

void SaveNotice::Apply() {
  const bool show = Problem() != nullptr;
  if (show == shown_ || !objNotice) return;
  shown_ = show;
  objNotice->SetActive(show);
  if (show && !SaveStores::Current().ReadOnly())
    Debug::LogWarning(
        "Save store: saves are failing (is the disk full?); progress is kept for this run and saved "
        "again at each save-all");
}
