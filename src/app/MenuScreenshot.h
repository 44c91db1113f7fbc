#pragma once
// Opens the main menu on a tab for a screenshot, as the player's tap on the menu object would.

#include <string>

class GameSession;

/// Once the play scene has started: opens the menu on "tower", "user" or "settings" and returns
/// true; false while the scene is not ready yet.
bool OpenMenuForScreenshot(GameSession& session, const std::string& tab);
