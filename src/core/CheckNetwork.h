#pragma once
// Network reachability as the game sees it.

#include "platform/engine.h"

class CheckNetwork : public Component {
 public:
  /// True when the platform reports the internet reachable by any means.
  static bool IsNetworkReachability() {
    return Application::internetReachability() != NetworkReachability::NotReachable;
  }
};
