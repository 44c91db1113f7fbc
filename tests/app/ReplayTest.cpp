// Recording and replaying plays: every mode's recording replays to the same states, a replay that was
// tampered with parts from its recording where the change takes effect, and a damaged file is refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Fnv.h"
#include "support/RunGame.h"
#include "support/SaveFolder.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// The waits add up to eight seconds, so the recording holds enough one-second chunks for the edits
// that reach second 3. It has no quit of its own; Record appends one for "script+quit".
constexpr const char* kScript =
    "tap guide\ntap guide\nwait 2\ntap buy\nwait 1\ntap buy\nwait 2\ndrag slot:0 slot:1\nwait 3\n";

// The newline that closes the text adds no empty entry, so back() of a finished replay is its end
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

/// Writes the lines back with a fresh end line, so that only the change itself can be told apart.
void WriteResealed(const fs::path& file, std::vector<std::string> lines) {
  // The end line is taken off before hashing, because the digest covers only the lines before it.
  // Its other fields, such as "quit", go back as they were.
  ordered_json end = ordered_json::parse(lines.back());
  lines.pop_back();
  Fnv64 digest;
  std::string text;
  // The newline of each line is part of the digested text.
  for (const std::string& l : lines) text += l + "\n";
  digest.Add(text);
  // Sixteen zero-padded hex digits and the terminating null.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest.h));
  end["digest"] = hex;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text << end.dump() << "\n";
}

/// Changes one JSON line of a replay (0 is the header) and reseals the file.
void EditLine(const fs::path& file, size_t index, const std::function<void(ordered_json&)>& edit) {
  std::vector<std::string> lines = Lines(testsupport::ReadFile(file));
  // Keeps the end line out of reach, since WriteResealed rewrites it: of 10 lines, index 8 is the
  // last that may be edited. A failed ASSERT leaves only this helper; the calling test goes on and
  // is marked failed.
  ASSERT_LT(index + 1, lines.size());
  // ordered_json keeps the keys in the order they were read, so the rewritten line differs only by
  // the edit.
  ordered_json j = ordered_json::parse(lines[index]);
  edit(j);
  lines[index] = j.dump();
  WriteResealed(file, lines);
}

// Record writes a replay and Play runs it back, each with its own error file. GoogleTest builds a
// new fixture for each test, so no save or replay carries over from one test to the next.
class Replay : public ::testing::Test {
 protected:
  fs::path save() const { return dir / "save"; }
  std::string SaveFlag() const { return " --save-dir " + testsupport::Quoted(save()); }
  // Turns a mode name into command-line arguments. The script is written anew on each call, so a
  // "quit" appended by an earlier call does not stay in it. The seed is fixed at 7, which is why
  // an edit that sets it to 8 makes a different play.
  testsupport::GameRun Record(const std::string& mode, const fs::path& replay) {
    std::ofstream(dir / "script.txt") << kScript;
    std::string args;
    if (mode == "script") args = "--headless --script " + testsupport::Quoted(dir / "script.txt");
    if (mode == "script+quit") {
      // Appending works because the temporary stream above was closed at the end of its own
      // statement.
      std::ofstream(dir / "script.txt", std::ios::app) << "quit\n";
      args = "--headless --script " + testsupport::Quoted(dir / "script.txt");
    }
    if (mode == "seconds") args = "--headless --seconds 5";
    if (mode == "sim") args = "sim --seconds 40 --report " + testsupport::Quoted(dir / "report.json");
    return testsupport::RunGame(
        args + " --network online --seed 7 --record " + testsupport::Quoted(replay) + SaveFlag(),
        dir / "record-err.txt");
  }
  // No save folder is passed: the replay has to bring its starting save in its header.
  testsupport::GameRun Play(const fs::path& replay) {
    return testsupport::RunGame("replay " + testsupport::Quoted(replay), dir / "replay-err.txt");
  }
  /// A recorded script play, as a base for the edits.
  fs::path Recorded() {
    // A method that returns a value cannot use ASSERT, so a failed recording is only noted here
    // and the path is returned all the same.
    const fs::path file = dir / "base.replay";
    const testsupport::GameRun r = Record("script+quit", file);
    EXPECT_EQ(r.code, 0) << r.err;
    return file;
  }
  testsupport::TempDir dir{"ml-replay"};
};

