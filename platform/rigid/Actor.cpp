/*
 * Wraps one Bullet rigid body and its compound shape as an actor whose own frame is kept apart
 * from the body's centre-of-mass frame. Poses go in multiplied by m_cmassLocal and come out
 * multiplied by its inverse, and child shapes are placed by that same inverse, so a change of the
 * mass frame has to move both. Mass, inertia and body flags live in members and reach Bullet
 * through ApplyMassToBody, which also re-enters the body in the world when its kind changes. The
 * scene pointer is null after DetachFromScene, so code that needs the world tests it first.
 */
#include "platform/rigid/Actor.h"

#include "platform/rigid/BulletConvert.h"
#include "platform/rigid/Joint.h"
#include "platform/rigid/Scene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace rigid {

namespace {

// Sleep thresholds used when a body gives none of its own.
constexpr float kDefaultSleepLinear = 0.15f;
constexpr float kDefaultSleepAngular = 0.14f;

} // namespace

// Builds the body with zero mass first, because mass, inertia and mass frame may have to be worked
// out from shapes that do not exist yet. A null desc.body makes the actor static.
Actor::Actor(Scene& scene, const ActorDesc& desc)
    : m_pScene(&scene), m_bDynamic(desc.body != nullptr), m_group(desc.group), m_actorFlags(desc.flags)
{
    userData = desc.userData;
    // The body keeps a raw pointer to the compound, so the compound is made first; the member
    // order also destroys the body before it.
    m_pCompound = std::make_unique<btCompoundShape>(true, int(desc.shapes.size()));
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m_pCompound.get(), btVector3(0, 0, 0));
    m_pBody = std::make_unique<btRigidBody>(info);
    m_pBody->setUserPointer(this);
    m_pBody->setSleepingThresholds(kDefaultSleepLinear, kDefaultSleepAngular);
    if (const BodyDesc* pBody = desc.body) {
        m_bodyFlags = pBody->flags;
        m_cmassLocal = pBody->massLocalPose;
        m_mass = pBody->mass;
        m_inertia = pBody->massSpaceInertia;
        m_solverIterations = pBody->solverIterationCount;
        m_pBody->setDamping(pBody->linearDamping, pBody->angularDamping);
        setSleepLinearVelocity(pBody->sleepLinearVelocity);
        setSleepAngularVelocity(pBody->sleepAngularVelocity);
    }
    for (const ShapeDesc& shapeDesc : desc.shapes) {
        m_shapes.push_back(std::unique_ptr<Shape>(new Shape(*this, shapeDesc, int(m_shapes.size()))));
        // Children go in at identity; UpdateChildTransforms places them once the mass frame is
        // settled.
        m_pCompound->addChildShape(btTransform::getIdentity(), m_shapes.back()->bulletShape());
    }
    if (m_bDynamic) {
        // One positive component is enough for the inertia to count as given.
        const bool bNoInertia = m_inertia.x <= 0.0f && m_inertia.y <= 0.0f && m_inertia.z <= 0.0f;
        // With a given mass of 10 the density argument is 0 and the shapes' masses are scaled to
        // total 10; without a mass, desc.density is used. Either way the shapes also replace the
        // inertia and the mass frame taken from the descriptor.
        if ((m_mass <= 0.0f || bNoInertia) && !m_shapes.empty())
            updateMassFromShapes(m_mass > 0.0f ? 0.0f : desc.density, m_mass);
        // Still reached without a mass when there are no shapes or none that counts; Bullet would
        // take zero mass to mean a static body.
        if (m_mass <= 0.0f)
            m_mass = 1.0f;
        if (m_inertia.x <= 0.0f && m_inertia.y <= 0.0f && m_inertia.z <= 0.0f)
            m_inertia = {m_mass, m_mass, m_mass};
    }
    // Needed even when updateMassFromShapes ran no update, since the children are still at
    // identity then.
    UpdateChildTransforms();
    refreshGroupBits();
    RefreshBodyMaterial();
    // The body's transform is the mass frame in the world: an unrotated actor at x = 5 with a mass
    // offset of 1 along x gives a body at x = 6.
    m_pBody->setWorldTransform(ToBt(desc.globalPose) * ToBt(m_cmassLocal));
    m_pBody->setInterpolationWorldTransform(m_pBody->getWorldTransform());
    if (m_actorFlags & ActorDisableResponse)
        m_pBody->setCollisionFlags(m_pBody->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    ApplyMassToBody();
    if (m_bDynamic) {
        m_pBody->setLinearVelocity(ToBt(desc.body->linearVelocity));
        m_pBody->setAngularVelocity(ToBt(desc.body->angularVelocity));
        // putToSleep also clears the two velocities just set, so such an actor starts at rest.
        if (desc.body->wakeUpCounter <= 0.0f)
            putToSleep();
    }
}

