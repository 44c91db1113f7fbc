/*
 * Plays the menu through touches on a store that outlives each world, so that a test can restart
 * or kill the game and see what was kept. Start must come before anything that uses the world, and
 * stored values must be set before it to be there at start-up.
 */
#include "support/MenuWorld.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/UIScrollTo.h"
#include "core/UITarget.h"
#include "engine/ui.h"
#include "screens/MenuUI.h"

namespace testsupport {

void MenuWorld::Start() { play_ = std::make_unique<PlayWorld>(store); }

void MenuWorld::Restart() {
  play_->Quit();
  // The old world must go before the new one is made: its destructor clears the current save
  // store, which would otherwise take the store away from the new world.
  play_.reset();
  Start();
}

void MenuWorld::Kill() {
  play_.reset();
  Start();
}

void MenuWorld::Unlock(int h) {
  // h is an index from 0 to 49: h = 2 unlocks entries 0, 1 and 2.
  std::vector<bool> lock(50, false);
  for (int k = 0; k <= h; ++k) lock[static_cast<size_t>(k)] = true;
  store.SaveBoolList("TowerLockState", lock);
}

void MenuWorld::FillBoard() { store.SaveIntList("HebingTowerIndex", std::vector<int32_t>(10, 0)); }

MenuUI& MenuWorld::menu() const { return *MenuUI::_instance; }

bool MenuWorld::Tap(const std::string& name) {
  for (int drags = 0; drags < 40; ++drags) {
    const UITarget::Place p = UITarget::Locate(name);
    if (p.where == UITarget::Where::Visible) {
      play_->input().Tap(p.screen);
      play_->Settle();
      return true;
    }
    // A drag can help just a clipped widget; any other hidden state fails at once.
    if (p.where != UITarget::Where::Clipped || !QueueScrollTowards(play_->input(), p)) {
      ADD_FAILURE() << "ui:" << name << " cannot be touched (" << static_cast<int>(p.where) << ")";
      return false;
    }
    play_->Settle();
    // Waits for the list to stop coasting, so that the next Locate gives a position that holds
    // still.
    for (int guard = 0; guard < 600 && UISystem::Current()->coastingPanel(); ++guard) play_->Frames(1);
  }
  ADD_FAILURE() << "ui:" << name << " stays clipped";
  return false;
}

void MenuWorld::Back() {
  play_->input().Back();
  play_->Settle();
}

}  // namespace testsupport
