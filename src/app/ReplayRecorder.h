#pragma once
// Records one play into a replay file (see ReplayFile.h) as it runs: every input event where the input
// state receives it (so a window's mouse or touch, scripts and the bot are recorded alike), every
// frame's time step and screen size, and the state at the end of each second of game time.
//
// Use: Prepare the session's options, make the session, Attach, run, Finish before the session goes.

#include <cstdint>
#include <string>

#include "app/GameSession.h"
#include "app/ReplayFile.h"

class ReplayRecorder : public FrameObserver, public InputTap {
 public:
  /// Past `limitBytes` the recording stops at the end of a second and is marked as cut.
  ReplayRecorder(std::string path, uint64_t limitBytes);
  /// Before the session is made: takes the save folder's rating state and gives the session a rating
  /// clock that stays at this moment for the whole play (so that the replay sees the same limits).
  void Prepare(GameSession::Options& options);
  /// After the session is made, before it starts: writes the header (the starting save included).
  /// False when the file cannot be created.
  bool Attach(GameSession& session);
  /// Ends the recording if the quit did not already, and stops following the session.
  void Finish(GameSession& session);
  const std::string& path() const { return path_; }

  void BeforeFrame(GameSession& session, float dt) override;
  void AfterFrame(GameSession& session) override;
  void BeforeQuit(GameSession& session) override;
  void OnInput(InputKind kind, Vector2 screen) override;

 private:
  /// Room for a dump and a chunk's line at once: both together take about 40 KB.
  static constexpr size_t kArenaBytes = 256 * 1024;
  static constexpr size_t kFramesReserved = 512;
  static constexpr size_t kEventsReserved = 256;
  void CloseChunk(GameSession& session, ReplayChunk::Close close);

  std::string path_;
  uint64_t limit_;
  ReplayWriter writer_;
  ReplayHeader header_;
  ReplayChunk chunk_;
  /// A second's dump, its field digests and the chunk's line are made here and in these buffers,
  /// kept from second to second, so that recording allocates nothing once they have grown.
  DumpArena arena_{kArenaBytes};
  JsonText text_{4 * 1024};
  ReplayState state_;
  uint64_t frames_ = 0;
  int64_t second_ = 0;
  int width_ = 0, height_ = 0;
  bool recording_ = false;
};
