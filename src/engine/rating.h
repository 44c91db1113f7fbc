#pragma once
// The rating service: whether the game may ask the player to rate it now, and the prompt itself, whose
// content and answers belong to the service.
//
// Backends: SimRatingService (platform/sim: its own limits and state file, an in-game dialog) and
// TestRatingService (platform/headless). Until one is set, Rating::Current() never allows a request.
//
// A backend that cannot draw (the simulated one) asks the game to draw its prompt: promptShowing()
// tells whether it waits for an answer, and Answer() passes the player's choice back.

class RatingService {
 public:
  enum class Choice { Rate, Later };

  RatingService() = default;
  virtual ~RatingService() = default;
  RatingService(const RatingService&) = delete;
  RatingService& operator=(const RatingService&) = delete;

  /// Whether a rating request may be made now (the service's own limits).
  virtual bool MayRequest() = 0;
  /// Shows the standard rating prompt; a service that may not ask now shows nothing.
  virtual void ShowPrompt() = 0;

  /// The prompt waits for the player's answer (drawn by the game for this service).
  virtual bool promptShowing() const { return false; }
  virtual void Answer(Choice) {}
};

/// The process-wide rating service. Not owned.
struct Rating {
  static RatingService& Current();
  /// Null returns to the service that never allows a request.
  static void SetCurrent(RatingService* service);
};
