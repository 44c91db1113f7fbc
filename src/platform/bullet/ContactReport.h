#pragma once
// Contacts and trigger entries as a component engine reports them: once per new pair, to both sides,
// after each step. A pair touches when a point penetrates or the solver pushed the bodies apart (a
// bounce can start from a point a hair outside); a pair that touched keeps touching while its
// manifold holds points, so that resting contacts do not flicker in and out.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/bullet/BulletBridge.h"
#include "platform/bullet/DynamicsWorld.h"

namespace mlbullet {

/// A pair found touching by the physics system itself (a swept sphere against a box): `slotA` the
/// sphere, `slotB` the box, `normalOnB` the box's outward normal at `point`.
struct OwnContact {
  int slotA, slotB;
  Vector3 point, normalOnB;
};

class ContactReport {
 public:
  /// Finds the pairs touching after a step, against those of the step before, and calls the
  /// OnCollisionEnter / OnTriggerEnter hooks of both sides of each new pair. `entries` are the
  /// bodies by slot (the bodies' user index).
  /// `extra` are manifolds kept outside the dispatcher (DirectTriggers), treated the same; `own`
  /// the pairs touching that the physics system found itself.
  void Report(btCollisionDispatcher& dispatcher, const std::vector<btPersistentManifold*>& extra,
              const std::vector<OwnContact>& own, const std::vector<BodyEntry>& entries);
  /// Forgets the pairs of a body that left the world or turned between solid and trigger, so that it
  /// meets its partners anew.
  void DropPairsOf(int slot);
  /// Room for `pairs` touching pairs and as many new ones in a step, so that reports up to that
  /// size allocate nothing.
  void Reserve(size_t pairs);
  /// Whether the pair was touching after the last step.
  bool WasTouching(uint64_t key) const { return std::binary_search(prevPairs_.begin(), prevPairs_.end(), key); }
  /// Pairs touching after the last step.
  int pairCount() const { return static_cast<int>(prevPairs_.size()); }

  static uint64_t PairKey(int a, int b) {
    const auto lo = static_cast<uint32_t>(a < b ? a : b);
    const auto hi = static_cast<uint32_t>(a < b ? b : a);
    return (static_cast<uint64_t>(lo) << 32) | hi;
  }

 private:
  struct Touch {
    uint64_t key;
    const btPersistentManifold* manifold;  // null: own[point]
    int point;
    bool operator<(const Touch& o) const { return key < o.key; }
  };

  struct Event {
    int slotA, slotB;
    uint32_t genA, genB;
    bool trigger;
    Vector3 point, normalOnB, velA, velB;
  };

  void Consider(const btPersistentManifold* m);
  void Deliver(const std::vector<BodyEntry>& entries, int self, uint32_t selfGen, int other, uint32_t otherGen,
               const Event& ev, const Vector3& normal, const Vector3& relVel);

  std::vector<Touch> touching_;
  std::vector<uint64_t> prevPairs_;  // keys touching after the last step, sorted
  std::vector<uint64_t> nextPairs_;
  std::vector<Event> events_;
};

}  // namespace mlbullet
