#pragma once
// The play scene with the main menu, driven through touches: opens the menu by its board object and
// taps menu widgets by their script names, scrolling the tower list with real drags when a widget is
// clipped. The save store starts with the tutorial done and whatever a test puts in it first.

#include <memory>
#include <string>

#include "platform/headless/MemorySaveStore.h"
#include "support/PlayWorld.h"

class MenuUI;

namespace testsupport {

class MenuWorld {
 public:
  MenuWorld() { store.SaveBool("Guide", true); }
  /// Builds (or, after Restart, rebuilds) the play scene on the store.
  void Start();
  /// Quits (the save-all runs) and builds a new world on the same store.
  void Restart();
  /// Ends the game without any notification, as a killed process would, and builds a new world on
  /// what the store holds.
  void Kill();

  /// Levels 1 .. h + 1 unlocked.
  void Unlock(int h);
  void Coins(int64_t coins) { store.SaveLong("Coin", coins); }
  /// Every merge slot holds a level-1 tower.
  void FillBoard();

  PlayWorld& play() { return *play_; }
  MenuUI& menu() const;
  void Open() { play_->Tap("menu"); }
  /// Taps the UI widget of that script name; false (with a test failure) when it cannot be reached.
  bool Tap(const std::string& name);
  /// The back key.
  void Back();

  int64_t StoredCoins() const { return store.LoadLong("Coin"); }

  MemorySaveStore store;

 private:
  std::unique_ptr<PlayWorld> play_;
};

}  // namespace testsupport