TEST_F(Replay, EveryModeReplaysToTheRecordedStates) {
  for (const char* mode : {"script", "script+quit", "seconds", "sim"}) {
    const fs::path file = dir / (std::string(mode) + ".replay");
    // Without this a mode would start from the save that the mode before it left behind.
    fs::remove_all(save());
    const testsupport::GameRun rec = Record(mode, file);
    ASSERT_EQ(rec.code, 0) << mode << ": " << rec.err;
    const std::vector<std::string> lines = Lines(testsupport::ReadFile(file));
    // The header, the end line and at least two chunks.
    ASSERT_GE(lines.size(), 4u) << mode;
    const ordered_json end = ordered_json::parse(lines.back());
    // Only the plain script, which simply runs out of commands, is recorded as not having quit;
    // the other three modes end with "quit" true.
    EXPECT_EQ(end["quit"], std::string(mode) != "script") << mode;
    const testsupport::GameRun r = Play(file);
    EXPECT_EQ(r.code, 0) << mode << ": " << r.err;
    EXPECT_NE(r.out.find("replay matches"), std::string::npos) << mode << ": " << r.out;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << mode << ": " << r.err;
  }
}

TEST_F(Replay, TheStartingSaveIsPartOfTheReplay) {
  // A finished tutorial in the save: the recording's taps land on a board that is already open. The
  // replay must start from that save, not from a fresh one (which would hold the board for the guide).
  testsupport::SeedFinishedTutorial(save());
  const fs::path file = dir / "saved.replay";
  std::ofstream(dir / "s.txt") << "wait 1\ntap buy\nwait 1\ntap buy\nwait 2\nquit\n";
  // Record is not used here, because its script taps the guide, which a finished tutorial no
  // longer shows.
  const testsupport::GameRun rec =
      testsupport::RunGame("--headless --network online --script " + testsupport::Quoted(dir / "s.txt") + " --record " +
                               testsupport::Quoted(file) + SaveFlag(),
                           dir / "record-err.txt");
  ASSERT_EQ(rec.code, 0) << rec.err;
  const ordered_json header = ordered_json::parse(Lines(testsupport::ReadFile(file)).front());
  EXPECT_FALSE(header["save"]["entries"].empty());
  const testsupport::GameRun r = Play(file);
  EXPECT_EQ(r.code, 0) << r.err;
  // Without its save the same touches play another game.
  EditLine(file, 0, [](ordered_json& h) { h["save"]["entries"] = ordered_json::array(); });
  // Code 1 means the replay was accepted but played out differently; a refused file gives 2.
  // EditLine resealed the file, so the missing save is the only cause.
  EXPECT_EQ(Play(file).code, 1);
}

TEST_F(Replay, AChangedReplayPartsWhereTheChangeTakesEffect) {
  const fs::path base = Recorded();
  const struct {
    const char* name;
    size_t line;
    std::function<void(ordered_json&)> edit;
    const char* second;
  } cases[] = {
      // The tutorial's taps are in the first second: without them the game stays on the guide.
      {"no input in the first second", 1, [](ordered_json& c) { c["events"] = ordered_json::array(); }, "in second 0 "},
      {"another seed", 0, [](ordered_json& h) { h["seed"] = 8; }, nullptr},
      {"a recorded state changed", 4, [](ordered_json& c) { c["hash"] = "0123456789abcdef"; }, "in second 3 "},
  };
  for (const auto& c : cases) {
    const fs::path file = dir / "edited.replay";
    // The cases share one file name, and copy_file throws on an existing target unless told to
    // overwrite.
    fs::copy_file(base, file, fs::copy_options::overwrite_existing);
    EditLine(file, c.line, c.edit);
    const testsupport::GameRun r = Play(file);
    EXPECT_EQ(r.code, 1) << c.name << ": " << r.out << r.err;
    EXPECT_NE(r.err.find("parts from the recording in second"), std::string::npos) << c.name << ": " << r.err;
    if (c.second) EXPECT_NE(r.err.find(c.second), std::string::npos) << c.name << ": " << r.err;
  }
}

TEST_F(Replay, TheFirstDifferingDumpFieldIsNamed) {
  const fs::path file = Recorded();
  // The recorded digest of "money" at the end of second 3 no longer matches what the game holds.
  EditLine(file, 4, [](ordered_json& c) {
    // The state hash and one field digest are both changed. The digests of the other fields stay
    // as recorded, so "money" is the only one that can be named.
    c["hash"] = "0123456789abcdef";
    c["fields"]["money"] = "00000000";
  });
  const testsupport::GameRun r = Play(file);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("first differing dump field: \"money\""), std::string::npos) << r.err;
}

