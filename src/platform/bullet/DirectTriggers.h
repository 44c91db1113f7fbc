#pragma once
// Kinematic trigger boxes that can only ever meet static boxes (money drops on their way to the
// collector's volumes) are kept out of the Bullet world: a broadphase that re-files hundreds of
// moving boxes every step costs far more than testing each against the few static boxes of the
// layers it meets. Each such pair is tested exactly as Bullet's box-box algorithm tests it (the
// same detector, the same persistent manifold with its contact refresh, the body entered first as
// body 0), so the contact report cannot tell the two apart.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "platform/bullet/BulletBridge.h"

namespace mlbullet {

class DirectTriggers {
 public:
  /// A pair with a manifold, tested each step while the two boxes' bounds are near each other.
  struct Pair {
    int direct, other;  // slots
    uint32_t directGen, otherGen;
    btPersistentManifold* manifold;
    bool seen;
  };

  ~DirectTriggers();

  /// Tests every direct entry against the static boxes of the layers it meets (`staticsByLayer`,
  /// slots by layer) and brings their manifolds up to date. `direct` lists the direct slots.
  void Update(const std::vector<int>& direct, const std::vector<int> (&staticsByLayer)[32], const uint32_t* layerMatrix,
              std::vector<BodyEntry>& entries);
  /// Forgets the pairs of a slot that leaves the world or the direct path.
  void DropPairsOf(int slot);
  /// The manifolds of the pairs, for the contact report.
  const std::vector<btPersistentManifold*>& manifolds() const { return manifolds_; }
  void Reserve(size_t pairs);

 private:
  btPersistentManifold* NewManifold(const btCollisionObject* a, const btCollisionObject* b);
  void Release(size_t index);

  std::vector<Pair> pairs_;
  std::vector<btPersistentManifold*> manifolds_;  // of pairs_, same order
  std::vector<btPersistentManifold*> free_;
};

}  // namespace mlbullet
