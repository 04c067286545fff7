#pragma once
// A distance limit between two anchors for the library's solver: one row
// along the line between them, only while a bound is passed, pulling (or
// pushing) and never the other way. Only the layer's own sources include it.

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

namespace rigid {

class DistanceConstraint : public btTypedConstraint {
public:
    // Anchors in each body's own (centre-of-mass) frame; a bound below 0 is
    // off. The spring and damper set the share of a stretch taken back per
    // step; without a spring it is taken back at the solver's own rate.
    DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& anchorA, const btVector3& anchorB,
                       btScalar minDistance, btScalar maxDistance, btScalar spring, btScalar damping);

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

    // The current distance of the anchors.
    btScalar Distance() const;

private:
    // Positive when stretched beyond the maximum, negative when closer than
    // the minimum, 0 within the bounds.
    btScalar Violation(btVector3& direction) const;

    btVector3 m_anchorA;
    btVector3 m_anchorB;
    btScalar m_minDistance;
    btScalar m_maxDistance;
    btScalar m_spring;
    btScalar m_damping;
};

} // namespace rigid
