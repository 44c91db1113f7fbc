#pragma once
// Keeps the save notice up while progress cannot be saved: the store is read-only, or its saves are
// failing (a disk that filled during play). It lives on an object of its own, always active, and shows
// or hides the notice's object; the store retries its saves with every save-all, and the notice goes
// once one of them has succeeded.

#include "engine/engine.h"

class SaveNotice final : public Component {
 public:
  /// The notice's screen object (shown and hidden here).
  GameObject* objNotice = nullptr;

  void Start() override;
  void Update() override;

  /// "readonly", "failing", or null when saves reach the device.
  static const char* Problem();

 private:
  void Apply();
  bool shown_ = false;
};