TEST_F(Replay, ADamagedReplayIsRefused) {
  const fs::path base = Recorded();
  const std::string text = testsupport::ReadFile(base);
  const std::vector<std::string> lines = Lines(text);
  // Cases that go through EditLine carry a correct digest again, so they get past that check and
  // reach the one they are meant for. The others write their bytes directly.
  const struct {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* says;
  } cases[] = {
      {"a byte changed",
       [&](const fs::path& f) {
         std::string t = text;
         // The search starts at the summed lengths of the first three lines. Their three newlines
         // are not counted, so it starts three characters before the fourth line and finds the
         // "dt" of second 2.
         const size_t at = t.find("\"dt\"", lines[0].size() + lines[1].size() + lines[2].size());
         // In `"dt":[["` the first hex digit stands at offset 8, so offset 10 is the third. One
         // hex digit replaces another: the line still parses, and only the digest can tell.
         t[at + 10] = t[at + 10] == '8' ? '9' : '8';
         std::ofstream(f, std::ios::binary | std::ios::trunc) << t;
       },
       "the digest does not match"},
      {"cut mid-line",
       [&](const fs::path& f) {
         // Half of the bytes, so the end line is lost as well. A file that lacks only its end line
         // is still played, with a warning.
         std::ofstream(f, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2);
       },
       "line "},
      {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }, "empty"},
      {"a script", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "tap buy\n"; }, "not a JSON line"},
      {"another file", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "{\"a\":1}\n"; },
       "not a replay of the game"},
      {"a folder", [](const fs::path& f) { fs::create_directory(f); }, "not a file"},
      {"another format",
       [&](const fs::path& f) {
         fs::copy_file(base, f);
         EditLine(f, 0, [](ordered_json& h) { h["format"] = 2; });
       },
       "replay format 2"},
      {"a size off the scale",
       [&](const fs::path& f) {
         fs::copy_file(base, f);
         EditLine(f, 0, [](ordered_json& h) { h["size"] = {10, 100000}; });
       },
       "screen size is out of range"},
      {"an unknown input kind",
       [&](const fs::path& f) {
         fs::copy_file(base, f);
         // The first chunk is used because the tutorial's taps guarantee it an event. An event
         // holds its place in the chunk at index 0 and its kind at index 1.
         EditLine(f, 1, [](ordered_json& c) { c["events"][0][1] = "x"; });
       },
       "kind"},
      {"an event beyond its chunk",
       [&](const fs::path& f) {
         fs::copy_file(base, f);
         EditLine(f, 1, [](ordered_json& c) { c["events"][0][0] = 100000; });
       },
       "outside the chunk"},
      {"a time step that is not a number",
       [&](const fs::path& f) {
         fs::copy_file(base, f);
         // The bits of a float NaN. Every ordered comparison with NaN is false, so a range check
         // that only looks for values too small or too large would let it through.
         EditLine(f, 2, [](ordered_json& c) { c["dt"][0][0] = "7fc00000"; });
       },
       "time step is out of range"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case needs a new name: copy_file is called without overwriting, and one case leaves a
    // folder behind.
    const fs::path file = dir / ("damaged-" + std::to_string(n++) + ".replay");
    c.damage(file);
    const testsupport::GameRun r = Play(file);
    // Code 2 is a file that was refused, as against 1 for a play that parts from its recording.
    EXPECT_EQ(r.code, 2) << c.name << ": " << r.out << r.err;
    EXPECT_NE(r.err.find("is not a sound replay"), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
  }
}

TEST_F(Replay, WhatCanStillBePlayedIsPlayedWithAWarning) {
  const fs::path base = Recorded();
  const std::vector<std::string> lines = Lines(testsupport::ReadFile(base));
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;
    const char* warning;
  } cases[] = {
      {"another build",
       [&](const fs::path& f) {
         fs::copy_file(base, f);
         EditLine(f, 0, [](ordered_json& h) { h["build"] = "0.0+000000000000"; });
       },
       "recorded by build 0.0+000000000000"},
      {"killed before the end line",
       [&](const fs::path& f) {
         std::ofstream out(f, std::ios::binary);
         // Stops before the last line, and each line written is whole, unlike the file cut in the
         // middle.
         for (size_t i = 0; i + 1 < lines.size(); ++i) out << lines[i] << "\n";
       },
       "no end line"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path file = dir / ("warned-" + std::to_string(n++) + ".replay");
    c.change(file);
    const testsupport::GameRun r = Play(file);
    EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.out.find("replay matches"), std::string::npos) << c.name << ": " << r.out;
  }
}

TEST_F(Replay, RecordRefusesAFileItCannotWrite) {
  // The parent folders do not exist, and recording is expected to fail rather than create them.
  const testsupport::GameRun r = testsupport::RunGame(
      "--headless --seconds 1 --record " + testsupport::Quoted(dir / "no" / "such" / "x.replay") + SaveFlag(),
      dir / "err.txt");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("cannot write the replay"), std::string::npos) << r.err;
}

}  // namespace
