/*
 * Runs the game through the shell and turns what it printed into values a test can compare.
 * Standard output comes back through the pipe while standard error goes by way of a file, since
 * popen carries one stream. RunScript builds on RunGame, and the two parsers work on the captured
 * output.
 */
#include "support/RunGame.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

namespace testsupport {

GameRun RunGame(const std::string& args, const std::filesystem::path& stderrFile, const std::string& env) {
  const std::string cmd = env + " '" ML_MERGELANES_EXE "' " + args + " 2>" + Quoted(stderrFile) + " </dev/null";
  GameRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // pclose waits for the child to end, so the error file is complete when it is read below.
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadFile(stderrFile);
  return r;
}

GameRun RunScript(const std::string& text, const std::string& args, const std::filesystem::path& workDir) {
  const std::filesystem::path file = workDir / "script.txt";
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // game starts.
  std::ofstream(file) << text;
  return RunGame(args + " --script " + Quoted(file), workDir / "stderr.txt");
}

std::vector<nlohmann::json> DumpLines(const std::string& out) {
  std::vector<nlohmann::json> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.front() == '{') v.push_back(nlohmann::json::parse(line));
  return v;
}

std::map<std::string, std::string> SaveShowKeys(const std::string& out) {
  std::map<std::string, std::string> keys;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // Only the first space splits: "Coin LONG 500" gives key "Coin" and value "LONG 500".
    const auto sp = line.find(' ');
    if (sp != std::string::npos) keys[line.substr(0, sp)] = line.substr(sp + 1);
  }
  return keys;
}

}  // namespace testsupport
