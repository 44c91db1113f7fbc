/*
 * Files each body's proxy in a bucket picked by its collision group and finds pairs by testing
 * list against list. createProxy, setAabb and destroyProxy keep the lists and bounds up to date,
 * while new pairs wait for calculateOverlappingPairs, which drops the stale ones before it looks
 * for more. The count of pairings serves as a clock: how long ago a proxy was last set decides
 * whether its padded bounds become tight again. The partner queries share one cached gathering for
 * a single group and mask, which the caller must have forgotten whenever a partner may have moved.
 */
#include "platform/bullet/LayeredBroadphase.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>

namespace mlbullet {

namespace {

/// The padding btDbvtBroadphase adds to a leaf that it stretches.
constexpr btScalar kMargin = 0.05f;

// A group with exactly one bit set goes to the bucket of that bit's index: 8 gives 8 & 7 = 0 and
// three trailing zeros, so bucket 3. 6 gives 6 & 5 = 4 and goes to bucket 32. Zero must be caught
// before __builtin_ctz, whose result for it is undefined.
int BucketOf(int group) {
  const auto g = static_cast<uint32_t>(group);
  if (g == 0 || (g & (g - 1)) != 0) return 32;
  return __builtin_ctz(g);
}

}  // namespace

LayeredBroadphase::LayeredBroadphase(float prediction) : prediction_(prediction) {}

LayeredBroadphase::~LayeredBroadphase() = default;

void LayeredBroadphase::Reserve(const size_t (&perLayer)[32], size_t proxies, size_t pairs) {
  all_.reserve(proxies);
  free_.reserve(proxies);
  // all_ owns the proxies for good and free_ lists those not in use, so createProxy makes a new
  // one only when free_ has run out.
  while (all_.size() < proxies) {
    all_.push_back(std::make_unique<Proxy>());
    free_.push_back(all_.back().get());
  }
  for (int i = 0; i < 32; ++i) {
    buckets_[i].moving.reserve(perLayer[i]);
    buckets_[i].resting.reserve(perLayer[i]);
    buckets_[i].parked.reserve(perLayer[i]);
  }
  partners_.along.reserve(proxies);
  partners_.across.reserve(proxies);
  // The pair cache grows its hash table only as pairs are added: add and drop as many pairs as
  // play may hold at once, between a few bodies that exist only for that (n of them make n(n-1)/2).
  btBroadphasePairArray& arr = pairs_.getOverlappingPairArray();
  if (static_cast<size_t>(arr.capacity()) >= pairs) return;
  btOverlapFilterCallback* filter = pairs_.getOverlapFilterCallback();
  // The dummies have no collision object behind them, so the installed filter must not be asked
  // about them. Without one, the cache compares groups and masks, which AllFilter passes.
  pairs_.setOverlapFilterCallback(nullptr);
  // Finds the smallest n that makes enough pairs: for 10 pairs it goes 1, 3, 6, 10 and stops at n
  // = 5.
  size_t n = 2;
  while (n * (n - 1) / 2 < pairs) ++n;
  std::vector<std::unique_ptr<Proxy>> dummies;
  dummies.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    dummies.push_back(std::make_unique<Proxy>());
    dummies.back()->m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    dummies.back()->m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    // The cache tells pairs apart by these ids, so they must differ among the dummies, and being
    // negative they cannot match those of createProxy, which count up from 1.
    dummies.back()->m_uniqueId = -1 - static_cast<int>(i);
  }
  size_t added = 0;
  for (size_t i = 0; i < n && added < pairs; ++i)
    for (size_t j = i + 1; j < n && added < pairs; ++j, ++added)
      pairs_.addOverlappingPair(dummies[i].get(), dummies[j].get());
  for (const auto& d : dummies) pairs_.removeOverlappingPairsContainingProxy(d.get(), nullptr);
  pairs_.setOverlapFilterCallback(filter);
}

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int /*shapeType*/,
                                                  void* userPtr, int group, int mask, btDispatcher* /*dispatcher*/) {
  Proxy* p;
  if (free_.empty()) {
    all_.push_back(std::make_unique<Proxy>());
    p = all_.back().get();
  } else {
    p = free_.back();
    free_.pop_back();
  }
  // A reused proxy still holds its former body's values, so all of its fields are written again,
  // with a new id.
  p->m_clientObject = userPtr;
  p->m_collisionFilterGroup = group;
  p->m_collisionFilterMask = mask;
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  p->leaf = btDbvtVolume::FromMM(aabbMin, aabbMax);
  p->setAt = pairings_;
  p->m_uniqueId = ++nextId_;
  // pairings_ starts at 0 and only grows, so -1 makes HasPairs false until a pairing has found
  // this proxy a partner.
  p->pairedAt = -1;
  p->bucket = BucketOf(group);
  const auto* obj = static_cast<const btCollisionObject*>(userPtr);
  p->resting = obj && obj->isStaticObject();
  p->parked = false;
  // ListOf reads bucket, resting and parked, so these must be set by now.
  std::vector<Proxy*>& list = ListOf(p);
  p->index = static_cast<int>(list.size());
  list.push_back(p);
  return p;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto* p = static_cast<Proxy*>(proxy);
  pairs_.removeOverlappingPairsContainingProxy(p, dispatcher);
  std::vector<Proxy*>& list = ListOf(p);
  // The last proxy of the list fills the gap and learns its new index, which keeps removal cheap
  // but does not keep the order. If p is itself the last, it is written over itself and then
  // popped.
  list[static_cast<size_t>(p->index)] = list.back();
  list[static_cast<size_t>(p->index)]->index = p->index;
  list.pop_back();
  p->m_clientObject = nullptr;
  free_.push_back(p);
}

