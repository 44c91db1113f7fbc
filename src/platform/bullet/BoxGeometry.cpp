#include "platform/bullet/BoxGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mlbullet {

namespace {

constexpr btScalar kNone = -1.0f;
constexpr btScalar kTiny = 1e-12f;

/// Entry fraction of the segment a + t d, t in [0, 1], into the box |x_k| <= h_k, or kNone (a miss,
/// or a start inside). `axis` gets the axis whose slab is entered last (the face crossed).
btScalar SlabEntry(const btVector3& a, const btVector3& d, const btVector3& h, int& axis) {
  btScalar enter = -std::numeric_limits<btScalar>::infinity();
  btScalar exit = std::numeric_limits<btScalar>::infinity();
  axis = -1;
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(d[k]) < kTiny) {
      if (std::fabs(a[k]) > h[k]) return kNone;
      continue;
    }
    btScalar t1 = (-h[k] - a[k]) / d[k];
    btScalar t2 = (h[k] - a[k]) / d[k];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      axis = k;
    }
    exit = std::min(exit, t2);
  }
  if (axis < 0 || enter > exit || enter < 0.0f || enter > 1.0f) return kNone;
  return enter;
}

/// First fraction at which |m + t e| = r, with m outside that radius; kNone when never within [0, 1].
btScalar RoundEntry(btScalar mm, btScalar me, btScalar ee, btScalar r) {
  const btScalar c = mm - r * r;
  if (c < 0.0f || ee < kTiny || me >= 0.0f) return kNone;  // inside already, or not approaching
  const btScalar disc = me * me - ee * c;
  if (disc < 0.0f) return kNone;
  const btScalar t = (-me - std::sqrt(disc)) / ee;
  return (t >= 0.0f && t <= 1.0f) ? t : kNone;
}

void Keep(btScalar t, btScalar& best) {
  if (t >= 0.0f && (best < 0.0f || t < best)) best = t;
}

}  // namespace

BoxProximity NearestOnBox(const OrientedBox& box, const btVector3& p, const btVector3& allowed) {
  const btMatrix3x3& basis = box.pose.getBasis();
  const btVector3 a = box.pose.invXform(p);
  const btVector3& h = box.half;
  btVector3 c(std::clamp(a.x(), -h.x(), h.x()), std::clamp(a.y(), -h.y(), h.y()), std::clamp(a.z(), -h.z(), h.z()));
  BoxProximity out;
  const btVector3 gap = a - c;
  const btScalar len = gap.length();
  if (len > 0.0f) {
    out.inside = false;
    out.distance = len;
    out.nearest = box.pose(c);
    out.normal = basis * (gap / len);
    return out;
  }
  // Inside: out through the nearest face the body may move towards.
  int axis = -1;
  btScalar depth = std::numeric_limits<btScalar>::infinity();
  for (int k = 0; k < 3; ++k) {
    if ((basis.getColumn(k) * allowed).length2() < 0.25f) continue;
    const btScalar dk = h[k] - std::fabs(a[k]);
    if (dk < depth) {
      depth = dk;
      axis = k;
    }
  }
  if (axis < 0) axis = 0;
  const btScalar sign = a[axis] < 0.0f ? -1.0f : 1.0f;
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  c[axis] = sign * h[axis];
  out.inside = true;
  out.distance = 0.0f;
  out.nearest = box.pose(c);
  out.normal = basis * n;
  return out;
}

btScalar SweepSphere(const OrientedBox& box, const btVector3& from, const btVector3& move, btScalar radius) {
  // The sphere's centre against the box grown by the radius: three boxes grown along one axis each,
  // twelve edge cylinders and eight corner spheres, whose union that is.
  const btVector3 a = box.pose.invXform(from);
  const btVector3 d = box.pose.getBasis().transpose() * move;
  const btVector3& h = box.half;
  btScalar best = kNone;
  for (int k = 0; k < 3; ++k) {
    btVector3 grown = h;
    grown[k] += radius;
    int axis;
    Keep(SlabEntry(a, d, grown, axis), best);
  }
  for (int k = 0; k < 3; ++k) {
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    const btScalar ee = d[i] * d[i] + d[j] * d[j];
    for (int si = -1; si <= 1; si += 2) {
      for (int sj = -1; sj <= 1; sj += 2) {
        const btScalar mi = a[i] - si * h[i], mj = a[j] - sj * h[j];
        const btScalar t = RoundEntry(mi * mi + mj * mj, mi * d[i] + mj * d[j], ee, radius);
        if (t >= 0.0f && std::fabs(a[k] + t * d[k]) <= h[k]) Keep(t, best);
      }
    }
  }
  const btScalar dd = d.length2();
  for (int corner = 0; corner < 8; ++corner) {
    const btVector3 v((corner & 1) ? h.x() : -h.x(), (corner & 2) ? h.y() : -h.y(), (corner & 4) ? h.z() : -h.z());
    const btVector3 m = a - v;
    Keep(RoundEntry(m.length2(), m.dot(d), dd, radius), best);
  }
  return best;
}

bool RayEntersBox(const OrientedBox& box, const btVector3& from, const btVector3& to, btScalar& fraction,
                  btVector3& normal) {
  const btVector3 a = box.pose.invXform(from);
  const btVector3 d = box.pose.invXform(to) - a;
  int axis;
  const btScalar t = SlabEntry(a, d, box.half, axis);
  if (!(t > 0.0f)) return false;
  btVector3 n(0, 0, 0);
  n[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
  fraction = t;
  normal = box.pose.getBasis() * n;
  return true;
}

}  // namespace mlbullet
