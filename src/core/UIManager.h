#pragma once
// The switch between the board, the menu and the two dialogs that can end the program (exit, and no
// network). The dialogs do not block the board's touches through the play state; they lie over it.

#include "core/Hook.h"
#include "engine/engine.h"

class UIManager final : public Component {
 public:
  static inline UIManager* _instance = nullptr;
  /// The advert banner, hidden while the menu is open and shown again when it closes.
  static inline Hook<> hideBanner;
  static inline Hook<> showBanner;

  /// The menu screen.
  GameObject* uiMenu = nullptr;
  /// The no-network dialog.
  GameObject* uiNoNetworkInGame = nullptr;
  /// The exit dialog.
  GameObject* uiExitGameUI = nullptr;

  void Awake() override;
  void OnDestroy() override;

  /// Hides the banner advert, blocks the board and shows the menu.
  void ShowMenuUI();
  /// Shows the banner advert, hides the menu and frees the board unless another modal screen is up.
  void CloseAllUI();
  /// Shows the exit dialog unless it is showing already.
  void ShowExitGameUI();
  /// Shows the no-network dialog unless it is showing already.
  void ShowNoNetworkInGameUI();
  /// Shows the no-network dialog when the network is unreachable. Registered as the named call
  /// "StartGameCheckNetwork", so the scene can schedule it.
  void StartGameCheckNetwork();
};
