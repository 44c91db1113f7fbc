#pragma once
// Exact tests against an oriented box (half extents `half`, pose `pose`, no margin): the first time a
// moving sphere touches it, how far a sphere overlaps it, and where a ray enters it. All in world
// units; times are fractions of the given displacement.

#include <btBulletDynamicsCommon.h>

namespace mlbullet {

struct OrientedBox {
  btTransform pose;
  btVector3 half;
};

/// The box's point nearest to `p`, and the unit direction from it to `p` (the box's outward normal
/// there; for a `p` inside the box, that of the face nearest to it, among the faces whose normal
/// `allowed` does not zero). `distance` is |p - nearest|, 0 inside.
struct BoxProximity {
  btVector3 nearest;
  btVector3 normal;
  btScalar distance;
  bool inside;
};
BoxProximity NearestOnBox(const OrientedBox& box, const btVector3& p, const btVector3& allowed);

/// The fraction t in [0, 1] of `move` at which a sphere of `radius` starting at `from` first touches
/// the box, or a negative value when it does not within the move. A sphere that starts overlapping
/// the box (or within rounding of its surface) reports no touch: that is for NearestOnBox to tell.
btScalar SweepSphere(const OrientedBox& box, const btVector3& from, const btVector3& move, btScalar radius);

/// Where the segment from `from` to `to` enters the box: the fraction in (0, 1] and the world normal
/// of the face it crosses. False when it misses or starts inside.
bool RayEntersBox(const OrientedBox& box, const btVector3& from, const btVector3& to, btScalar& fraction,
                  btVector3& normal);

}  // namespace mlbullet
