#pragma once
// The real play scene with the waves held back (tests send what they need), the tutorial already
// done, and a stored board layout; plus touches on ui:NAME widgets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/EnemyCreater.h"
#include "core/UITarget.h"
#include "platform/headless/MemorySaveStore.h"
#include "support/PlayWorld.h"

namespace boosttest {

struct Layout {
  std::vector<int32_t> hebing = std::vector<int32_t>(10, -1);
  std::vector<int32_t> dizuo = std::vector<int32_t>(5, -1);
  int64_t money = 5000;
};

class BoostWorld {
 public:
  explicit BoostWorld(const Layout& l = {}, uint64_t seed = 1, MemorySaveStore* shared = nullptr)
      : store_(shared ? *shared : own_) {
    store_.SaveBool("Guide", true);
    store_.SaveIntList("HebingTowerIndex", l.hebing);
    store_.SaveIntList("DizuoTowerIndex", l.dizuo);
    store_.SaveLong("Money", l.money);
    play_ = std::make_unique<testsupport::PlayWorld>(store_, seed);
    if (EnemyCreater::_instance) EnemyCreater::_instance->CancelInvoke("CreateEnemy");
  }
  testsupport::PlayWorld& play() { return *play_; }
  World& world() { return play_->world(); }
  MemorySaveStore& store() { return store_; }

  /// Taps the centre of a shown widget; fails the test when it is not visible.
  void TapUI(const std::string& name) {
    const UITarget::Place p = UITarget::Locate(name);
    ASSERT_EQ(p.where, UITarget::Where::Visible) << name;
    play_->input().Tap(p.screen);
    play_->Settle();
  }
  bool Visible(const std::string& name) const { return UITarget::Locate(name).where == UITarget::Where::Visible; }

 private:
  MemorySaveStore own_;
  MemorySaveStore& store_;
  std::unique_ptr<testsupport::PlayWorld> play_;
};

}  // namespace boosttest
