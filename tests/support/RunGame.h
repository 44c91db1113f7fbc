#pragma once
// The game executable run as a child process, for tests of what it prints, writes and exits with.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

struct GameRun {
  int code = -1;    // exit code; -1 when the process did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

/// Runs the built game with `args` (already shell-quoted where needed), standard input from
/// /dev/null, standard error written to `stderrFile` and read back. `env` is prepended to the
/// command line ("ML_X=1 ML_Y=2").
GameRun RunGame(const std::string& args, const std::filesystem::path& stderrFile, const std::string& env = "");

/// Writes `text` to a script file in `workDir` and runs it with `args` added (standard error goes to
/// a file there too).
GameRun RunScript(const std::string& text, const std::string& args, const std::filesystem::path& workDir);

/// The JSON lines of a run's output (script `dump` lines), in order.
std::vector<nlohmann::json> DumpLines(const std::string& out);

/// The output of `save show` as a map from key to "TYPE VALUE".
std::map<std::string, std::string> SaveShowKeys(const std::string& out);

}  // namespace testsupport
