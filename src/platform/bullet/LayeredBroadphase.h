#pragma once
// A broadphase that files bodies by layer (their broadphase group bit) and pairs only layers that
// meet, and within those only bounds that overlap. The game's layers keep almost everything apart
// (bullets meet enemies and walls, enemies the lane ends, markers the wave check): a general tree
// over every body spends most of its time walking past partners the layer filter then throws away,
// and re-files every bullet in it each step. Resting (static) bodies are never paired with each
// other.
//
// Each body keeps the same padded bounds as a leaf of Bullet's tree broadphase would (stretched
// ahead of its motion when it leaves them, tight again after a teleport or, for a resting dynamic
// body, after two quiet steps), and pairs and queries test those: Bullet's narrow phase and ray
// casts are not exact (a ray can be reported to hit a box's plane just beside the box), so the
// broadphase's bounds decide some results, and these make the same decisions as the tree. Pairs
// exist while the padded bounds overlap; the solver's order does not depend on how they are stored
// (DynamicsWorld).

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace mlbullet {

class LayeredBroadphase : public btBroadphaseInterface {
 public:
  /// `prediction`: how far padded bounds are stretched ahead of a move, in half extents (as
  /// btDbvtBroadphase::setVelocityPrediction).
  explicit LayeredBroadphase(float prediction);
  ~LayeredBroadphase() override;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int group, int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
               const btVector3& aabbMin, const btVector3& aabbMax) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  /// Drops the pairs whose bounds no longer overlap and adds those that began to.
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  void printStats() override {}

  /// Room for `perLayer[l]` bodies on each layer l, `proxies` in all and `pairs` overlapping pairs,
  /// so that play up to those counts takes nothing from the heap.
  void Reserve(const size_t (&perLayer)[32], size_t proxies, size_t pairs);

  /// A parked proxy keeps its bounds and stays visible to queries but is paired with nothing: its
  /// body flies outside Bullet's world, and the physics system calls setAabb for it each step.
  void SetParked(btBroadphaseProxy* proxy, bool parked);
  /// Whether the proxy was in an overlapping pair at the end of the last pairing (pairs made since
  /// then are none: only pairings make them).
  bool HasPairs(const btBroadphaseProxy* proxy) const;
  /// Whether setAabb(proxy, aabbMin, aabbMax) now would give the proxy padded bounds that overlap
  /// those of a proxy it meets (parked ones aside), so that the next pairing would pair them.
  /// The partners' bounds are gathered once per group and mask until ForgetPartners: call it
  /// whenever a partner may have moved (before each step's free flights).
  bool WouldPair(const btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax);
  /// Whether a proxy the given one meets belongs to a body that is neither static nor kinematic
  /// (its bounds are only known once the step has moved it).
  bool MeetsMovingBodies(const btBroadphaseProxy* proxy);
  void ForgetPartners() { partners_.known = false; }
  /// aabbTest for one proxy's partners: calls back every other proxy it meets (layers both ways)
  /// whose padded bounds overlap the given ones, in no particular order. Answered from the partners
  /// gathered for its group and mask (as WouldPair is), so that it costs a search along z instead of
  /// a walk over every body of the layers it meets.
  void PartnerTest(const btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                   btBroadphaseAabbCallback& callback);

  /// Layers (bits) that rayTest and aabbTest look at: a query sets its layer mask here for its
  /// duration, so that the bodies of other layers are not even looked at.
  uint32_t queryLayers = ~0u;

 private:
  struct Proxy : btBroadphaseProxy {
    mutable btDbvtVolume leaf;  // the padded bounds
    int64_t setAt = 0;          // pairings done when the bounds were last set
    int64_t pairedAt = -1;      // the pairing at whose end it was last in a pair
    int bucket = 0;
    int index = 0;  // in its bucket's list
    bool resting = false;
    bool parked = false;
  };
  /// Bodies of one layer; bucket 32 holds those whose group is not a single layer bit.
  struct Bucket {
    std::vector<Proxy*> moving, resting, parked;
    int meets = 0;  // union of the masks of its bodies, as of the last pairing
  };
  static constexpr int kBuckets = 33;

  void Pair(Proxy* a, Proxy* b);
  void PairLists(const std::vector<Proxy*>& a, const std::vector<Proxy*>& b, bool same);
  static bool Meet(const Proxy* a, const Proxy* b);
  static bool Overlap(const Proxy* a, const Proxy* b);
  /// The padded bounds as the tree would hold them now.
  const btDbvtVolume& Leaf(Proxy* p) const;
  bool Resting(const Proxy* p) const;
  /// The padded bounds setAabb would give the proxy for these bounds.
  btDbvtVolume NextLeaf(const Proxy* p, const btVector3& aabbMin, const btVector3& aabbMax) const;
  std::vector<Proxy*>& ListOf(Proxy* p) {
    Bucket& b = buckets_[p->bucket];
    return p->parked ? b.parked : (p->resting ? b.resting : b.moving);
  }
  static int GroupOf(int bucket) { return bucket == 32 ? ~0 : (1 << bucket); }

  /// The padded bounds of every proxy that one group and mask meet, for WouldPair: those long in z
  /// (walls along the lanes) apart, the rest sorted by their near end in z.
  struct Box {
    float mn[3], mx[3];
    Proxy* proxy;
  };
  struct Partners {
    bool known = false;
    int group = 0, mask = 0;
    bool moving = false;          // a partner is dynamic
    std::vector<Proxy*> dynamic;  // those partners (the gathering proxy among them, if it is one)
    std::vector<Box> along, across;
    float acrossLength = 0.0f;  // the longest of `across` in z
  };
  void GatherPartners(const Proxy* p);
  /// Calls visit(box) for the gathered partner boxes whose bounds may overlap [mn, mx] (every one
  /// that does, and those whose bounds are not numbers), until it returns true; returns whether
  /// one did.
  template <class Visit>
  bool VisitPartnerBoxes(const float (&mn)[3], const float (&mx)[3], Visit&& visit) const;

  btHashedOverlappingPairCache pairs_;
  Partners partners_;
  Bucket buckets_[kBuckets];
  std::vector<std::unique_ptr<Proxy>> all_;  // every proxy made, for reuse
  std::vector<Proxy*> free_;
  int nextId_ = 0;
  float prediction_;
  int64_t pairings_ = 0;
};

}  // namespace mlbullet
