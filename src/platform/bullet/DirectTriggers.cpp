/*
 * Finds contacts between direct boxes and static boxes without a broadphase, keeping one
 * persistent manifold for each near pair. Update marks all pairs unseen, tests each direct slot
 * against the static slots of its layers, makes or reuses the pair's manifold, and at the end
 * releases pairs that stayed unseen. The pair list and the manifold list run in parallel, so a
 * change to one must be made to the other at the same index. Released manifolds wait in a free
 * list for the next new pair.
 */
#include "platform/bullet/DirectTriggers.h"

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>

#include <algorithm>

namespace mlbullet {

namespace {

/// Bounds this much apart (plus three contact-breaking thresholds) hold no contact point that the
/// manifold's refresh would keep, so the pair can be dropped.
constexpr float kSlack = 0.25f;
constexpr size_t kManifoldsMade = 256;

// Thresholds of 0.02 and 0.01 give a margin of 0.25 + 0.06 = 0.31: a gap of 0.3 on an axis is
// still near, while 0.32 on a single axis rules the pair out.
bool Near(const BodyEntry& a, const BodyEntry& b) {
  const float s = kSlack + 3.0f * std::max(a.breakThreshold, b.breakThreshold);
  return a.aabbMin.x <= b.aabbMax.x + s && b.aabbMin.x <= a.aabbMax.x + s && a.aabbMin.y <= b.aabbMax.y + s &&
         b.aabbMin.y <= a.aabbMax.y + s && a.aabbMin.z <= b.aabbMax.z + s && b.aabbMin.z <= a.aabbMax.z + s;
}

}  // namespace

// A manifold is in exactly one of these two lists, so it is deleted once; pairs_ only repeats the
// pointers of manifolds_.
DirectTriggers::~DirectTriggers() {
  for (btPersistentManifold* m : manifolds_) delete m;
  for (btPersistentManifold* m : free_) delete m;
}

// Manifolds in use count too, so a later call adds only what is missing. On an empty object, 100
// pairs make 100 manifolds and 1000 make 256; beyond that NewManifold allocates.
void DirectTriggers::Reserve(size_t pairs) {
  pairs_.reserve(pairs);
  manifolds_.reserve(pairs);
  free_.reserve(pairs);
  // Manifolds for the pairs near the static boxes at one moment: a few per box.
  const size_t made = std::min<size_t>(pairs, kManifoldsMade);
  while (free_.size() + manifolds_.size() < made) free_.push_back(new btPersistentManifold());
}

btPersistentManifold* DirectTriggers::NewManifold(const btCollisionObject* a, const btCollisionObject* b) {
  // The thresholds Bullet's dispatcher gives a new manifold (relative breaking threshold on).
  const btScalar breaking = std::min(a->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                                     b->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold));
  const btScalar processing = std::min(a->getContactProcessingThreshold(), b->getContactProcessingThreshold());
  if (free_.empty()) return new btPersistentManifold(a, b, 0, breaking, processing);
  btPersistentManifold* m = free_.back();
  free_.pop_back();
  // A reused manifold still carries the bodies and thresholds of its former pair, so all of them
  // are replaced.
  m->clearManifold();
  m->setBodies(a, b);
  m->setContactBreakingThreshold(breaking);
  m->setContactProcessingThreshold(processing);
  return m;
}

// Fills the gap with the last pair, in both lists alike. The order changes, so a loop that
// releases must look at the same index again.
void DirectTriggers::Release(size_t index) {
  btPersistentManifold* m = pairs_[index].manifold;
  m->clearManifold();
  free_.push_back(m);
  pairs_[index] = pairs_.back();
  pairs_.pop_back();
  manifolds_[index] = manifolds_.back();
  manifolds_.pop_back();
}

void DirectTriggers::DropPairsOf(int slot) {
  for (size_t i = 0; i < pairs_.size();) {
    if (pairs_[i].direct == slot || pairs_[i].other == slot) Release(i);
    else ++i;
  }
}

void DirectTriggers::Update(const std::vector<int>& direct, const std::vector<int> (&staticsByLayer)[32],
                            const uint32_t* layerMatrix, std::vector<BodyEntry>& entries) {
  for (Pair& p : pairs_) p.seen = false;
  for (const int slot : direct) {
    const BodyEntry& d = entries[static_cast<size_t>(slot)];
    uint32_t mask = layerMatrix[d.layer];
    while (mask) {
      // Takes the lowest set bit, then clears it: a mask of 20 gives layer 2, then layer 4. The
      // loop condition keeps zero away from __builtin_ctz, whose result is undefined for it.
      const int layer = __builtin_ctz(mask);
      mask &= mask - 1;
      for (const int other : staticsByLayer[layer]) {
        const BodyEntry& s = entries[static_cast<size_t>(other)];
        if (!Near(d, s)) continue;
        Pair* pair = nullptr;
        // The match is by slots alone, so DropPairsOf must run before a slot passes to another
        // body.
        for (Pair& p : pairs_)
          if (p.direct == slot && p.other == other) {
            pair = &p;
            break;
          }
        // Body 0 is the one that entered the world first, as in Bullet's pair cache.
        const bool directFirst = d.addSerial < s.addSerial;
        const btCollisionObject* o0 = directFirst ? d.rigid : s.rigid;
        const btCollisionObject* o1 = directFirst ? s.rigid : d.rigid;
        if (!pair) {
          pairs_.push_back(Pair{slot, other, d.generation, s.generation, NewManifold(o0, o1), false});
          manifolds_.push_back(pairs_.back().manifold);
          // Taken after the push, which may have moved the whole list.
          pair = &pairs_.back();
        }
        pair->seen = true;
        btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
        btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
        btManifoldResult result(&w0, &w1);
        result.setPersistentManifold(pair->manifold);
        btDiscreteCollisionDetectorInterface::ClosestPointInput input;
        input.m_maximumDistanceSquared = BT_LARGE_FLOAT;
        input.m_transformA = o0->getWorldTransform();
        input.m_transformB = o1->getWorldTransform();
        // The casts are unchecked: both shapes must be boxes.
        btBoxBoxDetector detector(static_cast<const btBoxShape*>(o0->getCollisionShape()),
                                  static_cast<const btBoxShape*>(o1->getCollisionShape()));
        detector.getClosestPoints(input, result, nullptr);
        // Points kept from earlier steps are measured again at the new poses, and those that
        // drifted past the breaking threshold are dropped.
        result.refreshContactPoints();
      }
    }
  }
  for (size_t i = 0; i < pairs_.size();) {
    // Unseen means that the bounds moved apart, the layers no longer meet, or a slot left its
    // list.
    if (!pairs_[i].seen) Release(i);
    else ++i;
  }
}

}  // namespace mlbullet
