#pragma once
// Earnings while away, an option beside the game's own rules and off by default (with the switch
// off nothing here pays, shows or stores anything). With it on, each departure (pause, focus loss,
// quit) records the UTC second and the pace of the play before it, the money earned per minute of
// play; the next start pays a share of that pace for each minute away, counting at most the rule's
// longest absence and nothing for an absence shorter than its shortest or for a clock that went
// backwards, and says so: "While you were away: +$X". A departure is paid once: the start that pays
// for it clears it, so a run killed without a departure pays nothing at the next start.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine.h"

class TweenAlpha;
class UILabel;

class AwayEarnings final : public Component {
 public:
  /// The rule, from the scene data.
  struct Rule {
    /// Absences shorter than this pay nothing (seconds).
    double minAwaySeconds = 300.0;
    /// Longer absences are counted as this long (seconds).
    double maxAwaySeconds = 7200.0;
    /// Share of the last play's money per minute paid for each minute away.
    double share = 0.2;
    /// A play shorter than this measures no pace; the pace before it is kept (seconds).
    double minPlaySeconds = 60.0;
  };

  /// The money paid for `awaySeconds` away after a play that earned `moneyPerMinute`: 0 when the
  /// absence is shorter than the rule's shortest (or negative), else share x pace x counted minutes,
  /// truncated and capped at the money cap.
  static int64_t Reward(const Rule& rule, double awaySeconds, int64_t moneyPerMinute);
  /// Money per minute of `earned` over `playSeconds` of play, or nothing for a play too short.
  static std::optional<int64_t> Pace(const Rule& rule, int64_t earned, double playSeconds);

  static inline AwayEarnings* _instance = nullptr;
  /// When set, the start pays as if this many seconds had passed since the last departure, whatever
  /// the clock and the stored departure say (for scripted runs and the balance report).
  static inline std::optional<double> awaySecondsOverride;

  Rule rule;
  /// The start-up notice: shown, then faded by its alpha animation. "{money}" in the text is the
  /// amount paid, as every money figure reads ("$26.9 K").
  GameObject* objNotice = nullptr;
  TweenAlpha* twNotice = nullptr;
  UILabel* lblNotice = nullptr;
  std::string textNotice = "While you were away: +{money}";

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationFocus(bool focus) override;
  void OnApplicationQuit() override;

  /// What this start paid, if it paid anything.
  std::optional<int64_t> lastReward() const { return lastReward_; }

 private:
  void PayForAbsence();
  void RecordDeparture();

  bool settled_ = false;
  std::optional<int64_t> lastReward_;
  int64_t lastMoney_ = 0;
  int64_t earned_ = 0;
  double playSeconds_ = 0.0;
};
