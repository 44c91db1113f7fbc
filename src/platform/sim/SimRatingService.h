#pragma once
// The game's own rating service. It may ask at most once per start, never in the first kQuietStarts
// starts, never within kMinSecondsBetween of its last request (wall-clock time), and never again once
// the player chose to rate. Its state lives in its own file (JSON: starts, lastRequest in Unix seconds
// or null, rated); opening the service counts a start. A file that cannot be read as that state counts
// as damaged: nothing is allowed in this start, and the count begins afresh with this start. A state
// that cannot be written is logged once; the game goes on.
//
// The prompt is drawn by the game (promptShowing / Answer).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/rating.h"

class SimRatingService : public RatingService {
 public:
  static constexpr int kQuietStarts = 3;
  static constexpr int64_t kMinSecondsBetween = 30LL * 24 * 60 * 60;
  /// Unix seconds now.
  using Clock = std::function<int64_t()>;

  /// Reads the state at `path` (absent: a first start) and counts this start.
  explicit SimRatingService(std::string path, Clock clock = {});

  bool MayRequest() override;
  void ShowPrompt() override;
  bool promptShowing() const override { return showing_; }
  void Answer(Choice c) override;

  /// Starts counted up to now, this one included.
  int starts() const { return starts_; }
  bool rated() const { return rated_; }
  std::optional<int64_t> lastRequest() const { return lastRequest_; }
  /// The state file was there but could not be read.
  bool damaged() const { return damaged_; }

 private:
  bool Load();
  void Save();
  int64_t Now() const;

  std::string path_;
  Clock clock_;
  int starts_ = 0;
  std::optional<int64_t> lastRequest_;
  bool rated_ = false;
  bool damaged_ = false;
  bool askedThisStart_ = false;
  bool showing_ = false;
  bool saveFailureLogged_ = false;
};
