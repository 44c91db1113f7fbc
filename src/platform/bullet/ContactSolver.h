#pragma once
// Bullet's sequential-impulse solver with room made ahead for its per-step pools, so that a step
// with more contacts than any before does not take memory from the heap during play.

#include <btBulletDynamicsCommon.h>

namespace mlbullet {

class ContactSolver : public btSequentialImpulseConstraintSolver {
 public:
  /// Room for `bodies` solver bodies and `contacts` contact points in one step.
  void Reserve(int bodies, int contacts) {
    if (m_tmpSolverBodyPool.capacity() < bodies) m_tmpSolverBodyPool.reserve(bodies);
    if (m_tmpSolverContactConstraintPool.capacity() < contacts) m_tmpSolverContactConstraintPool.reserve(contacts);
    if (m_orderTmpConstraintPool.capacity() < contacts) m_orderTmpConstraintPool.reserve(contacts);
    // Up to two friction directions and rolling friction for every contact.
    if (m_tmpSolverContactFrictionConstraintPool.capacity() < 2 * contacts)
      m_tmpSolverContactFrictionConstraintPool.reserve(2 * contacts);
    if (m_orderFrictionConstraintPool.capacity() < 2 * contacts) m_orderFrictionConstraintPool.reserve(2 * contacts);
  }
};

}  // namespace mlbullet
