#pragma once
// The in-play popups: the unlock notice, the box popup, the chance level-up offer, the boost offers and
// the coin popup. Where the scene has no popup object, the operations the board calls keep the game
// consistent without showing anything: the unlock bookkeeping runs, a box gives its tower at once and
// the chance level-up is declined.

#include <cstdint>

#include "board/HebingParent.h"
#include "core/PlayDatas.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "save/MyDataManager.h"

class ParticleSystem;

class PlayUI : public Component {
 public:
  static inline PlayUI* _instance = nullptr;
  void Awake() override { _instance = this; }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }
  void InitAll() {}

  /// Opens the chance level-up offer for the level index paid for.
  void SetChanceLevelUI(int32_t /*nTowerIndex*/) {
    if (HebingParent::_instance) HebingParent::_instance->ChanceLevelUpTowerADSFailed();
  }
  /// Shown while five-fold money runs (a screen effect; may be absent).
  ParticleSystem* psMoneyX5 = nullptr;
  /// The offer to lengthen five-fold money by an advert (absent until the popups are built).
  GameObject* objMoneyFiveX5Parent = nullptr;

  /// Opens the box popup. Without a popup in the scene the free choice is taken at once.
  void SetRandomBox();
  /// The box popup's free button: two random towers.
  void OnGetBox1();
  /// The reward of the box advert: four random towers.
  void GetRandomBox4();
  /// The reward of the coin popup's advert: twice the coins offered.
  void GetX2Coin() {}
  /// Five-fold money started / ended: the screen effect.
  void PlayMoneyX5EFX();
  void StopMoneyX5EFX();
  /// Opens the offer to lengthen five-fold money, only when a rewarded advert is ready.
  void ShowMoneyFiveX5UI();
  /// One random tower, the content of a small box.
  void Create1RndTower() {
    const int32_t u = PlayDatas::nUnlockMaxTowerIndex;
    const int32_t lo = Clamp(u - 12), hi = Clamp(u - 6);
    const int32_t level = lo == hi ? lo : Random::Range(lo, hi);
    if (HebingParent::_instance) HebingParent::_instance->CreateRandomTower(level);
  }
  /// Unlock notice for a merge that made a tower of shown level nNewTowerLevel (2..50).
  void CheckAndShowUnlockTower(int32_t nNewTowerLevel) {
    MyDataManager* d = MyDataManager::_instance;
    if (!d || nNewTowerLevel < 1 || nNewTowerLevel > 50) return;
    const auto& locks = d->lstBTowerLockState;
    const size_t newIndex = static_cast<size_t>(nNewTowerLevel - 1);
    if (newIndex < locks.size() && locks[newIndex]) return;
    int32_t last = -1;
    for (size_t i = 0; i < 50; ++i) {
      const bool open = i == newIndex || (i < locks.size() && locks[i]);
      if (!open) break;
      last = static_cast<int32_t>(i);
    }
    PlayDatas::nUnlockMaxTowerIndex = last;
    ResetSpecialEnemyChances();
  }

 private:
  /// Places `count` random towers with level indexes drawn from lo .. hi - 1 (lo when equal).
  static void PlaceRandomTowers(int32_t lo, int32_t hi, int count);
  /// The spawner's special-enemy chances follow the highest unlocked level.
  static void ResetSpecialEnemyChances();
  static int32_t Clamp(int32_t v) { return v < 0 ? 0 : (v > 49 ? 49 : v); }
};
