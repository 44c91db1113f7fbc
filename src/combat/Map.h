#pragma once
// The play field's money display: the player's money and the price of the next tower as 3D labels,
// the five-fold-money boost (while it runs every enemy killed drops five times its money), and the
// floating label of the money taken by the random-deletion hazard.

#include <cstdint>

#include "core/Hook.h"
#include "engine/engine.h"

class ParticleSystem;
class TextMesh;

class Map final : public Component {
 public:
  static inline Map* _instance = nullptr;
  /// The refusal cue of a purchase without enough money.
  static inline Hook<> playNoMoneyCue;
  /// The five-fold boost's screen effect as it starts and ends, and its offer of more time.
  static inline Hook<> playFiveMoneyScreenEFX;
  static inline Hook<> showFiveMoneyOffer;
  static inline Hook<> stopFiveMoneyScreenEFX;

  /// Plays on the play field while five-fold money runs.
  ParticleSystem* psFiveMoney = nullptr;
  /// Boost length after a five-fold-money enemy is killed, seconds.
  float fFiveMoneyTime = 15.0f;
  /// Boost length from the moment the player accepts the five-fold money offer, seconds.
  float fADSMoneyX5Time = 45.0f;
  /// Floating label of the money lost; hidden except while it floats.
  Transform* tranRandomDelChoose = nullptr;
  TextMesh* textMoney = nullptr;
  TextMesh* textBuyTowerMoney = nullptr;
  TextMesh* textRandomDelChoose = nullptr;
  Vector3 vecDelRandomStartPos{0.0f, 0.0f, -0.6f};

  void Awake() override;
  void OnDestroy() override;

  void InitAll();
  void ShowMoney();
  void ShowBuyTowerMoney();
  /// A purchase refused for lack of money: the buy button's cue (the refusal's sound is the input's).
  void PlayNoMoneyAudioEFX();
  void PlayFiveMoneyEFX();
  void ResetMoneyX5Time();
  void StopFiveMoney();
  /// Seconds of scaled time until five-fold money ends; 0 when it does not run.
  float fiveMoneyRemaining() const;
  Vector3 GetRandomDelMoneyPos() const;
  void RndChooseDelMoney();
  void DisableRandomDelChoose();

 private:
  float fiveMoneyEndsAt_ = 0.0f;
};
