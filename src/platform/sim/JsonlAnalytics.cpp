#include "platform/sim/JsonlAnalytics.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/BoundedFile.h"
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
  // Only ever appended to a regular file: a FIFO in its place would block the game, a device
  // would swallow the events.
  int err = 0;
  const int fd = OpenRegularForAppend(path_, err);
  bool ok = fd >= 0;
  if (ok) {
    size_t done = 0;
    while (done < line.size()) {
      const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        err = n < 0 ? errno : EIO;
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && ok) {
      ok = false;
      err = errno;
    }
  }
  if (ok || failureLogged_) return;
  failureLogged_ = true;
  const std::string why = fd < 0 && err == EINVAL ? std::string("it is not a regular file") : std::strerror(err);
  Debug::LogWarning("analytics: cannot write " + path_ + " (" + why + "); events that cannot be written are dropped");
}