// Defaulted here, where Bullet's types are complete; the header only declares them, and unique_ptr
// needs the full type to delete.
Actor::~Actor() = default;

// A second call does nothing, and the body stays allocated, so poses and mass can still be read
// afterwards.
void Actor::DetachFromScene()
{
    if (!m_pScene)
        return;
    m_pScene->bulletWorld().removeRigidBody(m_pBody.get());
    m_pScene = nullptr;
}

// A group out of range leaves the old one in place. The collision bits are not touched, as they
// come from the shapes' groups and not from this one.
void Actor::setGroup(int group)
{
    if (group < 0 || group >= kGroupCount) {
        if (m_pScene)
            m_pScene->reportError(ErrorInvalidParameter, "Actor::setGroup: group out of range", __FILE__, __LINE__);
        return;
    }
    m_group = group;
}

void Actor::raiseActorFlag(uint32_t flag)
{
    m_actorFlags |= flag;
    // With this Bullet flag contacts are still found but no longer push the body.
    if (flag & ActorDisableResponse)
        m_pBody->setCollisionFlags(m_pBody->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

void Actor::clearActorFlag(uint32_t flag)
{
    m_actorFlags &= ~flag;
    if (flag & ActorDisableResponse)
        m_pBody->setCollisionFlags(m_pBody->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// Static actors take no body flags. For the others ApplyMassToBody turns the new set into body
// kind, gravity and activation state.
void Actor::raiseBodyFlag(uint32_t flag)
{
    if (!m_bDynamic)
        return;
    m_bodyFlags |= flag;
    ApplyMassToBody();
}

void Actor::clearBodyFlag(uint32_t flag)
{
    if (!m_bDynamic)
        return;
    m_bodyFlags &= ~flag;
    ApplyMassToBody();
}

// Static bodies sit in the broadphase's static set; dynamic and kinematic
// ones are re-entered when they switch, so their set follows.
void Actor::ApplyMassToBody()
{
    btRigidBody& body = *m_pBody;
    const bool bKinematic = m_bDynamic && (m_bodyFlags & BodyKinematic);
    constexpr int kKind = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT;
    // Read before setMassProps, which itself sets or clears the static flag; the new flags are
    // built from this copy, and the kind test at the end compares against it.
    const int oldFlags = body.getCollisionFlags();
    int flags = oldFlags & ~kKind;
    if (!m_bDynamic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    } else if (bKinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // Bullet reads zero mass as static and a zero inertia component as an axis that cannot
        // turn, so each value is raised to at least 1e-6.
        const btVector3 inertia(std::max(m_inertia.x, 1e-6f), std::max(m_inertia.y, 1e-6f),
                                std::max(m_inertia.z, 1e-6f));
        body.setMassProps(std::max(m_mass, 1e-6f), inertia);
    }
    body.setCollisionFlags(flags);
    // Bullet caches the inverse inertia in world axes, which must be rebuilt from the new local
    // values.
    body.updateInertiaTensor();
    // A kinematic body must not fall asleep. On the way back to dynamic the state has to be
    // forced, because setActivationState ignores a change away from DISABLE_DEACTIVATION.
    if (bKinematic)
        body.setActivationState(DISABLE_DEACTIVATION);
    else if (m_bDynamic && body.getActivationState() == DISABLE_DEACTIVATION)
        body.forceActivationState(ACTIVE_TAG);
    if (m_bDynamic) {
        if (m_bodyFlags & BodyDisableGravity) {
            // The flag keeps the world from handing its gravity to the body when it is added;
            // setting zero removes what the body already carries.
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        } else {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            // setGravity stores a force scaled by the body's mass, so this has to come after
            // setMassProps.
            if (m_pScene)
                body.setGravity(ToBt(m_pScene->getGravity()));
        }
    }
    // The world files a body by its kind (its filter, the moving bodies'
    // list): only a body whose kind changed goes in anew.
    if (m_pScene && body.getBroadphaseHandle() && (flags & kKind) != (oldFlags & kKind)) {
        // The broadphase handle is null until the body is in a world, so the call from the
        // constructor never gets here.
        btDiscreteDynamicsWorld& world = m_pScene->bulletWorld();
        world.removeRigidBody(&body);
        m_pScene->AddBody(*this);
    }
}

// Puts each child at inverse(mass frame) * local pose: a shape at x = 3 with the mass frame at x =
// 1 sits at x = 2 in the body. Must run after any change of the mass frame or of a shape's pose.
void Actor::UpdateChildTransforms()
{
    const btTransform toBody = ToBt(m_cmassLocal).inverse();
    // Compound child i belongs to m_shapes[i]; both lists grow together. getChildList takes the
    // address of the first element, so it is not called on an empty list.
    btCompoundShapeChild* pChildren = m_shapes.empty() ? nullptr : m_pCompound->getChildList();
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        // Shape pointer, type and margin are read anew, so the child stays in step with whatever
        // bulletShape() now returns.
        pChildren[i].m_childShape = m_shapes[i]->bulletShape();
        pChildren[i].m_childShapeType = m_shapes[i]->bulletShape()->getShapeType();
        pChildren[i].m_childMargin = m_shapes[i]->bulletShape()->getMargin();
        // Passing false puts off the bounds calculation to the single call after the loop.
        m_pCompound->updateChildTransform(int(i), toBody * ToBt(m_shapes[i]->getLocalPose()), false);
    }
    m_pCompound->recalculateLocalAabb();
    if (m_pScene && m_pBody->getBroadphaseHandle()) {
        btDiscreteDynamicsWorld& world = m_pScene->bulletWorld();
        // Cached pairs hold collision algorithms built for the old child layout; cleaning them
        // makes Bullet create new ones.
        world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(m_pBody->getBroadphaseHandle(),
                                                                            world.getDispatcher());
        world.updateSingleAabb(m_pBody.get());
    }
}

// Sets bit g for each colliding shape of group g: groups 1 and 3 give 2 + 8 = 10. The shift needs
// groups below 32.
void Actor::refreshGroupBits()
{
    uint32_t bits = 0;
    for (const auto& pShape : m_shapes)
        if (!pShape->getFlag(ShapeDisableCollision) && !pShape->isTrigger())
            bits |= 1u << pShape->getGroup();
    m_groupBits = bits;
}

// A Bullet body has a single friction and restitution, so the first shape with collisions enabled
// speaks for the whole actor, and material 0 stands in when there is none.
void Actor::RefreshBodyMaterial()
{
    if (!m_pScene)
        return;
    for (const auto& pShape : m_shapes) {
        if (pShape->getFlag(ShapeDisableCollision))
            continue;
        const Material& material = m_pScene->getMaterial(pShape->getMaterial());
        m_pBody->setFriction(material.dynamicFriction);
        m_pBody->setRestitution(material.restitution);
        return;
    }
    const Material& material = m_pScene->getMaterial(0);
    m_pBody->setFriction(material.dynamicFriction);
    m_pBody->setRestitution(material.restitution);
}

// Both checks come before anything is stored, so a null result leaves the actor as it was. Mass
// and inertia are not recomputed; a caller who wants the new shape to weigh in calls
// updateMassFromShapes.
Shape* Actor::createShape(const ShapeDesc& desc)
{
    if (desc.type == ShapeType::Plane && m_bDynamic) {
        if (m_pScene)
            m_pScene->reportError(ErrorInvalidParameter, "Actor::createShape: a plane on a dynamic actor", __FILE__,
                                  __LINE__);
        return nullptr;
    }
    if (desc.group < 0 || desc.group >= kGroupCount) {
        if (m_pScene)
            m_pScene->reportError(ErrorInvalidParameter, "Actor::createShape: group out of range", __FILE__, __LINE__);
        return nullptr;
    }
    // The size before the push is the index the new shape will have.
    m_shapes.push_back(std::unique_ptr<Shape>(new Shape(*this, desc, int(m_shapes.size()))));
    m_pCompound->addChildShape(btTransform::getIdentity(), m_shapes.back()->bulletShape());
    UpdateChildTransforms();
    refreshGroupBits();
    if (m_shapes.size() == 1)
        RefreshBodyMaterial();
    return m_shapes.back().get();
}

// The body sits at actor * m_cmassLocal, so multiplying by the inverse gives the actor's pose
// back.
Mat34 Actor::getGlobalPose() const
{
    return FromBt(m_pBody->getWorldTransform() * ToBt(m_cmassLocal).inverse());
}

void Actor::setGlobalPose(const Mat34& pose)
{
    const btTransform world = ToBt(pose) * ToBt(m_cmassLocal);
    m_pBody->setWorldTransform(world);
    // The interpolation transform is set as well, so that Bullet does not blend from the old place
    // to the new one.
    m_pBody->setInterpolationWorldTransform(world);
    if (m_bDynamic)
        m_pBody->activate(true);
    // Without this the broadphase box would stay at the old place until the next bounds update.
    if (m_pScene && m_pBody->getBroadphaseHandle())
        m_pScene->bulletWorld().updateSingleAabb(m_pBody.get());
}

// Keeps the rotation, and goes through the full pose because the mass offset turns with it.
void Actor::setGlobalPosition(const Vec3& position)
{
    Mat34 pose = getGlobalPose();
    pose.t = position;
    setGlobalPose(pose);
}

Quat Actor::getGlobalOrientationQuat() const
{
    btQuaternion q;
    (m_pBody->getWorldTransform() * ToBt(m_cmassLocal).inverse()).getBasis().getRotation(q);
    return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

// This is the velocity of the centre of mass; for the actor's origin use getPointVelocity.
Vec3 Actor::getLinearVelocity() const { return FromBt(m_pBody->getLinearVelocity()); }
Vec3 Actor::getAngularVelocity() const { return FromBt(m_pBody->getAngularVelocity()); }

void Actor::setLinearVelocity(const Vec3& v)
{
    if (!TakesForces())
        return;
    m_pBody->setLinearVelocity(ToBt(v));
    // A sleeping body is not moved by the step, so it is woken for the new velocity to show.
    m_pBody->activate(true);
}

void Actor::setAngularVelocity(const Vec3& w)
{
    if (!TakesForces())
        return;
    m_pBody->setAngularVelocity(ToBt(w));
    m_pBody->activate(true);
}

Vec3 Actor::getPointVelocity(const Vec3& worldPoint) const
{
    // The arm runs from the centre of mass in world axes, and the result is v + w x rel: w = (0,
    // 0, 2) with a point 3 along x adds (0, 6, 0).
    const btVector3 rel = ToBt(worldPoint) - m_pBody->getCenterOfMassPosition();
    return FromBt(m_pBody->getVelocityInLocalPoint(rel));
}

Vec3 Actor::getLocalPointVelocity(const Vec3& localPoint) const
{
    const btVector3 world = (m_pBody->getWorldTransform() * ToBt(m_cmassLocal).inverse()) * ToBt(localPoint);
    return getPointVelocity(FromBt(world));
}

bool Actor::TakesForces() const { return m_bDynamic && !(m_bodyFlags & BodyKinematic); }

namespace {

// One linear push at a point relative to the centre of mass, by mode.
void RigidPushLinear(btRigidBody& body, const btVector3& f, const btVector3& rel, ForceMode mode, float step, float mass)
{
    // Acceleration and VelocityChange multiply by the mass, so the body's response does not depend
    // on it. The smooth modes turn an impulse into a force lasting one step: 2 with a step of 0.02
    // becomes 100, and 100 * 0.02 is 2 again. The step must not be zero.
    switch (mode) {
    case ForceMode::Force:
        body.applyForce(f, rel);
        break;
    case ForceMode::Acceleration:
        body.applyForce(f * mass, rel);
        break;
    case ForceMode::Impulse:
        body.applyImpulse(f, rel);
        break;
    case ForceMode::VelocityChange:
        body.applyImpulse(f * mass, rel);
        break;
    case ForceMode::SmoothImpulse:
        body.applyForce(f / step, rel);
        break;
    case ForceMode::SmoothVelocityChange:
        body.applyForce(f * mass / step, rel);
        break;
    }
}

void RigidPushAngular(btRigidBody& body, const btVector3& t, ForceMode mode, float step)
{
    switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration:
        body.applyTorque(t);
        break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange:
        body.applyTorqueImpulse(t);
        break;
    case ForceMode::SmoothImpulse:
    case ForceMode::SmoothVelocityChange:
        body.applyTorque(t / step);
        break;
    }
}

} // namespace

void Actor::addForce(const Vec3& force, ForceMode mode, bool wakeUp)
{
    // Pushing at the centre of mass gives a zero arm and so no spin.
    addForceAtPos(force, FromBt(m_pBody->getCenterOfMassPosition()), mode, wakeUp);
}

void Actor::addForceAtPos(const Vec3& force, const Vec3& worldPoint, ForceMode mode, bool wakeUp)
{
    const btVector3 f = ToBt(force);
    const btVector3 rel = ToBt(worldPoint) - m_pBody->getCenterOfMassPosition();
    // One NaN or infinity would spread into the body's velocity and pose, so such input is dropped
    // before the body is even woken.
    if (!TakesForces() || !FiniteVec(f) || !FiniteVec(rel))
        return;
    if (wakeUp)
        m_pBody->activate(true);
    // Only the smooth modes use the step; a detached actor falls back to a sixtieth of a second.
    const float step = m_pScene ? m_pScene->getTimestep() : 1.0f / 60.0f;
    RigidPushLinear(*m_pBody, f, rel, mode, step, m_mass);
}

void Actor::addTorque(const Vec3& torque, ForceMode mode, bool wakeUp)
{
    const btVector3 t = ToBt(torque);
    if (!TakesForces() || !FiniteVec(t))
        return;
    if (wakeUp)
        m_pBody->activate(true);
    RigidPushAngular(*m_pBody, t, mode, m_pScene ? m_pScene->getTimestep() : 1.0f / 60.0f);
}

void Actor::addLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp)
{
    // Local means the actor's axes, not the principal axes of the mass frame, hence the inverse of
    // m_cmassLocal.
    const btMatrix3x3 basis = (m_pBody->getWorldTransform() * ToBt(m_cmassLocal).inverse()).getBasis();
    addTorque(FromBt(basis * ToBt(torque)), mode, wakeUp);
}

void Actor::addLocalForce(const Vec3& force, ForceMode mode, bool wakeUp)
{
    const btMatrix3x3 basis = (m_pBody->getWorldTransform() * ToBt(m_cmassLocal).inverse()).getBasis();
    addForce(FromBt(basis * ToBt(force)), mode, wakeUp);
}

// Only the point is local here; the force is in world axes.
void Actor::addForceAtLocalPos(const Vec3& force, const Vec3& localPoint, ForceMode mode, bool wakeUp)
{
    const btTransform pose = m_pBody->getWorldTransform() * ToBt(m_cmassLocal).inverse();
    addForceAtPos(force, FromBt(pose * ToBt(localPoint)), mode, wakeUp);
}

void Actor::addLocalForceAtLocalPos(const Vec3& force, const Vec3& localPoint, ForceMode mode, bool wakeUp)
{
    const btTransform pose = m_pBody->getWorldTransform() * ToBt(m_cmassLocal).inverse();
    // The force is a direction and takes the rotation alone, while the point takes the full pose.
    addForceAtPos(FromBt(pose.getBasis() * ToBt(force)), FromBt(pose * ToBt(localPoint)), mode, wakeUp);
}

// The inertia is not scaled along with the mass. On a kinematic actor the new mass is kept in
// m_mass and takes effect once the flag is cleared.
void Actor::setMass(float mass)
{
    if (!m_bDynamic || !std::isfinite(mass) || mass <= 0.0f || mass == m_mass)
        return;
    m_mass = mass;
    ApplyMassToBody();
}

// Zero or negative components are stored and read back as given; only the values sent to Bullet
// are raised.
void Actor::setMassSpaceInertiaTensor(const Vec3& inertia)
{
    if (!m_bDynamic || !std::isfinite(inertia.x) || !std::isfinite(inertia.y) || !std::isfinite(inertia.z))
        return;
    m_inertia = inertia;
    ApplyMassToBody();
}

void Actor::getGlobalInertiaTensor(float rows[3][3]) const
{
    const btMatrix3x3& r = m_pBody->getWorldTransform().getBasis();
    // scaled() multiplies the columns, so this is R * diag(I) * R transposed. It starts from
    // m_inertia, so kinematic bodies answer too, although Bullet holds zero for them.
    const btMatrix3x3 tensor = r.scaled(ToBt(m_inertia)) * r.transpose();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rows[i][j] = float(tensor[i][j]);
}

Vec3 Actor::getCMassGlobalPosition() const { return FromBt(m_pBody->getCenterOfMassPosition()); }

// Moves the mass frame while the actor stays put: for an unrotated actor at x = 5, an offset
// changed from 1 to 2 takes the body from 6 to 7.
void Actor::setCMassOffsetLocalPose(const Mat34& pose)
{
    // Must be read before m_cmassLocal changes, because getGlobalPose depends on it.
    const Mat34 actorPose = getGlobalPose();
    m_cmassLocal = pose;
    UpdateChildTransforms();
    const btTransform world = ToBt(actorPose) * ToBt(m_cmassLocal);
    m_pBody->setWorldTransform(world);
    m_pBody->setInterpolationWorldTransform(world);
}

void Actor::setCMassOffsetLocalPosition(const Vec3& position)
{
    Mat34 pose = m_cmassLocal;
    pose.t = position;
    setCMassOffsetLocalPose(pose);
}

// Finds a mass for each shape, then the common centre and tensor, and turns the mass frame to the
// principal axes. Nothing changes when no shape counts or the masses add up to zero.
void Actor::updateMassFromShapes(float density, float totalMass)
{
    if (!m_bDynamic)
        return;
    // Each counted shape's mass, then the sum.
    std::vector<float> masses(m_shapes.size(), 0.0f);
    float sum = 0.0f;
    int counted = 0;
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        const Shape& shape = *m_shapes[i];
        if (shape.getFlag(ShapeDisableCollision) || shape.isTrigger() || shape.getType() == ShapeType::Plane)
            continue;
        // A positive mass hint wins over any density; otherwise volume is multiplied by the
        // density argument or, if that is not positive, by the shape's own.
        float m = shape.getMassHint();
        if (!(m > 0.0f))
            m = (density > 0.0f ? density : shape.getDensity()) * shape.computeVolume();
        // A shape without a usable mass weighs 0 but is still counted, so it can get a share of
        // the total below.
        masses[i] = std::isfinite(m) && m > 0.0f ? m : 0.0f;
        sum += masses[i];
        ++counted;
    }
    if (counted == 0)
        return;
    if (totalMass > 0.0f) {
        // Masses 1 and 3 with a total of 8 become 2 and 6. If all are 0, two counted shapes get 4
        // each.
        for (size_t i = 0; i < masses.size(); ++i) {
            const bool bCounts = !m_shapes[i]->getFlag(ShapeDisableCollision) && !m_shapes[i]->isTrigger()
                && m_shapes[i]->getType() != ShapeType::Plane;
            if (bCounts)
                masses[i] = sum > 0.0f ? masses[i] * totalMass / sum : totalMass / float(counted);
        }
        sum = totalMass;
    }
    if (!(sum > 0.0f))
        return;
    // Centre and inertia in the actor frame, then its principal axes.
    btVector3 centre(0, 0, 0);
    for (size_t i = 0; i < m_shapes.size(); ++i)
        centre += ToBt(m_shapes[i]->getLocalPose().t) * masses[i];
    // Each shape weighs in at the origin of its local pose: 2 at x = 0 and 6 at x = 4 put the
    // centre at x = 3.
    centre /= sum;
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        if (masses[i] <= 0.0f)
            continue;
        const btTransform local = ToBt(m_shapes[i]->getLocalPose());
        btVector3 own(0, 0, 0);
        m_shapes[i]->bulletShape()->calculateLocalInertia(masses[i], own);
        const btMatrix3x3& r = local.getBasis();
        // Turns the shape's own inertia from its axes into the actor's before adding it.
        tensor += r.scaled(own) * r.transpose();
        const btVector3 d = local.getOrigin() - centre;
        // Parallel axis term, d.d on the diagonal minus the products of d: a mass of 2 at d = (3,
        // 0, 0) adds 18 about y and z and nothing about x.
        const btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                                d.dot(d) - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                                d.dot(d) - d.z() * d.z());
        tensor += btMatrix3x3(shift[0] * masses[i], shift[1] * masses[i], shift[2] * masses[i]);
    }
    btMatrix3x3 axes = btMatrix3x3::getIdentity();
    // Bullet takes inertia as three values along the body's axes, so the tensor is made diagonal;
    // its diagonal then holds the principal moments and axes the rotation to them.
    tensor.diagonalize(axes, btScalar(0.00001), 20);
    m_mass = sum;
    m_inertia = {float(tensor[0][0]), float(tensor[1][1]), float(tensor[2][2])};
    // Moves the children and the body to the new mass frame but sends no mass, which is why
    // ApplyMassToBody follows.
    setCMassOffsetLocalPose(FromBt(btTransform(axes, centre)));
    ApplyMassToBody();
}

