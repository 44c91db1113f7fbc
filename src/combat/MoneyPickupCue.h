#pragma once
// The answer to a money pick-up: a "+$N" figure rises from the collector and fades, and the money
// labels (under the collector and in the top bar) swell briefly. Pick-ups that come within
// `fMergeWindow` seconds of the last one add to its figure instead of starting a new one, so a
// stream of drops reads as one growing sum. Figures in flight stack: each stays at least `fLineGap`
// above the next younger one, so two sums never print over each other. The figures are a fixed ring
// of labels: nothing is built during play.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "engine/engine.h"

class TextMesh;

class MoneyPickupCue final : public Component {
 public:
  static inline MoneyPickupCue* _instance = nullptr;
  /// The top bar's money figure pulses with every pick-up.
  static inline Hook<> pulseMoneyLabel;

  /// The rising figures (children of this object, which sits at the collector).
  std::vector<TextMesh*> lstFigures;
  /// The money label that swells.
  Transform* tranMoneyLabel = nullptr;
  float fLife = 0.7f;
  float fRise = 2.2f;
  float fMergeWindow = 0.12f;
  /// Least height between two figures in flight, world units (a line of their text and a little air).
  float fLineGap = 1.3f;
  float fPulseScale = 1.18f;
  float fPulseTime = 0.2f;
  Color colFigure{1.0f, 0.89f, 0.36f, 1.0f};

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  /// A pick-up of `lMoney`.
  void Show(int64_t lMoney);

  /// The figure's text for an amount.
  static void FigureText(int64_t lMoney, std::string& out);
  /// Seconds since the newest figure started (a large value when none runs).
  float newestAge() const;
  /// The newest figure, or null.
  TextMesh* newest() const { return newest_ < 0 ? nullptr : lstFigures[static_cast<size_t>(newest_)]; }
  /// Scale of the money label now.
  float pulse() const;

 private:
  std::vector<float> ages_;
  std::vector<int64_t> sums_;
  int newest_ = -1;
  float pulseAge_ = 1e9f;
  Vector3 labelScale_{1.0f};
  std::string scratch_;
};
