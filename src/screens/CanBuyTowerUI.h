#pragma once
// The popup that lists tower levels the player cannot buy yet. It starts hidden; its text is set by
// ShowTowerLevels, which neither shows nor hides it.

#include <string>

#include "engine/engine.h"

class UILabel;

class CanBuyTowerUI final : public Component {
 public:
  static inline CanBuyTowerUI* _instance = nullptr;
  GameObject* btnBack = nullptr;
  UILabel* lblShowTowerLevels = nullptr;

  void Awake() override;
  void OnDestroy() override;
  void OnBack() {}
  void ShowTowerLevels(const std::string& strMatter);
};
