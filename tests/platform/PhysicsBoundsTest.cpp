// The physics system works out its bodies' bounds from their shapes' cached dimensions instead of
// asking the engine's shapes: they must be the engine's bounds to the bit, or broadphase pairs and
// ray candidates (and so the game's results) would drift apart from the engine's.

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/bullet/BulletBridge.h"

namespace {

bool SameBits3(const btVector3& a, const btVector3& b) { return std::memcmp(&a, &b, 3 * sizeof(btScalar)) == 0; }

std::string Show(const btVector3& v) {
  return std::to_string(v.x()) + " " + std::to_string(v.y()) + " " + std::to_string(v.z());
}

const btTransform kPoses[] = {
    btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 0)),
    btTransform(btQuaternion::getIdentity(), btVector3(-3.25f, 0.5f, 117.1f)),
    btTransform(btQuaternion(btVector3(0, 1, 0), 0.5235988f), btVector3(1.1f, 0.0f, -7.3f)),
    btTransform(btQuaternion(btVector3(1, 0, 0), 1.5707964f), btVector3(0.0f, 2.0f, 40.0f)),
    btTransform(btQuaternion(btVector3(0.3f, 0.9f, -0.2f).normalized(), 2.7f), btVector3(-12.5f, 3.3f, 0.01f)),
    btTransform(btQuaternion(btVector3(0, 0, 1), 1e-4f), btVector3(1e3f, -1e3f, 5.0f)),
};

/// Checks the cached-dimension bounds of the shape against the engine's at every pose.
void ExpectTheEnginesBounds(btConvexInternalShape& shape, bool box, const std::string& what) {
  mlbullet::BodyEntry e;
  e.box = box;
  e.shape = &shape;
  mlbullet::CacheShapeBounds(e);
  for (const btTransform& pose : kPoses) {
    btVector3 mn, mx, engineMin, engineMax;
    mlbullet::ShapeBounds(e, pose, mn, mx);
    shape.getAabb(pose, engineMin, engineMax);
    EXPECT_TRUE(SameBits3(mn, engineMin) && SameBits3(mx, engineMax))
        << what << " at " << Show(pose.getOrigin()) << ": " << Show(mn) << " / " << Show(mx) << " against "
        << Show(engineMin) << " / " << Show(engineMax);
  }
}

TEST(PhysicsBounds, BoxBoundsAreTheEnginesToTheBit) {
  // Half extents in world units: thin walls, lane floors, enemies, tiny drops (margin below 0.04).
  const btVector3 halves[] = {{0.3f, 1.0f, 1.0f}, {2.0f, 0.05f, 40.0f}, {0.2f, 0.5f, 0.2f}, {0.01f, 0.02f, 0.015f}};
  for (const btVector3& half : halves) {
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    // As the physics system shapes its boxes: the margin first, then the scaling to the size.
    box.setMargin(std::min(0.04f, 0.5f * std::min(half.x(), std::min(half.y(), half.z()))));
    box.setLocalScaling(half * 2.0f);
    ExpectTheEnginesBounds(box, true, "box of half size " + Show(half));
  }
}

TEST(PhysicsBounds, SphereBoundsAreTheEnginesToTheBit) {
  for (const float radius : {0.05f, 0.25f, 1.0f, 3.7f}) {
    btSphereShape sphere(0.5f);
    sphere.setUnscaledRadius(radius);
    ExpectTheEnginesBounds(sphere, false, "sphere of radius " + std::to_string(radius));
  }
}

}  // namespace
