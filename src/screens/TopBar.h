#pragma once
// The strip under the advert banner that shows the player's coins and money at a glance. The
// figures follow the save store and the play state on every frame, so every way of earning or
// spending shows at once; they are redrawn only when a value changed. PulseMoney gives the money
// figure a short swell, the answer to a money pick-up.

#include <cstdint>

#include "platform/engine.h"

class UILabel;

class TopBar : public Component {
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
  void Update() override { Refresh(); }
  /// Redraws the figures that changed.
  void Refresh();
  void PulseMoney();

  /// The coin figure: plain decimal digits. The money figure: "$" and the short form.
  static void CoinText(int64_t coins, std::string& out);
  static void MoneyText(int64_t money, std::string& out);

 private:
  int64_t shownCoin_ = -1;
  int64_t shownMoney_ = -1;
  std::string scratch_;
};
