#pragma once
// The replay file: one play of the game, enough to play it again exactly and to tell where a second
// run parts from it. Text, one JSON object a line:
//
//   header  {"replay":"mergelanes","format":1,"build":...,"seed":...,"ads":...,"network":"online"|"offline",
//            "size":[W,H],"loadingScene":bool,"clock":UNIX_SECONDS,"tables":TEXT,"rating":TEXT|null,
//            "save":{"readOnly":bool,"entries":[[KEY,TYPE,VALUE],...]}}
//   chunks  {"dt":[[F32_HEX,COUNT],...],"events":[[FRAME,"p"|"m"|"r"|"b",X,Y],...],"sizes":[[FRAME,W,H],...],
//            "close":"second"|"quit"|"stop","time":GAME_SECONDS,"hash":HEX16|null,"fields":{NAME:HEX8,...}}
//   end     {"end":true,"frames":N,"quit":bool,"cut":bool,"digest":HEX16}
//
// A chunk is the frames up to the end of one second of game time (or up to the quit, or to the end of
// the recording): their time steps (the bits of each 32-bit float, run-length coded), the input events
// each frame saw (FRAME counts from the chunk's first frame), the screen size whenever it changed, and
// the state at the chunk's end (the dump's stateHash, and a digest of each dump field, to name the
// first field that differs). The end line's digest covers every byte before it: a file that was
// changed or cut mid-line is refused; one that simply stops after a whole line (the game was killed)
// is played as far as it goes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/DumpArena.h"
#include "app/Fnv.h"
#include "app/JsonText.h"
#include "engine/input.h"
#include "engine/savestore.h"

constexpr int kReplayFormat = 1;

/// The build that writes replays: its version and the commit it was built from.
std::string ReplayBuild();

struct ReplayHeader {
  std::string build;
  uint64_t seed = 1;
  std::string ads = "sim";
  std::string network = "online";
  int width = 540, height = 960;
  bool loadingScene = false;
  /// Unix seconds the rating service saw for the whole play.
  int64_t clock = 0;
  /// The balance tables the play ran on, as a balance file's text.
  std::string tables;
  /// The rating state file as it was before the play, when there was one.
  std::optional<std::string> rating;
  bool readOnly = false;
  std::vector<SaveEntry> save;
};

struct ReplayEvent {
  uint32_t frame = 0;  // within the chunk
  InputKind kind = InputKind::Press;
  Vector2 pos{0.0f};
};

struct ReplaySize {
  uint32_t frame = 0;  // within the chunk
  int width = 0, height = 0;
};

struct ReplayChunk {
  enum class Close { Second, Quit, Stop };
  std::vector<float> dt;  // one a frame
  std::vector<ReplayEvent> events;
  std::vector<ReplaySize> sizes;
  Close close = Close::Second;
  double time = 0.0;
  /// Absent while no play scene ran (the loading screen has no game state).
  std::optional<std::string> hash;
  /// (dump field, digest of its value), in the dump's order.
  std::vector<std::pair<std::string, std::string>> fields;
};

struct Replay {
  ReplayHeader header;
  std::vector<ReplayChunk> chunks;
  bool ended = false;  // the end line was there
  bool quit = false;   // the play ended with the quit notification
  bool cut = false;    // the recording stopped at its size limit
};

/// The state a chunk ends on, as both the recording and the replay take it.
struct ReplayState {
  std::optional<std::string> hash;
  std::vector<std::pair<std::string, std::string>> fields;
};
/// The stateHash of a dump and a digest of each of its other fields, into `out` (whose strings are
/// reused), with `text` to write each field.
void ReplayStateOf(const DumpJson& dump, JsonText& text, ReplayState& out);

/// Writes a replay line by line, keeping the digest of what it wrote.
class ReplayWriter {
 public:
  /// False when the file cannot be created.
  bool Open(const std::string& path);
  bool is_open() const { return open_; }
  void WriteHeader(const ReplayHeader& h);
  void WriteChunk(const ReplayChunk& c);
  /// Writes the end line and closes the file.
  void Close(uint64_t frames, bool quit, bool cut);
  uint64_t bytes() const { return bytes_; }

 private:
  void WriteLine(const DumpJson& j);
  /// Each line's text; a chunk's line is a few kilobytes.
  JsonText text_{16 * 1024};
  std::FILE* file_ = nullptr;
  bool open_ = false;
  Fnv64 digest_;
  uint64_t bytes_ = 0;
};

/// Reads and checks a whole replay. False with `problem` ("line N: what is wrong") when it is not one
/// or is damaged; `warnings` say what may still be played (another build, a missing end line).
bool ReadReplay(const std::string& path, Replay& out, std::string& problem, std::vector<std::string>& warnings);
