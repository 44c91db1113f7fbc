#pragma once
// The game's executable run from a test: its exit code, its standard output and its dump lines.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

struct GameRun {
  int code = -1;
  std::string out;
  std::string err;
  /// The JSON lines of the output (script dumps).
  std::vector<nlohmann::json> Dumps() const;
  /// `save show` output: the "TYPE VALUE" of one key, empty when absent.
  std::string Key(const std::string& key) const;
  /// `save show` output as key -> "TYPE VALUE".
  std::map<std::string, std::string> Keys() const;
};

/// Runs the executable with `args` (already shell-quoted), no standard input; the error stream is
/// captured in `workDir`/stderr.txt and read back. `env` is put before the command ("ML_X=1").
GameRun RunGame(const std::string& args, const std::filesystem::path& workDir, const std::string& env = "");
/// A script file in `workDir` with `text`, run with `args` added; returns the run.
GameRun RunScript(const std::string& text, const std::string& args, const std::filesystem::path& workDir);
/// Whether an X display is reachable for windowed runs.
bool HaveDisplay();

}  // namespace testsupport
