#pragma once
// A hidden window for renderer tests. Without a DISPLAY it starts a private Xvfb for this test process
// (when Xvfb is installed) and stops it at exit; `whyNot` says why no window could be had.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display.h"

extern char** environ;

namespace render_test {

inline pid_t& XvfbPid() {
  static pid_t pid = 0;
  return pid;
}

inline void StopXvfb() {
  if (XvfbPid() > 0) {
    kill(XvfbPid(), SIGTERM);
    waitpid(XvfbPid(), nullptr, 0);
    XvfbPid() = 0;
  }
}

/// Makes sure DISPLAY names a running X server; false with the reason when none can be had.
inline bool EnsureXDisplay(std::string& whyNot) {
  const char* d = std::getenv("DISPLAY");
  if (d && *d) return true;
  if (access("/usr/bin/Xvfb", X_OK) != 0) {
    whyNot = "no DISPLAY and no Xvfb installed (run the tests under xvfb-run)";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    whyNot = "no DISPLAY, and no pipe to start Xvfb";
    return false;
  }
  const std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    whyNot = "no DISPLAY, and Xvfb could not be started";
    return false;
  }
  XvfbPid() = pid;
  std::atexit(StopXvfb);
  // Xvfb writes its display number once it accepts connections.
  char buf[32] = {};
  size_t got = 0;
  while (got < sizeof(buf) - 1) {
    const ssize_t n = read(fds[0], buf + got, 1);
    if (n <= 0 || buf[got] == '\n') break;
    ++got;
  }
  close(fds[0]);
  if (got == 0) {
    StopXvfb();
    whyNot = "no DISPLAY, and the Xvfb started for the test did not come up";
    return false;
  }
  buf[got] = '\0';
  setenv("DISPLAY", (std::string(":") + buf).c_str(), 1);
  return true;
}

/// A window for the test, hidden unless asked otherwise; null with the reason when none can be had.
inline std::unique_ptr<Display> OpenTestDisplay(int w, int h, std::string& whyNot, bool hidden = true) {
  if (!EnsureXDisplay(whyNot)) return nullptr;
  // Connected once and kept until the process ends, as the game keeps it: the GL driver then stays
  // loaded to the end and what it holds is still reachable there (a driver unloaded with the last
  // window leaves its allocations unreachable and unnamed in the leak check).
  PrepareDisplay();
  auto d = OpenDisplay(w, h, "render test", hidden);
  if (!d) whyNot = "no OpenGL 3.3 window could be opened on DISPLAY=" + std::string(std::getenv("DISPLAY"));
  return d;
}

/// Saves the shown frame as the PNG `path` and reads it back as RGB rows from the top; false, with a
/// test failure, when either step fails.
inline bool SaveAndRead(Display& display, const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  if (!display.SaveScreenshot(path)) {
    ADD_FAILURE() << "screenshot not written";
    return false;
  }
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!data) {
    ADD_FAILURE() << "screenshot not readable as PNG";
    return false;
  }
  rgb.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  stbi_image_free(data);
  return true;
}

/// Steps `world` one 60 Hz frame, renders it and returns the frame as RGB rows from the top (saved as
/// the PNG `path` on the way); empty, with a test failure, when that fails.
inline std::vector<uint8_t> Shoot(Display& display, World& world, const std::string& path) {
  EXPECT_TRUE(display.PumpEvents(world));
  world.Tick(1.0f / 60.0f);
  display.Render(world);
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  if (!SaveAndRead(display, path, w, h, rgb)) rgb.clear();
  return rgb;
}

/// r + g + b of the pixel of a frame from Shoot at game-screen coordinates (origin bottom left,
/// clamped to the screen).
inline int Brightness(const Display& display, const std::vector<uint8_t>& rgb, const Vector3& screen) {
  const int iw = display.screenWidth(), ih = display.screenHeight();
  const int x = std::clamp(static_cast<int>(screen.x), 0, iw - 1);
  const int y = std::clamp(ih - 1 - static_cast<int>(screen.y), 0, ih - 1);
  const size_t i = (static_cast<size_t>(y) * iw + x) * 3;
  if (i + 2 >= rgb.size()) return -1;
  return rgb[i] + rgb[i + 1] + rgb[i + 2];
}

}  // namespace render_test
