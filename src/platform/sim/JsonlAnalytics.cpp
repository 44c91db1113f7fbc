#include "platform/sim/JsonlAnalytics.h"

#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace {

std::string UtcNow() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace

std::string JsonlAnalytics::Line(std::string_view event, const std::vector<AnalyticsParam>& params,
                                 const std::string& utc) {
  nlohmann::ordered_json j;
  j["event"] = std::string(event);
  nlohmann::ordered_json p = nlohmann::ordered_json::object();
  for (const AnalyticsParam& a : params) std::visit([&](const auto& v) { p[a.name] = v; }, a.value);
  j["params"] = p;
  j["utc"] = utc;
  // Names or texts that are not valid UTF-8 are written with replacement characters, never thrown on.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonlAnalytics::Send(std::string_view event, const std::vector<AnalyticsParam>& params) {
  const std::string line = Line(event, params, UtcNow()) + "\n";
  std::FILE* f = std::fopen(path_.c_str(), "ab");
  bool ok = f != nullptr;
  int err = f ? 0 : errno;
  if (f) {
    ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    if (!ok) err = errno;
    if (std::fclose(f) != 0 && ok) {
      ok = false;
      err = errno;
    }
  }
  if (ok || failureLogged_) return;
  failureLogged_ = true;
  Debug::LogWarning("analytics: cannot write " + path_ + " (" + std::strerror(err) +
                    "); events that cannot be written are dropped");
}