// A proxy set when pairings_ was 5 is still awake at 6, with a difference of 1, and counts as
// asleep from 7 on.
bool LayeredBroadphase::Resting(const Proxy* p) const {
  // A dynamic body whose bounds were not set in the last two pairings is asleep: the tree files it
  // among the resting bodies with tight bounds. Static and kinematic bodies are refreshed by
  // Bullet's own step every step, so they never are.
  if (pairings_ - p->setAt < 2 || p->resting) return false;
  const auto* obj = static_cast<const btCollisionObject*>(p->m_clientObject);
  return obj && !obj->isStaticOrKinematicObject();
}

// Tightens the stored leaf on demand, which is why the field is mutable: even a const query may
// write to it. Code that reads leaf directly sees the old padding until this has run.
const btDbvtVolume& LayeredBroadphase::Leaf(Proxy* p) const {
  if (Resting(p)) p->leaf = btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax);
  return p->leaf;
}

btDbvtVolume LayeredBroadphase::NextLeaf(const Proxy* p, const btVector3& aabbMin, const btVector3& aabbMax) const {
  // btDbvtBroadphase::setAabb's rules for a leaf of the tree of moving bodies.
  btDbvtVolume aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
  if (Resting(p)) return aabb;                 // back among the moving bodies, with tight bounds
  if (!Intersect(p->leaf, aabb)) return aabb;  // a teleport
  // Small moves inside the padding leave the leaf as it is, so pairs do not come and go with each
  // of them.
  if (p->leaf.Contain(aabb)) return p->leaf;
  // The direction of the stretch comes from the shift of the minimum corner, its size from the old
  // half extents. With a half extent of 0.5 and a prediction of 0.1, an axis is stretched by 0.05,
  // downwards if the minimum fell and upwards otherwise, even if it stayed put. The margin is
  // added on both sides besides.
  const btVector3 delta = aabbMin - p->m_aabbMin;
  btVector3 velocity(((p->m_aabbMax - p->m_aabbMin) / 2) * prediction_);
  if (delta[0] < 0) velocity[0] = -velocity[0];
  if (delta[1] < 0) velocity[1] = -velocity[1];
  if (delta[2] < 0) velocity[2] = -velocity[2];
  aabb.Expand(btVector3(kMargin, kMargin, kMargin));
  aabb.SignedExpand(velocity);
  return aabb;
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher* /*dispatcher*/) {
  auto* p = static_cast<Proxy*>(proxy);
  // NextLeaf needs the old bounds and the old setAt, so it has to run before they are overwritten.
  p->leaf = NextLeaf(p, aabbMin, aabbMax);
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  p->setAt = pairings_;
}

void LayeredBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void LayeredBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& cb,
                                const btVector3& aabbMin, const btVector3& aabbMax) {
  for (int i = 0; i < kBuckets; ++i) {
    Bucket& b = buckets_[i];
    // Bucket 32 stands for no single layer, so it is searched whatever queryLayers holds; the test
    // of i also keeps the shift below 32 bits.
    if (i < 32 && (queryLayers & (1u << i)) == 0) continue;
    for (std::vector<Proxy*>* list : {&b.moving, &b.resting, &b.parked}) {
      for (Proxy* p : *list) {
        btScalar lambda = cb.m_lambda_max;
        // The ray's bounds widened by the caster's (zero for rays), as Bullet's tree test does.
        const btDbvtVolume& leaf = Leaf(p);
        // A leaf from 4 to 6 and a caster from -1 to 1 give 3 to 7, so the caster's centre line
        // can be tested as a plain ray.
        const btVector3 bounds[2] = {leaf.Mins() - aabbMax, leaf.Maxs() - aabbMin};
        if (!btRayAabb2(rayFrom, cb.m_rayDirectionInverse, cb.m_signs, bounds, lambda, 0.0f, cb.m_lambda_max)) continue;
        cb.process(p);
      }
    }
  }
  (void)rayTo;
}

void LayeredBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& cb) {
  for (int i = 0; i < kBuckets; ++i) {
    if (i < 32 && (queryLayers & (1u << i)) == 0) continue;
    for (std::vector<Proxy*>* list : {&buckets_[i].moving, &buckets_[i].resting, &buckets_[i].parked})
      for (Proxy* p : *list)
        if (Intersect(Leaf(p), btDbvtVolume::FromMM(aabbMin, aabbMax))) cb.process(p);
  }
}

