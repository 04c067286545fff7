#include "platform/rigid/DistanceConstraint.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>

namespace rigid {

DistanceConstraint::DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& anchorA,
                                       const btVector3& anchorB, btScalar minDistance, btScalar maxDistance,
                                       btScalar spring, btScalar damping)
    : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), m_anchorA(anchorA), m_anchorB(anchorB),
      m_minDistance(minDistance), m_maxDistance(maxDistance), m_spring(spring), m_damping(damping)
{
}

btScalar DistanceConstraint::Distance() const
{
    const btVector3 a = m_rbA.getCenterOfMassTransform() * m_anchorA;
    const btVector3 b = m_rbB.getCenterOfMassTransform() * m_anchorB;
    return (b - a).length();
}

btScalar DistanceConstraint::Violation(btVector3& direction) const
{
    const btVector3 a = m_rbA.getCenterOfMassTransform() * m_anchorA;
    const btVector3 b = m_rbB.getCenterOfMassTransform() * m_anchorB;
    const btVector3 d = b - a;
    const btScalar length = d.length();
    // Coinciding anchors give no line to act along.
    if (!(length > btScalar(1e-6)))
        return 0;
    direction = d / length;
    if (m_maxDistance >= 0 && length > m_maxDistance)
        return length - m_maxDistance;
    if (m_minDistance >= 0 && length < m_minDistance)
        return length - m_minDistance;
    return 0;
}

void DistanceConstraint::getInfo1(btConstraintInfo1* info)
{
    btVector3 direction;
    info->m_numConstraintRows = Violation(direction) != 0 ? 1 : 0;
    info->nub = 0;
}

void DistanceConstraint::getInfo2(btConstraintInfo2* info)
{
    btVector3 n(0, 0, 0);
    const btScalar violation = Violation(n);
    if (violation == 0)
        return;
    const btVector3 rA = m_rbA.getCenterOfMassTransform().getBasis() * m_anchorA;
    const btVector3 rB = m_rbB.getCenterOfMassTransform().getBasis() * m_anchorB;
    // J v = n . (velocity of A's anchor - velocity of B's anchor): the rate
    // at which the anchors close in.
    const btVector3 angA = rA.cross(n);
    const btVector3 angB = rB.cross(n);
    for (int i = 0; i < 3; ++i) {
        info->m_J1linearAxis[i] = n[i];
        info->m_J1angularAxis[i] = angA[i];
        info->m_J2linearAxis[i] = -n[i];
        info->m_J2angularAxis[i] = -angB[i];
    }
    // The share of the error taken back in one step: h k / (h k + c) for a
    // spring k with damper c, the solver's own otherwise.
    btScalar erp = info->erp;
    const btScalar h = info->fps > 0 ? 1 / info->fps : 0;
    if (m_spring > 0 && h > 0) {
        const btScalar sprung = h * m_spring / (h * m_spring + (m_damping > 0 ? m_damping : 0));
        if (std::isfinite(sprung))
            erp = sprung;
    }
    info->m_constraintError[0] = info->fps * erp * violation;
    // A stretched joint only pulls; a compressed one only pushes.
    if (violation > 0) {
        info->m_lowerLimit[0] = 0;
        info->m_upperLimit[0] = SIMD_INFINITY;
    } else {
        info->m_lowerLimit[0] = -SIMD_INFINITY;
        info->m_upperLimit[0] = 0;
    }
}

} // namespace rigid