float Actor::getLinearDamping() const { return float(m_pBody->getLinearDamping()); }
float Actor::getAngularDamping() const { return float(m_pBody->getAngularDamping()); }

void Actor::setLinearDamping(float damping)
{
    // setDamping takes both values at once, so the angular one is handed back unchanged. Negative
    // or non-finite input keeps the old damping.
    if (std::isfinite(damping) && damping >= 0.0f)
        m_pBody->setDamping(damping, m_pBody->getAngularDamping());
}

void Actor::setAngularDamping(float damping)
{
    if (std::isfinite(damping) && damping >= 0.0f)
        m_pBody->setDamping(m_pBody->getLinearDamping(), damping);
}

// The member keeps the value as given while Bullet gets the default for anything not positive: -1
// reads back as -1, yet the threshold is 0.15.
void Actor::setSleepLinearVelocity(float v)
{
    m_sleepLinear = v;
    m_pBody->setSleepingThresholds(v > 0.0f ? v : kDefaultSleepLinear, m_pBody->getAngularSleepingThreshold());
}

void Actor::setSleepAngularVelocity(float v)
{
    m_sleepAngular = v;
    m_pBody->setSleepingThresholds(m_pBody->getLinearSleepingThreshold(), v > 0.0f ? v : kDefaultSleepAngular);
}

