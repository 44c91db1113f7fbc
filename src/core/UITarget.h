#pragma once
// A stable name for a UI widget, so that scripts, tests and the bot can touch it ("ui:NAME"). The
// scene puts one on every button a player can press (menu/tab/tower, popup/box/free, ad/close ...).
// Names are unique among live targets; the newest registration of a name wins.

#include <string>
#include <vector>

#include "engine/engine.h"

class UIPanel;

class UITarget final : public Component {
 public:
  std::string targetName;

  /// Where a target can be touched now.
  enum class Where {
    Visible,  ///< on screen and uncovered: `screen` is its centre in pixels (origin bottom left)
    Hidden,   ///< no such name, or the object is not active in the hierarchy
    Clipped,  ///< active but outside its clipping panel (`panel`): scroll the panel first
    Covered,  ///< on screen, but another touchable widget lies over its centre (`cover`)
  };
  struct Place {
    Where where = Where::Hidden;
    Vector2 screen{0.0f};
    /// Centre in UI units of the canvas.
    Vector2 ui{0.0f};
    UIPanel* panel = nullptr;
    GameObject* cover = nullptr;
    /// What covers the target, for messages: the screen that holds the cover and the cover itself
    /// ("NotNetworkInGame/Dim"); empty unless Covered.
    std::string CoverName() const;
  };

  /// The live target of that name, or null.
  static UITarget* Find(const std::string& name);
  /// Where the named target is; `Hidden` when there is none.
  static Place Locate(const std::string& name);
  /// Names of every live target (for error messages and the bot).
  static std::vector<std::string> Names();
  /// Adds a target of that name to `obj` (returns it).
  static UITarget* Attach(GameObject* obj, std::string name);

  void Awake() override;
  void OnDestroy() override;
};
