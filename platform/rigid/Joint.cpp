/*
 * Builds a Bullet constraint from a joint description and keeps it in step with the scene's world.
 * Construction and setDesc both go through Build, which turns the actor-relative frames into body
 * frames, picks the constraint type and registers it. Measure reads the feedback that the solver
 * leaves behind, and the scene compares it with the break limits after a step. The constraint must
 * leave the world before it is destroyed or replaced, which RemoveFromWorld takes care of.
 */
#include "platform/rigid/Joint.h"

#include "platform/rigid/Actor.h"
#include "platform/rigid/BulletConvert.h"
#include "platform/rigid/DistanceConstraint.h"
#include "platform/rigid/Scene.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <cmath>

namespace rigid {

namespace {

// The joint frame in an actor's frame: x the axis, y the normal.
btTransform RigidJointFrame(const Vec3& anchor, const Vec3& axisIn, const Vec3& normalIn)
{
    btVector3 axis = ToBt(axisIn);
    if (axis.length2() < 1e-12f)
        axis = btVector3(0, 0, 1);
    axis.normalize();
    btVector3 normal = ToBt(normalIn);
    // Takes out the part of the normal that lies along the axis: axis (1,0,0) with normal (1,1,0)
    // leaves (0,1,0). If nothing remains, any perpendicular will do.
    normal -= axis * axis.dot(normal);
    if (normal.length2() < 1e-12f) {
        btVector3 unused;
        btPlaneSpace1(axis, normal, unused);
    }
    normal.normalize();
    const btVector3 third = axis.cross(normal);
    btMatrix3x3 basis;
    // setValue takes rows, so axis, normal and third end up as the columns, the images of x, y and
    // z.
    basis.setValue(axis.x(), normal.x(), third.x(), axis.y(), normal.y(), third.y(), axis.z(), normal.z(), third.z());
    return btTransform(basis, ToBt(anchor));
}

// The frame in the body's own (centre-of-mass) frame.
btTransform RigidBodyFrame(const Actor* pActor, const btTransform& actorFrame)
{
    // Bullet places a body at its centre of mass. With that centre at (0,1,0), unrotated, an
    // anchor at (0,3,0) in the actor becomes (0,2,0) in the body.
    return pActor ? ToBt(pActor->getCMassLocalPose()).inverse() * actorFrame : actorFrame;
}

// Bullet's fixed body stands in for a null actor, which is why such a frame can stay in world
// coordinates.
btRigidBody& RigidBodyOf(Actor* pActor) { return pActor ? *pActor->bulletBody() : btTypedConstraint::getFixedBody(); }

void RigidConfigureD6(btGeneric6DofSpring2Constraint& c, const JointDesc& d)
{
    btVector3 linLow, linHigh, angLow, angHigh;
    for (int i = 0; i < 3; ++i) {
        switch (d.linear[i]) {
        case Motion::Locked: linLow[i] = 0; linHigh[i] = 0; break;
        case Motion::Limited: linLow[i] = -d.linearLimit.value; linHigh[i] = d.linearLimit.value; break;
        // A lower limit above the upper one is how this constraint marks an axis as free.
        case Motion::Free: linLow[i] = 1; linHigh[i] = -1; break;
        }
    }
    const float swing[3] = {0.0f, d.swing1Limit.value, d.swing2Limit.value};
    for (int i = 0; i < 3; ++i) {
        switch (d.angular[i]) {
        case Motion::Locked: angLow[i] = 0; angHigh[i] = 0; break;
        case Motion::Limited:
            if (i == 0) {
                // Sorting the two values keeps a swapped pair from reading as a free axis.
                angLow[i] = std::min(d.twistLimitLow.value, d.twistLimitHigh.value);
                angHigh[i] = std::max(d.twistLimitLow.value, d.twistLimitHigh.value);
            } else {
                // The middle angle of the constraint's default Euler order spans only a quarter
                // turn each way, so it stops just short of that: a swing1 limit of 2.0 becomes
                // about 1.555.
                const float v = std::min(std::fabs(swing[i]), i == 1 ? SIMD_HALF_PI * 0.99f : SIMD_PI);
                angLow[i] = -v;
                angHigh[i] = v;
            }
            break;
        case Motion::Free: angLow[i] = 1; angHigh[i] = -1; break;
        }
    }
    c.setLinearLowerLimit(linLow);
    c.setLinearUpperLimit(linHigh);
    c.setAngularLowerLimit(angLow);
    c.setAngularUpperLimit(angHigh);
    for (int i = 0; i < 3; ++i) {
        const JointDrive& drive = d.linearDrive[i];
        if (drive.spring > 0.0f || drive.damping > 0.0f) {
            c.enableSpring(i, true);
            c.setStiffness(i, drive.spring);
            c.setDamping(i, drive.damping);
            c.setEquilibriumPoint(i, 0);
        }
    }
    if (d.angularDrive.spring > 0.0f || d.angularDrive.damping > 0.0f) {
        // Axes 0 to 2 are linear and 3 to 5 angular, so one drive serves twist and both swings.
        for (int i = 3; i < 6; ++i) {
            c.enableSpring(i, true);
            c.setStiffness(i, d.angularDrive.spring);
            c.setDamping(i, d.angularDrive.damping);
            c.setEquilibriumPoint(i, 0);
        }
    }
    const JointLimitSoft* soft[3] = {&d.twistLimitLow, &d.swing1Limit, &d.swing2Limit};
    for (int i = 0; i < 3; ++i)
        c.setBounce(3 + i, std::clamp(soft[i]->restitution, 0.0f, 1.0f));
    c.setBounce(0, std::clamp(d.linearLimit.restitution, 0.0f, 1.0f));
}

// Anchors locked together; twist and swing free, or limited and sprung as
// the flags say (the swing cone as a limit on both swing axes).
void RigidConfigureSpherical(btGeneric6DofSpring2Constraint& c, const JointDesc& d)
{
    // Works on a copy, in which the fields meant for the six-degree joint are overwritten so that
    // they cannot leak into a spherical one.
    JointDesc shaped = d;
    for (Motion& m : shaped.linear)
        m = Motion::Locked;
    shaped.angular[0] = (d.sphericalFlags & SphericalTwistLimit) ? Motion::Limited : Motion::Free;
    shaped.angular[1] = shaped.angular[2] = (d.sphericalFlags & SphericalSwingLimit) ? Motion::Limited : Motion::Free;
    shaped.swing2Limit = shaped.swing1Limit;
    shaped.angularDrive = JointDrive{};
    for (JointDrive& drive : shaped.linearDrive)
        drive = JointDrive{};
    RigidConfigureD6(c, shaped);
    const auto spring = [&c](int axis, const JointDrive& drive) {
        c.enableSpring(axis, true);
        c.setStiffness(axis, std::max(drive.spring, 0.0f));
        c.setDamping(axis, std::max(drive.damping, 0.0f));
        c.setEquilibriumPoint(axis, 0);
    };
    if (d.sphericalFlags & SphericalTwistSpring)
        spring(3, d.twistSpring);
    if (d.sphericalFlags & SphericalSwingSpring) {
        spring(4, d.swingSpring);
        spring(5, d.swingSpring);
    }
}

} // namespace

// The description is copied, so the caller's may go away; the actors it points to may not.
Joint::Joint(Scene& scene, const JointDesc& desc) : m_pScene(&scene), m_desc(desc)
{
    userData = desc.userData;
    Build();
}

void Joint::Build()
{
    const JointDesc& desc = m_desc;
    Actor* pA = m_desc.actors[0];
    Actor* pB = m_desc.actors[1];
    const btTransform frameA = RigidBodyFrame(pA, RigidJointFrame(desc.localAnchor[0], desc.localAxis[0], desc.localNormal[0]));
    const btTransform frameB = RigidBodyFrame(pB, RigidJointFrame(desc.localAnchor[1], desc.localAxis[1], desc.localNormal[1]));
    switch (desc.type) {
    case JointType::Fixed:
        m_pConstraint = std::make_unique<btFixedConstraint>(RigidBodyOf(pA), RigidBodyOf(pB), frameA, frameB);
        break;
    case JointType::Distance: {
        // A bound, spring or damper that is no usable number is off.
        const auto usable = [](float f) { return std::isfinite(f) && f >= 0.0f; };
        const bool bSpring = (desc.distanceFlags & DistanceSpringEnabled) != 0;
        const bool bMin = (desc.distanceFlags & DistanceMinEnabled) && usable(desc.minDistance);
        const bool bMax = (desc.distanceFlags & DistanceMaxEnabled) && usable(desc.maxDistance);
        // Only the origins of the frames matter here. A bound of -1 is one that DistanceConstraint
        // skips.
        m_pConstraint = std::make_unique<DistanceConstraint>(
            RigidBodyOf(pA), RigidBodyOf(pB), frameA.getOrigin(), frameB.getOrigin(), bMin ? desc.minDistance : -1.0f,
            bMax ? desc.maxDistance : -1.0f, bSpring && usable(desc.spring) ? desc.spring : 0.0f,
            bSpring && usable(desc.damping) ? desc.damping : 0.0f);
        break;
    }
    case JointType::Spherical:
    case JointType::D6: {
        auto pD6 = std::make_unique<btGeneric6DofSpring2Constraint>(RigidBodyOf(pA), RigidBodyOf(pB), frameA, frameB);
        if (desc.type == JointType::Spherical) {
            RigidConfigureSpherical(*pD6, desc);
        } else {
            RigidConfigureD6(*pD6, desc);
        }
        m_pConstraint = std::move(pD6);
        break;
    }
    }
    // The feedback block survives a rebuild. The constraint holds a bare pointer to it, so it has
    // to live at least as long.
    if (!m_pFeedback)
        m_pFeedback = std::make_unique<btJointFeedback>();
    m_pConstraint->setJointFeedback(m_pFeedback.get());
    m_pConstraint->enableFeedback(true);
    m_pConstraint->setUserConstraintPtr(this);
    if (m_pScene) {
        // The second argument asks Bullet to disable collision between the linked bodies, hence
        // the negated bit.
        m_pScene->bulletWorld().addConstraint(m_pConstraint.get(), !(desc.jointFlags & 0x1));
        m_bInWorld = true;
    }
}

void Joint::setDesc(const JointDesc& desc)
{
    // A joint also counts as broken once one of its actors was released, so its actor pointers may
    // be dead and must not reach Build.
    if (m_bBroken)
        return;
    // Must come first: Build replaces the constraint, and the world would be left holding a
    // deleted one.
    RemoveFromWorld();
    Actor* actors[2] = {m_desc.actors[0], m_desc.actors[1]};
    m_desc = desc;
    m_desc.actors[0] = actors[0];
    m_desc.actors[1] = actors[1];
    Build();
}

Joint::~Joint() { RemoveFromWorld(); }

void Joint::RemoveFromWorld()
{
    // The flag makes repeated calls harmless, as when a broken joint is later destroyed.
    if (m_bInWorld && m_pScene)
        m_pScene->bulletWorld().removeConstraint(m_pConstraint.get());
    m_bInWorld = false;
}

void Joint::setBreakable(float maxForce, float maxTorque)
{
    // The limits are not part of the constraint, so no rebuild is needed; the next sweep reads
    // them.
    m_desc.maxForce = maxForce;
    m_desc.maxTorque = maxTorque;
}

void Joint::getBreakable(float& maxForce, float& maxTorque) const
{
    maxForce = m_desc.maxForce;
    maxTorque = m_desc.maxTorque;
}

Vec3 Joint::getGlobalAnchor() const
{
    const Actor* pA = m_desc.actors[0];
    if (!pA)
        return m_desc.localAnchor[0];
    return FromBt(ToBt(pA->getGlobalPose()) * ToBt(m_desc.localAnchor[0]));
}

void Joint::Measure(float dt, float& force, float& torque) const
{
    (void)dt;
    const btJointFeedback& fb = *m_pFeedback;
    const bool bUseA = m_desc.actors[0] != nullptr;
    const btVector3 f = bUseA ? fb.m_appliedForceBodyA : fb.m_appliedForceBodyB;
    const btVector3 t = bUseA ? fb.m_appliedTorqueBodyA : fb.m_appliedTorqueBodyB;
    const Actor* pOn = bUseA ? m_desc.actors[0] : m_desc.actors[1];
    // The feedback torque is taken about the centre of mass, so the share caused by the force's
    // lever arm is subtracted. A force (0,-10,0) at lever (2,0,0) accounts for (0,0,-20); if that
    // is the whole torque, the anchor itself carries none.
    const btVector3 lever = pOn ? ToBt(getGlobalAnchor()) - pOn->bulletBody()->getCenterOfMassPosition()
                                : btVector3(0, 0, 0);
    force = float(f.length());
    torque = float((t - lever.cross(f)).length());
}

} // namespace rigid
