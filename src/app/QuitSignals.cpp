#include "app/QuitSignals.h"

#include <signal.h>

#include <cstring>

namespace {

volatile sig_atomic_t gSignalled = 0;

void Note(int) { gSignalled = 1; }

}  // namespace

void InstallQuitSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = Note;
  sigemptyset(&sa.sa_mask);
  // The handler is reset to the default by its first run: the second signal is not caught.
  sa.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool QuitSignalled() { return gSignalled != 0; }
