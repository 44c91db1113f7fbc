/*
 * Plays a recorded file again through a GameSession and reports whether the game reaches the
 * recorded states. RunReplay reads the file, fills a scratch folder with the recorded tables and
 * rating, then feeds each chunk's time steps to session.Frame. ReplayCheck is both the session's
 * input source and its observer: Poll hands out the recorded events, and AfterFrame, BeforeQuit or
 * CompareStop compares the state, depending on how the chunk closed. SetFrame must come before
 * each Frame, since these callbacks work from the position it sets. The first difference found is
 * kept and ends the run.
 */
#include "app/ReplayPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "app/GameSession.h"
#include "app/ReplayFile.h"
#include "app/ScriptRunner.h"

namespace {

namespace fs = std::filesystem;

/// A save folder of its own for the replay, removed when it ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "mergelanes-replay-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable string. On
    // failure path_ stays empty, which RunReplay tests.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// Feeds the recorded events frame by frame and compares the state where each recorded chunk ended.
class ReplayCheck : public FrameObserver, public InputBackend {
 public:
  explicit ReplayCheck(const Replay& replay) : replay_(replay) {}

  /// Before each frame: the chunk and the frame within it.
  void SetFrame(size_t chunk, size_t frame) {
    chunk_ = chunk;
    frame_ = frame;
  }
  // Hands out the events of the current frame in recorded order and leaves next_ at the first
  // later one. With events on frames 3, 3 and 7, frame 3 gets two and frame 7 the third.
  void Poll(InputSystem& input) override {
    const ReplayChunk& c = replay_.chunks[chunk_];
    while (next_ < c.events.size() && c.events[next_].frame == frame_) {
      const ReplayEvent& e = c.events[next_++];
      switch (e.kind) {
        case InputKind::Press: input.Press(e.pos); break;
        case InputKind::Move: input.Move(e.pos); break;
        case InputKind::Release: input.Release(e.pos); break;
        case InputKind::Back: input.Back(); break;
      }
    }
  }
  void BeforeFrame(GameSession&, float) override {}
  void AfterFrame(GameSession& session) override {
    const ReplayChunk& c = replay_.chunks[chunk_];
    // With 60 steps the comparison runs after frame 59. Chunks closed by a quit or a stop are left
    // to BeforeQuit and CompareStop.
    if (frame_ + 1 != c.dt.size() || c.close != ReplayChunk::Close::Second) return;
    Compare(session, chunk_);
    Advance();
  }
  // A quit is right only in a chunk that was recorded as closed by one. In another chunk it counts
  // as a difference, unless one was found before, whose message must stay. chunk_ can be one past
  // the last chunk after Advance, hence the range test.
  void BeforeQuit(GameSession& session) override {
    quit_ = true;
    if (chunk_ < replay_.chunks.size() && replay_.chunks[chunk_].close == ReplayChunk::Close::Quit) {
      Compare(session, chunk_);
      Advance();
    } else if (!failed_) {
      Fail(session, chunk_, "the replayed game quit where the recorded one played on");
    }
  }
  /// The chunk after the last compared one begins (its events from the first).
  void Advance() {
    ++chunk_;
    frame_ = 0;
    // The event cursor goes back to the start only here; SetFrame leaves it alone.
    next_ = 0;
  }
  /// Where the recording ended without a quit: the state after the last frame.
  void CompareStop(GameSession& session) {
    if (chunk_ < replay_.chunks.size() && replay_.chunks[chunk_].close == ReplayChunk::Close::Stop) {
      Compare(session, chunk_);
      Advance();
    }
  }
  size_t chunk() const { return chunk_; }
  bool failed() const { return failed_; }
  bool quit() const { return quit_; }
  const std::string& message() const { return message_; }
  size_t compared() const { return compared_; }

 private:
  void Compare(GameSession& session, size_t index) {
    if (failed_) return;
    const ReplayChunk& c = replay_.chunks[index];
    ReplayState now;
    // Outside the play scene `now` stays empty, which matches a chunk recorded with a null hash
    // and no fields.
    if (session.inPlayScene()) ReplayStateOf(DumpState(session), text_, now);
    ++compared_;
    if (now.hash == c.hash && now.fields == c.fields) return;
    std::string field;
    // Plain pairs, not structured bindings: Clang before 16 cannot capture a binding in a lambda.
    for (const auto& recorded : c.fields) {
      // Looks fields up by name, not by position, so that one added field does not make those
      // behind it look changed. A recorded field that the replay lacks counts as differing.
      auto it =
          std::find_if(now.fields.begin(), now.fields.end(), [&](const auto& f) { return f.first == recorded.first; });
      if (it == now.fields.end() || it->second != recorded.second) {
        field = recorded.first;
        break;
      }
    }
    // When the recorded fields all match, looks for one that only the replay has. If there is none
    // either, just the hash or the order of the fields differs.
    if (field.empty())
      for (const auto& replayed : now.fields)
        if (std::none_of(c.fields.begin(), c.fields.end(), [&](const auto& f) { return f.first == replayed.first; })) {
          field = replayed.first;
          break;
        }
    std::string what = "stateHash recorded " + c.hash.value_or("none") + ", replayed " + now.hash.value_or("none");
    what += field.empty() ? "; no dump field differs" : "; first differing dump field: \"" + field + "\"";
    Fail(session, index, what);
  }
  // `index` may be one past the last chunk; the time then comes from the session's world instead
  // of the recording.
  void Fail(GameSession& session, size_t index, const std::string& what) {
    failed_ = true;
    double t = session.world().time();
    int64_t second = static_cast<int64_t>(std::floor(t));
    if (index < replay_.chunks.size()) {
      // A chunk closed by the turn of a second holds that second; the others end within theirs.
      const ReplayChunk& c = replay_.chunks[index];
      t = c.time;
      // A chunk closed by the turn of a second at 5.008 covers second 4 (5 - 1), while one stopped
      // at 5.4 ends within second 5.
      second = static_cast<int64_t>(std::floor(t)) - (c.close == ReplayChunk::Close::Second ? 1 : 0);
    }
    char at[64];
    std::snprintf(at, sizeof at, "%.3f", t);
    message_ = "the replay parts from the recording in second " + std::to_string(std::max<int64_t>(0, second)) +
               " of game time (the state at " + at + " s, chunk " + std::to_string(index + 1) + " of " +
               std::to_string(replay_.chunks.size()) + "): " + what;
  }

