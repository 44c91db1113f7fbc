/*
 * Runs the game through a shell and turns its output into something tests can check. RunScript
 * writes the script and hands over to RunGame, which collects the output, the exit code and the
 * error stream in a GameRun; the parsers then work on that text alone.
 */
#include "support/GameProcess.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TempDir.h"

namespace testsupport {

std::vector<nlohmann::json> GameRun::Dumps() const {
  std::vector<nlohmann::json> v;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.front() == '{') v.push_back(nlohmann::json::parse(line));
  return v;
}

std::string GameRun::Key(const std::string& key) const {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

std::map<std::string, std::string> GameRun::Keys() const {
  std::map<std::string, std::string> keys;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const auto sp = line.find(' ');
    // For a repeated key the last line wins here, whereas Key returns the first.
    if (sp != std::string::npos) keys[line.substr(0, sp)] = line.substr(sp + 1);
  }
  return keys;
}

GameRun RunGame(const std::string& args, const std::filesystem::path& workDir, const std::string& env) {
  const std::filesystem::path errFile = workDir / "stderr.txt";
  const std::string cmd = env + " '" ML_MERGELANES_EXE "' " + args + " 2>'" + errFile.string() + "' </dev/null";
  GameRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // pclose waits for the shell to end, so the error file is complete when it is read below.
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadFile(errFile);
  return r;
}

GameRun RunScript(const std::string& text, const std::string& args, const std::filesystem::path& workDir) {
  const std::filesystem::path file = workDir / "script.txt";
  // The temporary stream closes at the end of this statement, which flushes the script before the
  // game opens it.
  std::ofstream(file) << text;
  return RunGame(args + " --script '" + file.string() + "'", workDir);
}

bool HaveDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

}  // namespace testsupport