// The counter has no effect; Bullet's own deactivation timing decides when the body sleeps again.
void Actor::wakeUp(float wakeCounter)
{
    (void)wakeCounter;
    if (m_bDynamic && !(m_bodyFlags & BodyKinematic))
        m_pBody->activate(true);
}

void Actor::putToSleep()
{
    if (!m_bDynamic || (m_bodyFlags & BodyKinematic))
        return;
    // Cleared so that the body does not resume its old motion when something wakes it.
    m_pBody->setLinearVelocity(btVector3(0, 0, 0));
    m_pBody->setAngularVelocity(btVector3(0, 0, 0));
    m_pBody->setActivationState(ISLAND_SLEEPING);
}

// A body that merely wants to deactivate still counts as awake, and a static actor answers false.
bool Actor::isSleeping() const { return m_bDynamic && m_pBody->getActivationState() == ISLAND_SLEEPING; }

Bounds Actor::getWorldBounds() const
{
    if (m_shapes.empty())
        return {{-FLT_MAX, -FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}};
    // Starting from the first shape, not from an empty box at zero, keeps the origin out of the
    // union.
    Bounds total = m_shapes.front()->getWorldBounds();
    for (size_t i = 1; i < m_shapes.size(); ++i) {
        const Bounds b = m_shapes[i]->getWorldBounds();
        total.min = {std::min(total.min.x, b.min.x), std::min(total.min.y, b.min.y), std::min(total.min.z, b.min.z)};
        total.max = {std::max(total.max.x, b.max.x), std::max(total.max.y, b.max.y), std::max(total.max.z, b.max.z)};
    }
    return total;
}

} // namespace rigid
