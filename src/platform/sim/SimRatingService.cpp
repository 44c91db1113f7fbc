#include "platform/sim/SimRatingService.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include "engine/BoundedFile.h"
#include "engine/engine.h"

namespace {

constexpr int kMaxStarts = std::numeric_limits<int>::max() - 1;
/// The state is three small fields; anything longer is not the state.
constexpr size_t kMaxStateBytes = 4096;

}  // namespace

SimRatingService::SimRatingService(std::string path, Clock clock) : path_(std::move(path)), clock_(std::move(clock)) {
  // Anything at the path counts: a folder, a FIFO or a device in its place is damaged state too.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && !Load()) {
    damaged_ = true;
    starts_ = 0;
    lastRequest_.reset();
    rated_ = false;
  }
  if (starts_ < kMaxStarts) ++starts_;
  Save();
}

int64_t SimRatingService::Now() const {
  if (clock_) return clock_();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool SimRatingService::Load() {
  std::string text;
  const FileRead read = ReadRegularFile(path_, kMaxStateBytes, text);
  const nlohmann::json j = read == FileRead::Ok ? nlohmann::json::parse(text, nullptr, false) : nlohmann::json();
  std::string problem;
  if (read != FileRead::Ok) problem = DescribeFileRead(read, kMaxStateBytes);
  else if (j.is_discarded() || !j.is_object()) problem = "not a JSON object";
  else if (!j.contains("starts") || !j["starts"].is_number_integer() || j["starts"].get<int64_t>() < 0 ||
           j["starts"].get<int64_t>() > kMaxStarts)
    problem = "\"starts\" is not a count";
  else if (!j.contains("lastRequest") || !(j["lastRequest"].is_null() || (j["lastRequest"].is_number_integer() &&
                                                                          j["lastRequest"].get<int64_t>() >= 0)))
    problem = "\"lastRequest\" is neither null nor a time";
  else if (!j.contains("rated") || !j["rated"].is_boolean()) problem = "\"rated\" is not true or false";
  if (!problem.empty()) {
    Debug::LogWarning("rating: the state file " + path_ + " is damaged (" + problem +
                      "); no rating request this start, and starts are counted afresh");
    return false;
  }
  starts_ = static_cast<int>(j["starts"].get<int64_t>());
  if (j["lastRequest"].is_number_integer()) lastRequest_ = j["lastRequest"].get<int64_t>();
  rated_ = j["rated"].get<bool>();
  return true;
}

void SimRatingService::Save() {
  nlohmann::json j;
  j["starts"] = starts_;
  j["lastRequest"] = lastRequest_ ? nlohmann::json(*lastRequest_) : nlohmann::json(nullptr);
  j["rated"] = rated_;
  // Written beside the state and renamed over it, so a crash leaves the old state or the new one.
  const std::string tmp = path_ + ".tmp";
  bool ok = false;
  std::error_code ec;
  // A leftover at the temporary name (even a FIFO) is removed, never opened.
  std::filesystem::remove(tmp, ec);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    ok = out && (out << j.dump() << "\n") && out.flush();
  }
  if (ok) std::filesystem::rename(tmp, path_, ec);
  if (ok && !ec) return;
  std::filesystem::remove(tmp, ec);
  if (saveFailureLogged_) return;
  saveFailureLogged_ = true;
  Debug::LogWarning("rating: cannot write the state file " + path_ + "; its limits hold for this start only");
}

bool SimRatingService::MayRequest() {
  // starts_ includes the current start, so with 3 quiet starts the fourth is the first that may
  // ask.
  if (damaged_ || askedThisStart_ || rated_ || starts_ <= kQuietStarts) return false;
  if (!lastRequest_) return true;
  // A clock set back before the last request counts as too soon.
  const int64_t now = Now();
  // The wait is 2592000 seconds: a request at 1000000 allows the next from 3592000 on.
  return now >= *lastRequest_ && now - *lastRequest_ >= kMinSecondsBetween;
}

void SimRatingService::ShowPrompt() {
  if (!MayRequest()) return;
  askedThisStart_ = true;
  // Recorded when the prompt appears, not when it is answered, so quitting without an answer still
  // starts the wait.
  lastRequest_ = Now();
  showing_ = true;
  Save();
}

void SimRatingService::Answer(Choice c) {
  if (!showing_) return;
  showing_ = false;
  if (c == Choice::Rate) {
    rated_ = true;
    Save();
    Debug::Log("rating: the player chose to rate the game");
  }
}
