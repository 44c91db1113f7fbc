#pragma once
// `mergelanes replay FILE`: plays a recorded game again from its starting save, with its time steps and
// input events, and checks the state at the end of every recorded second.
//
// Exit codes: 0 when every state matched; 1 when the replay parts from the recording (the message names
// the first second where they part and the first dump field that differs); 2 when the file is not a
// sound replay. The replay runs in a fresh temporary save folder and never touches the player's.

#include <functional>
#include <iosfwd>
#include <string>

class GameSession;

struct ReplayRun {
  std::string path;
  std::string assetsDir;
  /// Called after every frame with its time step (a window draws it and keeps the pace); false ends
  /// the replay early. Empty: headless, as fast as the CPU allows.
  std::function<bool(GameSession&, float dt)> afterFrame;
  /// Called once the session is made, before it starts (a window links itself to it here).
  std::function<void(GameSession&)> onSession;
};

int RunReplay(const ReplayRun& run, std::ostream& out, std::ostream& err);