  const Replay& replay_;
  JsonText text_{4 * 1024};
  size_t chunk_ = 0, frame_ = 0, next_ = 0, compared_ = 0;
  bool failed_ = false, quit_ = false;
  std::string message_;
};

GameSession::Options OptionsFor(const ReplayHeader& h, const std::string& assets, const std::string& saveDir) {
  GameSession::Options o;
  o.assetsDir = assets;
  o.saveDir = saveDir;
  o.seed = h.seed;
  o.network = h.network;
  o.ads = h.ads;
  o.screenWidth = h.width;
  o.screenHeight = h.height;
  o.withLoadingScene = h.loadingScene;
  o.startingSave = h.save;
  o.startingSaveReadOnly = h.readOnly;
  const int64_t clock = h.clock;
  // Captures the number by value, so the function does not depend on `h` living on, and returns
  // the same recorded time on each call.
  o.ratingClock = [clock] { return clock; };
  return o;
}

}  // namespace

// Returns 0 when the states match or afterFrame ends the run, 1 when the replay differs or no
// scratch folder can be made, and 2 when the file is refused.
int RunReplay(const ReplayRun& run, std::ostream& out, std::ostream& err) {
  Replay replay;
  std::string problem;
  std::vector<std::string> warnings;
  if (!ReadReplay(run.path, replay, problem, warnings)) {
    err << "mergelanes: " << run.path << " is not a sound replay: " << problem << "\n";
    return 2;
  }
  for (const std::string& w : warnings) err << "mergelanes: warning: " << run.path << ": " << w << "\n";
  // Declared before the session and so destroyed after it: the folder is still there while the
  // session is torn down.
  ScratchFolder scratch;
  if (scratch.path().empty()) {
    err << "mergelanes: cannot make a temporary save folder for the replay\n";
    return 1;
  }
  // The tables are checked as any balance file is (a bad one exits 2, naming the problem).
  const fs::path tables = fs::path(scratch.path()) / "balance.json";
  // The temporary stream is closed at the end of this statement, before the session is made with
  // this file.
  std::ofstream(tables, std::ios::binary) << replay.header.tables;
  if (replay.header.rating) {
    std::ofstream rating(fs::path(scratch.path()) / "rating.json", std::ios::binary);
    rating << *replay.header.rating;
  }
  GameSession::Options options = OptionsFor(replay.header, run.assetsDir, scratch.path());
  options.tablesFile = tables.string();
  GameSession session(options);
  ReplayCheck check(replay);
  session.SetInputBackend(&check);
  session.SetObserver(&check, nullptr);
  if (run.onSession) run.onSession(session);
  session.Start();
  uint64_t frames = 0;
  bool stopped = false;
  for (size_t k = 0; k < replay.chunks.size() && !check.failed() && !check.quit() && !stopped; ++k) {
    const ReplayChunk& c = replay.chunks[k];
    size_t nextSize = 0;
    for (size_t i = 0; i < c.dt.size() && !check.failed() && !check.quit(); ++i) {
      // A size change is applied ahead of the frame it was recorded for; several on one frame are
      // applied in turn.
      while (nextSize < c.sizes.size() && c.sizes[nextSize].frame == i) {
        session.SetScreenSize(c.sizes[nextSize].width, c.sizes[nextSize].height);
        ++nextSize;
      }
      check.SetFrame(k, i);
      session.Frame(c.dt[i]);
      ++frames;
      if (run.afterFrame && !run.afterFrame(session, c.dt[i])) {
        stopped = true;
        break;
      }
    }
    // A quit during a frame has already been through BeforeQuit, so leaving here avoids asking the
    // session to quit again.
    if (check.failed() || check.quit() || stopped) break;
    // Chunks closed by the quit or by the end of the recording hold the frames before that moment.
    if (c.close == ReplayChunk::Close::Quit) session.Quit();
    else if (c.close == ReplayChunk::Close::Stop) check.CompareStop(session);
  }
  // `check` is declared after `session` and so destroyed first. Detaching it keeps the session
  // from calling a dead object during its own destruction.
  session.SetInputBackend(nullptr);
  session.SetObserver(nullptr, nullptr);
  if (check.failed()) {
    err << "mergelanes: " << check.message() << "\n";
    return 1;
  }
  if (stopped) {
    out << "replay stopped after " << frames << " frames; " << check.compared() << " states matched\n";
    return 0;
  }
  // chunk() is one past the last compared chunk, so it equals the number of chunks only when the
  // recording was followed to its end.
  if (check.chunk() < replay.chunks.size()) {
    err << "mergelanes: the replay parts from the recording after " << frames
        << " frames: the replayed game quit where the recorded one played on\n";
    return 1;
  }
  out << "replay matches: " << frames << " frames, " << check.compared() << " states"
      << (replay.cut ? " (the recording was cut at its size limit)" : "") << "\n";
  return 0;
}
