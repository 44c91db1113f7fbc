#pragma once
// Return component of a pooled one-shot sound player: puts its object back into the pool once the
// clip has had time to play.

#include "engine/engine.h"

class DelKeepClip : public Component {
 public:
  /// Returns this object to the pool after fTime seconds, if it is still out then. A later return or
  /// spawn of the object cancels the pending return.
  void SetDelTime(float fTime);
};
