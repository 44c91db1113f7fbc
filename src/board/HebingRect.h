#pragma once
// The slot component of every place a tower can stand on: the ten merge slots (tag "Hebing", box hit
// volume) and the five firing bases (tag "Dizuo", sphere hit volume). It records what stands on the
// place and owns the place's effects: the empty and occupied glows of a base, the arrival burst, the
// boost looks and the two-stage merge animation. Every effect is optional; a missing one is skipped.

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "engine/particles.h"

class Collider;

class HebingRect final : public Component {
 public:
  /// The place of each object of a list (the slots, the bases): the component is looked up again
  /// only when the object listed at that index changed, since the board reads places many times a
  /// frame.
  class Lookup {
   public:
    /// The place of listed[i]; null when i is out of range or nothing is listed there.
    HebingRect* At(const std::vector<GameObject*>& listed, int i) {
      if (i < 0 || i >= static_cast<int>(listed.size()) || !listed[static_cast<size_t>(i)]) return nullptr;
      const size_t k = static_cast<size_t>(i);
      if (seen_.size() == listed.size() && seen_[k] == listed[k]) return places_[k];
      return LookUp(listed, k);
    }

   private:
    /// Looks listed[k] up afresh (the list changed there, or in length).
    HebingRect* LookUp(const std::vector<GameObject*>& listed, size_t k);
    std::vector<GameObject*> seen_;
    std::vector<HebingRect*> places_;
  };

  /// Level index of the tower on the place plus one (1..50); 0 when free or holding a box.
  int32_t nTowerLevel = 0;
  /// The tower or box on the place; null when free.
  GameObject* tranInTower = nullptr;
  ParticleSystem* psDizuoNone = nullptr;
  ParticleSystem* psDizuoOpen = nullptr;
  ParticleSystem* psBuyTower = nullptr;
  ParticleSystem* psLevelUpTower = nullptr;
  ParticleSystem* psDoubleSpeed = nullptr;
  /// Main settings of psDizuoOpen, whose start colour shows double power.
  ParticleSystem::MainModule* psMain = nullptr;
  /// The two tower copies that clash during a merge.
  GameObject* tran1 = nullptr;
  GameObject* tran2 = nullptr;
  Vector3 vecCCCPos{0.0f};

  /// Base glow colours: double power on, and the normal blue (0, 158, 255, 185 in bytes).
  static constexpr Color kDoublePowerColor{1.0f, 0.0f, 0.0f, 1.0f};
  static constexpr Color kNormalColor{0.0f, 0.6196079f, 1.0f, 0.7254902f};

  void Awake() override;
  void OnDestroy() override;

  void PlayDizuoNone();
  void PlayDizuoOpen();
  void PlayDoubleSpeedEfx();
  void StopDoubleSpeedEfx();
  void PlayDoubleEfx();
  void StopDoubleEfx();
  void PlayBuyTowerEFX();
  /// Merge animation on a merge slot; nTowerLevel is the level index of the merged tower.
  void PlayLevelUpHebingTowerEFX(int32_t nTowerLevel);
  /// Merge animation on a firing base; the merged tower starts shooting when it ends.
  void PlayLevelUpDizuoTowerEFX(int32_t nTowerLevel);
  void LevelUpHebingEFX();
  void LevelUpDizuoEFX();
  void LeveupHebingFinished();
  void LeveupDizuoFinished();

  /// The place's hit volume (box on slots, sphere on bases); null when it has none.
  Collider* hitVolume() const;
  /// True while a merge animation runs on the place.
  bool merging() const { return merging_; }
  /// Places of every world whose merge animation runs now: 0 means no place is merging.
  static int mergingPlaces() { return mergingPlaces_; }
  /// The place's index in the save lists: its object name as a decimal number (-1 if not a number).
  int SaveIndex() const;

 private:
  void BeginMerge(int32_t nTowerLevel, float scale, bool onBase);
  void SecondStage(float scale, bool onBase);
  void Finish(bool onBase);
  void SetMerging(bool on);
  static inline int mergingPlaces_ = 0;
  bool merging_ = false;
};