bool LayeredBroadphase::Meet(const Proxy* a, const Proxy* b) {
  return (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
         (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
}

// Reads the leaves as stored, so the pairing must have called Leaf on the moving bodies first.
bool LayeredBroadphase::Overlap(const Proxy* a, const Proxy* b) { return Intersect(a->leaf, b->leaf); }

void LayeredBroadphase::Pair(Proxy* a, Proxy* b) {
  // The cache returns the existing entry for a pair it already holds, so offering the same pair in
  // each pairing makes no duplicates.
  if (Meet(a, b) && Overlap(a, b)) pairs_.addOverlappingPair(a, b);
}

void LayeredBroadphase::PairLists(const std::vector<Proxy*>& a, const std::vector<Proxy*>& b, bool same) {
  // For a list paired with itself, starting at i + 1 visits three bodies as (0,1), (0,2), (1,2):
  // no body meets itself and no pair comes twice.
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = same ? i + 1 : 0; j < b.size(); ++j) Pair(a[i], b[j]);
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  // Counted up before anything else, so that the ages read by Leaf and the stamps written at the
  // end belong to this pairing.
  ++pairings_;
  // The moving lists are enough: Resting is false for the static bodies in the resting lists, and
  // parked ones are not paired.
  for (Bucket& b : buckets_)
    for (Proxy* p : b.moving) Leaf(p);
  btBroadphasePairArray& arr = pairs_.getOverlappingPairArray();
  for (int i = 0; i < arr.size();) {
    const auto* a = static_cast<const Proxy*>(arr[i].m_pProxy0);
    const auto* b = static_cast<const Proxy*>(arr[i].m_pProxy1);
    if (Overlap(a, b) && Meet(a, b) && !a->parked && !b->parked) {
      ++i;
      continue;
    }
    pairs_.removeOverlappingPair(arr[i].m_pProxy0, arr[i].m_pProxy1, dispatcher);  // the last pair moves to i
  }
  // The buckets that hold bodies, in order: only pairs of those can pair anything.
  int held[kBuckets];
  int count = 0;
  for (int i = 0; i < kBuckets; ++i) {
    Bucket& b = buckets_[i];
    // The union of masks is a coarse test for whole buckets; Pair still checks each body's own
    // mask. Parked bodies are left out of it.
    b.meets = 0;
    if (b.moving.empty() && b.resting.empty()) continue;
    for (const Proxy* p : b.moving) b.meets |= p->m_collisionFilterMask;
    for (const Proxy* p : b.resting) b.meets |= p->m_collisionFilterMask;
    held[count++] = i;
  }
  for (int a = 0; a < count; ++a) {
    const int i = held[a];
    Bucket& bi = buckets_[i];
    // Starting at a takes each combination of two buckets once, and a bucket with itself too.
    for (int c = a; c < count; ++c) {
      const int j = held[c];
      Bucket& bj = buckets_[j];
      // For buckets 3 and 5, some mask in bucket 3 must hold 32 and some mask in bucket 5 must
      // hold 8. GroupOf gives all bits for bucket 32, so any mask that is not zero lets it
      // through.
      if ((bi.meets & GroupOf(j)) == 0 || (bj.meets & GroupOf(i)) == 0) continue;
      if (i == j) {
        PairLists(bi.moving, bi.moving, true);
        PairLists(bi.moving, bi.resting, false);
      } else {
        PairLists(bi.moving, bj.moving, false);
        PairLists(bi.moving, bj.resting, false);
        PairLists(bi.resting, bj.moving, false);
      }
    }
  }
  // Stamped after all removals and additions, so HasPairs can compare two numbers instead of
  // searching the cache.
  for (int i = 0; i < arr.size(); ++i) {
    static_cast<Proxy*>(arr[i].m_pProxy0)->pairedAt = pairings_;
    static_cast<Proxy*>(arr[i].m_pProxy1)->pairedAt = pairings_;
  }
}

void LayeredBroadphase::SetParked(btBroadphaseProxy* proxy, bool parked) {
  auto* p = static_cast<Proxy*>(proxy);
  if (p->parked == parked) return;
  std::vector<Proxy*>& from = ListOf(p);
  from[static_cast<size_t>(p->index)] = from.back();
  from[static_cast<size_t>(p->index)]->index = p->index;
  from.pop_back();
  // ListOf chooses by this flag, so it must change after the proxy has left the old list and
  // before the new one is looked up. Pairs the proxy already has stay until the next pairing drops
  // them.
  p->parked = parked;
  std::vector<Proxy*>& to = ListOf(p);
  p->index = static_cast<int>(to.size());
  to.push_back(p);
}

bool LayeredBroadphase::HasPairs(const btBroadphaseProxy* proxy) const {
  return static_cast<const Proxy*>(proxy)->pairedAt == pairings_;
}

void LayeredBroadphase::GatherPartners(const Proxy* p) {
  Partners& g = partners_;
  g.known = true;
  g.group = p->m_collisionFilterGroup;
  g.mask = p->m_collisionFilterMask;
  g.moving = false;
  g.dynamic.clear();
  g.along.clear();
  g.across.clear();
  g.acrossLength = 0.0f;
  constexpr float kAlong = 8.0f;  // longer than this in z: tested always
  for (int i = 0; i < kBuckets; ++i) {
    if ((g.mask & GroupOf(i)) == 0) continue;
    for (const std::vector<Proxy*>* list : {&buckets_[i].moving, &buckets_[i].resting, &buckets_[i].parked})
      for (Proxy* q : *list) {
        if (!Meet(p, q)) continue;
        const auto* obj = static_cast<const btCollisionObject*>(q->m_clientObject);
        if (!obj || !obj->isStaticOrKinematicObject()) {
          if (q != p) g.moving = true;
          // The list serves all proxies with this group and mask, so the gathering one is kept in
          // it and PartnerTest leaves out whichever proxy is asking.
          g.dynamic.push_back(q);
          continue;
        }
        const btDbvtVolume& leaf = Leaf(q);
        Box box;
        box.proxy = q;
        for (int k = 0; k < 3; ++k) {
          box.mn[k] = leaf.Mins()[k];
          box.mx[k] = leaf.Maxs()[k];
        }
        // Bounds that are not numbers are tested always too, which keeps the sort below well defined.
        const float length = box.mx[2] - box.mn[2];
        // Written as a negation because a comparison with NaN is false: length > kAlong would send
        // such a box to the sorted list.
        if (!(length <= kAlong)) {
          g.along.push_back(box);
        } else {
          g.across.push_back(box);
          g.acrossLength = std::max(g.acrossLength, length);
        }
      }
  }
  std::sort(g.across.begin(), g.across.end(), [](const Box& a, const Box& b) { return a.mn[2] < b.mn[2]; });
}

bool LayeredBroadphase::MeetsMovingBodies(const btBroadphaseProxy* proxy) {
  const auto* p = static_cast<const Proxy*>(proxy);
  // There is room for one group and mask, so calls that alternate between two kinds of proxy
  // gather anew each time.
  if (!partners_.known || partners_.group != p->m_collisionFilterGroup || partners_.mask != p->m_collisionFilterMask)
    GatherPartners(p);
  return partners_.moving;
}

namespace {
// btDbvtAabbMm's Intersect: closed bounds, and apart only when shown apart.
template <class B>
bool Overlaps(const B& b, const float (&mn)[3], const float (&mx)[3]) {
  return !(b.mx[0] < mn[0] || mx[0] < b.mn[0] || b.mx[1] < mn[1] || mx[1] < b.mn[1] || b.mx[2] < mn[2] ||
           mx[2] < b.mn[2]);
}
}  // namespace

template <class Visit>
bool LayeredBroadphase::VisitPartnerBoxes(const float (&mn)[3], const float (&mx)[3], Visit&& visit) const {
  for (const Box& b : partners_.along)
    if (Overlaps(b, mn, mx) && visit(b)) return true;
  const auto& across = partners_.across;
  // Boxes are sorted by where they start, so the longest length tells how far back one may start
  // and still reach the query. For z from 10 to 12 and a longest length of 3, the walk begins at
  // boxes starting at 7 and ends at the first one starting beyond 12.
  const float from = mn[2] - partners_.acrossLength;
  auto it = std::lower_bound(across.begin(), across.end(), from, [](const Box& b, float z) { return b.mn[2] < z; });
  for (; it != across.end() && it->mn[2] <= mx[2]; ++it)
    if (Overlaps(*it, mn, mx) && visit(*it)) return true;
  return false;
}

bool LayeredBroadphase::WouldPair(const btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax) {
  const auto* p = static_cast<const Proxy*>(proxy);
  // Partners that the step has yet to move have no final bounds to test, so the answer is yes
  // without looking further.
  if (MeetsMovingBodies(proxy)) return true;
  const btDbvtVolume leaf = NextLeaf(p, aabbMin, aabbMax);
  float mn[3], mx[3];
  for (int k = 0; k < 3; ++k) {
    mn[k] = leaf.Mins()[k];
    mx[k] = leaf.Maxs()[k];
  }
  return VisitPartnerBoxes(mn, mx, [](const Box&) { return true; });
}

void LayeredBroadphase::PartnerTest(const btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                    btBroadphaseAabbCallback& callback) {
  MeetsMovingBodies(proxy);  // gathers the partners of the proxy's group and mask, if not yet known
  const btDbvtVolume query = btDbvtVolume::FromMM(aabbMin, aabbMax);
  for (Proxy* q : partners_.dynamic)
    if (q != proxy && Intersect(Leaf(q), query)) callback.process(q);
  float mn[3], mx[3];
  for (int k = 0; k < 3; ++k) {
    mn[k] = aabbMin[k];
    mx[k] = aabbMax[k];
  }
  // Returning false keeps the walk going through all candidates. The gathered boxes are copies, so
  // the partner's leaf is tested again before it is reported.
  VisitPartnerBoxes(mn, mx, [&](const Box& b) {
    if (b.proxy != proxy && Intersect(Leaf(b.proxy), query)) callback.process(b.proxy);
    return false;
  });
}

void LayeredBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = btVector3(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
  aabbMax = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
}

}  // namespace mlbullet
