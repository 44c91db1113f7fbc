#pragma once
// Scene switching. Game code asks for a scene by name; the program's main loop takes the request
// after the frame and replaces the current world with the new scene. Only one request is kept: a
// later one replaces an earlier one that was not taken yet.

#include <string>
#include <string_view>

struct SceneLoader {
  /// Asks for the scene `name` to replace the current one after this frame.
  static void RequestLoad(std::string_view name);
  /// The same, under the name game code knows.
  static void LoadSceneAsync(std::string_view name) { RequestLoad(name); }
  /// Moves the pending request into `name`; false (and `name` untouched) when there is none.
  static bool TakeRequest(std::string& name);
  static bool HasRequest();
  /// Drops a pending request (tests).
  static void Clear();
};
