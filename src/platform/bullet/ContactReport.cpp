/*
 * Turns the manifolds a step leaves behind into enter hooks for pairs that were not touching the
 * step before. Report gathers touching pairs from the dispatcher, the extra manifolds and the own
 * contacts, sorts them by key and merges them with the sorted keys of the last step. What a new
 * pair's hooks need is copied into events first, and the hooks run only when all events are made.
 * Consider reads the old keys while gathering, so they may be replaced only after that.
 */
#include "platform/bullet/ContactReport.h"

#include <algorithm>

namespace mlbullet {

void ContactReport::Reserve(size_t pairs) {
  touching_.reserve(pairs);
  prevPairs_.reserve(pairs);
  nextPairs_.reserve(pairs);
  events_.reserve(pairs);
}

// A slot can sit in either half of a key: slots 7 and 3 give 3 in the high half and 7 in the low
// one. Removal keeps the order of the rest, which the binary searches and the merge rely on.
void ContactReport::DropPairsOf(int slot) {
  const auto s = static_cast<uint32_t>(slot);
  prevPairs_.erase(
      std::remove_if(prevPairs_.begin(), prevPairs_.end(),
                     [s](uint64_t k) { return static_cast<uint32_t>(k >> 32) == s || static_cast<uint32_t>(k) == s; }),
      prevPairs_.end());
}

void ContactReport::Consider(const btPersistentManifold* m) {
  const int np = m->getNumContacts();
  if (np == 0) return;
  const int a = m->getBody0()->getUserIndex();
  const int b = m->getBody1()->getUserIndex();
  // Report later uses both indices to look up entries, so a body without a slot must not get past
  // here.
  if (a < 0 || b < 0 || a == b) return;
  const uint64_t key = PairKey(a, b);
  int best = -1;
  for (int p = 0; p < np; ++p) {
    const btManifoldPoint& pt = m->getContactPoint(p);
    if (pt.getDistance() <= 0.0f || pt.getAppliedImpulse() > 0.0f) {
      best = p;
      break;
    }
  }
  if (best < 0) {
    // No point presses now, so only a pair already known goes on. Point 0 exists because np is not
    // zero.
    if (!std::binary_search(prevPairs_.begin(), prevPairs_.end(), key)) return;
    best = 0;
  }
  touching_.push_back(Touch{key, m, best});
}

void ContactReport::Report(btCollisionDispatcher& dispatcher, const std::vector<btPersistentManifold*>& extra,
                           const std::vector<OwnContact>& own, const std::vector<BodyEntry>& entries) {
  touching_.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) Consider(dispatcher.getManifoldByIndexInternal(i));
  for (const btPersistentManifold* m : extra) Consider(m);
  for (size_t i = 0; i < own.size(); ++i)
    touching_.push_back(Touch{PairKey(own[i].slotA, own[i].slotB), nullptr, static_cast<int>(i)});
  // Only keys are compared, so several contacts of one pair end up side by side in no promised
  // order; the first supplies the event's point.
  std::sort(touching_.begin(), touching_.end());

  events_.clear();
  nextPairs_.clear();
  size_t j = 0;
  // Both lists ascend, so j never goes back. With old keys 3, 8 and touching keys 3, 5, 5, 8, only
  // the first 5 makes an event.
  for (size_t i = 0; i < touching_.size(); ++i) {
    const Touch& t = touching_[i];
    if (!nextPairs_.empty() && nextPairs_.back() == t.key) continue;
    nextPairs_.push_back(t.key);
    while (j < prevPairs_.size() && prevPairs_[j] < t.key) ++j;
    if (j < prevPairs_.size() && prevPairs_[j] == t.key) continue;
    Event ev;
    int sa, sb;
    if (const btPersistentManifold* m = t.manifold) {
      const btManifoldPoint& pt = m->getContactPoint(t.point);
      ev.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      ev.normalOnB = FromBt(pt.m_normalWorldOnB);
      // Sides follow the manifold's body order, not the key's, because the normal belongs to body
      // 1.
      sa = m->getBody0()->getUserIndex();
      sb = m->getBody1()->getUserIndex();
    } else {
      const OwnContact& c = own[static_cast<size_t>(t.point)];
      ev.point = c.point;
      ev.normalOnB = c.normalOnB;
      sa = c.slotA;
      sb = c.slotB;
    }
    const BodyEntry& ea = entries[static_cast<size_t>(sa)];
    const BodyEntry& eb = entries[static_cast<size_t>(sb)];
    ev.slotA = sa;
    ev.slotB = sb;
    ev.genA = ea.generation;
    ev.genB = eb.generation;
    ev.trigger = ea.trigger || eb.trigger;
    ev.velA = ea.preVelocity;
    ev.velB = eb.preVelocity;
    events_.push_back(ev);
  }
  // Swapped before the hooks run, so that a DropPairsOf called from one edits the list the next
  // step compares with.
  prevPairs_.swap(nextPairs_);

  // Callbacks may deactivate, despawn or destroy either side: every delivery re-checks that the
  // receiver is still in the world and that the other side still exists.
  for (size_t i = 0; i < events_.size(); ++i) {
    const Event ev = events_[i];
    Deliver(entries, ev.slotA, ev.genA, ev.slotB, ev.genB, ev, ev.normalOnB, ev.velA - ev.velB);
    // The other side sees both vectors reversed: speeds of 5 and 2 along an axis give 3 to the
    // first side and -3 to this one.
    Deliver(entries, ev.slotB, ev.genB, ev.slotA, ev.genA, ev, -ev.normalOnB, ev.velB - ev.velA);
  }
  events_.clear();
}

void ContactReport::Deliver(const std::vector<BodyEntry>& entries, int self, uint32_t selfGen, int other,
                            uint32_t otherGen, const Event& ev, const Vector3& normal, const Vector3& relVel) {
  if (!entries[static_cast<size_t>(self)].InWorld(selfGen)) return;
  const BodyEntry& eo = entries[static_cast<size_t>(other)];
  if (!eo.Alive(otherGen)) return;
  Collider* otherCollider = eo.collider;
  Rigidbody* otherBody = eo.body;
  GameObject* go = entries[static_cast<size_t>(self)].collider->gameObject;
  Collision col;
  col.collider = otherCollider;
  col.gameObject = otherCollider->gameObject;
  col.rigidbody = otherBody;
  col.relativeVelocity = relVel;
  col.contact.point = ev.point;
  col.contact.normal = normal;
  // The size is read again each round, since a hook may add or remove components, and both sides
  // are checked before go is used again.
  for (size_t k = 0; k < go->components().size(); ++k) {
    Component* comp = go->components()[k].get();
    if (ev.trigger) comp->OnTriggerEnter(otherCollider);
    else comp->OnCollisionEnter(col);
    if (!entries[static_cast<size_t>(self)].InWorld(selfGen)) return;
    if (!entries[static_cast<size_t>(other)].Alive(otherGen)) return;
  }
}

}  // namespace mlbullet
