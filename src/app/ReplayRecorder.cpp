/*
 * Gathers play in a chunk and writes it about once per second of world time. BeforeFrame opens a
 * frame by adding its time step, inputs and size changes point to that frame by index, and
 * AfterFrame has CloseChunk add the state, write the chunk and empty it. Quit, Finish and the size
 * limit each end the recording by closing the writer and dropping recording_, which turns the
 * frame and input hooks into no-ops.
 */
#include "app/ReplayRecorder.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ScriptRunner.h"
#include "scene/BalanceData.h"

namespace {

/// The rating state file holds three small fields. A larger file is not one and is left out: the service
/// allows no prompt on it, just as on the first start the replay then plays.
constexpr uintmax_t kMaxRatingBytes = 64 * 1024;

}  // namespace

ReplayRecorder::ReplayRecorder(std::string path, uint64_t limitBytes) : path_(std::move(path)), limit_(limitBytes) {
  // A second of play at a high frame rate, and the touches of a busy second, fit from the start.
  chunk_.dt.reserve(kFramesReserved);
  chunk_.events.reserve(kEventsReserved);
}

void ReplayRecorder::Prepare(GameSession::Options& options) {
  const std::filesystem::path file = std::filesystem::path(options.saveDir) / "rating.json";
  std::error_code ec;
  // A file_size that fails returns the largest uintmax_t, so a file whose size cannot be read
  // misses the bound and is left out too.
  if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) <= kMaxRatingBytes) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    header_.rating = text.str();
  }
  header_.clock =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Captured by value: the session's clock then needs nothing from this recorder and gives the
  // very number the header holds.
  const int64_t clock = header_.clock;
  options.ratingClock = [clock] { return clock; };
}

bool ReplayRecorder::Attach(GameSession& session) {
  if (!writer_.Open(path_)) return false;
  const GameSession::Options& o = session.options();
  header_.build = ReplayBuild();
  header_.seed = o.seed;
  header_.ads = o.ads;
  header_.network = o.network;
  header_.width = width_ = o.screenWidth;
  header_.height = height_ = o.screenHeight;
  header_.loadingScene = o.withLoadingScene;
  header_.readOnly = session.store().ReadOnly();
  header_.save = session.store().Entries();
  header_.tables = BalanceTablesText(BalanceTables::Current());
  writer_.WriteHeader(header_);
  header_.save.clear();
  recording_ = true;
  session.SetObserver(this, this);
  return true;
}

void ReplayRecorder::Finish(GameSession& session) {
  if (recording_) {
    CloseChunk(session, ReplayChunk::Close::Stop);
    if (recording_) writer_.Close(frames_, false, false);
    recording_ = false;
  }
  // Runs even when the recording has already ended, since the session still points at this object
  // until then.
  session.SetObserver(nullptr, nullptr);
}

void ReplayRecorder::BeforeFrame(GameSession& session, float dt) {
  if (!recording_) return;
  chunk_.dt.push_back(dt);
  const GameSession::Options& o = session.options();
  if (o.screenWidth != width_ || o.screenHeight != height_) {
    width_ = o.screenWidth;
    height_ = o.screenHeight;
    chunk_.sizes.push_back({static_cast<uint32_t>(chunk_.dt.size() - 1), width_, height_});
  }
}

void ReplayRecorder::OnInput(InputKind kind, Vector2 screen) {
  // Without a frame in the chunk, size() - 1 would wrap round; such an event has no frame to
  // belong to and is not recorded.
  if (!recording_ || chunk_.dt.empty()) return;
  chunk_.events.push_back({static_cast<uint32_t>(chunk_.dt.size() - 1), kind, screen});
}

void ReplayRecorder::AfterFrame(GameSession& session) {
  if (!recording_) return;
  // With second_ at 2, a frame ending at 2.98 leaves the chunk open and one ending at 3.01 closes
  // it. A frame that jumps from 2.9 to 4.1 closes one chunk, not two.
  const auto second = static_cast<int64_t>(std::floor(session.world().time()));
  if (second == second_) return;
  second_ = second;
  CloseChunk(session, ReplayChunk::Close::Second);
}

void ReplayRecorder::BeforeQuit(GameSession& session) {
  if (!recording_) return;
  CloseChunk(session, ReplayChunk::Close::Quit);
  if (recording_) writer_.Close(frames_, true, false);
  recording_ = false;
}

void ReplayRecorder::CloseChunk(GameSession& session, ReplayChunk::Close close) {
  chunk_.close = close;
  chunk_.time = session.world().time();
  {
    DumpArena::Use use(arena_);
    if (session.inPlayScene()) {
      DumpJson dump = DumpState(session);
      ReplayStateOf(dump, text_, state_);
      DumpArena::Forget(std::move(dump));
    } else {
      state_.hash.reset();
      state_.fields.clear();
    }
    // Swapped rather than moved, so that both keep their strings' room for the next second.
    std::swap(chunk_.hash, state_.hash);
    std::swap(chunk_.fields, state_.fields);
    writer_.WriteChunk(chunk_);
  }
  // Counted before the clear, as this total goes into the writer's closing call.
  frames_ += chunk_.dt.size();
  chunk_.dt.clear();
  chunk_.events.clear();
  chunk_.sizes.clear();
  // Checked after the write, so the file may pass the limit by its last chunk. Quit and Stop are
  // exempt because their callers close the writer themselves, with their own flags.
  if (close == ReplayChunk::Close::Second && writer_.bytes() > limit_) {
    writer_.Close(frames_, false, true);
    recording_ = false;
  }
}
