#pragma once
// Network reachability as the game sees it: the platform's report (the machine's interfaces, or the
// --network flag).

#include "engine/engine.h"

class CheckNetwork final : public Component {
 public:
  /// True when the platform reports the internet reachable by any means (carrier data or local
  /// network), false when it reports it not reachable.
  static bool IsNetworkReachability() {
    return Application::internetReachability() != NetworkReachability::NotReachable;
  }
};
