#pragma once
// The strip under the advert banner that shows the player's coins and money at a glance. The money
// follows the play state on every frame; the coins, which live in the save store, are read five
// times a second. Figures are redrawn only when a value changed, and not at all while nobody sees
// the frame (headless runs). PulseMoney gives the money figure a short swell, the answer to a money
// pick-up.

#include <cstdint>

#include "engine/engine.h"

class UILabel;

class TopBar final : public Component {
 public:
  static inline TopBar* _instance = nullptr;

  UILabel* lblCoin = nullptr;
  UILabel* lblMoney = nullptr;
  /// The group that swells on a pick-up (the money pill).
  Transform* tranMoneyPulse = nullptr;
  /// Peak scale and length of the swell, seconds.
  float fPulseScale = 1.12f;
  float fPulseTime = 0.18f;

  void Awake() override;
  void OnDestroy() override;
  void Start() override { Refresh(); }
  void Update() override;
  /// Reads both values now and redraws the figures that changed.
  void Refresh();
  /// Seconds between two readings of the coins.
  float fCoinPoll = 0.2f;
  void PulseMoney();

  /// The coin figure: plain decimal digits. The money figure: "$" and the short form.
  static void CoinText(int64_t coins, std::string& out);
  static void MoneyText(int64_t money, std::string& out);

 private:
  int64_t shownCoin_ = -1;
  int64_t shownMoney_ = -1;
  float sinceCoinPoll_ = 0.0f;
  void ShowMoney();
  std::string scratch_;
};
