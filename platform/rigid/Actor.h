#pragma once
#include "platform/rigid/Descs.h"
#include "platform/rigid/Shape.h"
#include "platform/rigid/Types.h"

#include <memory>
#include <vector>

class btRigidBody;
class btCompoundShape;

namespace rigid {

class Scene;
class Joint;

// A rigid body, static, dynamic or kinematic, with its shapes. The body's
// frame is its centre of mass; the actor frame is that frame moved by the
// inverse of the mass-local pose. An actor outlives its scene when its owner
// keeps it: it is then inert until released.
class Actor {
public:
    ~Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    Scene* getScene() const { return m_pScene; }
    bool isDynamic() const { return m_bDynamic; }
    void* userData = nullptr;

    int getGroup() const { return m_group; }
    void setGroup(int group);
    void raiseActorFlag(uint32_t flag);
    void clearActorFlag(uint32_t flag);
    bool readActorFlag(uint32_t flag) const { return (m_actorFlags & flag) != 0; }
    void raiseBodyFlag(uint32_t flag);
    void clearBodyFlag(uint32_t flag);
    bool readBodyFlag(uint32_t flag) const { return (m_bodyFlags & flag) != 0; }

    // Shapes, in creation order; they are never taken out.
    Shape* createShape(const ShapeDesc& desc);
    uint32_t getNbShapes() const { return uint32_t(m_shapes.size()); }
    Shape* getShape(uint32_t index) const { return index < m_shapes.size() ? m_shapes[index].get() : nullptr; }

    Mat34 getGlobalPose() const;
    void setGlobalPose(const Mat34& pose);
    Vec3 getGlobalPosition() const { return getGlobalPose().t; }
    void setGlobalPosition(const Vec3& position);
    Quat getGlobalOrientationQuat() const;
    Vec3 getLinearVelocity() const;
    void setLinearVelocity(const Vec3& v);
    Vec3 getAngularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    Vec3 getPointVelocity(const Vec3& worldPoint) const;
    Vec3 getLocalPointVelocity(const Vec3& localPoint) const;

    // Forces on a dynamic, non-kinematic body; others ignore them.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force, bool wakeUp = true);
    void addForceAtPos(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force, bool wakeUp = true);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force, bool wakeUp = true);
    void addLocalTorque(const Vec3& torque, ForceMode mode = ForceMode::Force, bool wakeUp = true);
    void addLocalForce(const Vec3& force, ForceMode mode = ForceMode::Force, bool wakeUp = true);
    void addForceAtLocalPos(const Vec3& force, const Vec3& localPoint, ForceMode mode = ForceMode::Force, bool wakeUp = true);
    void addLocalForceAtLocalPos(const Vec3& force, const Vec3& localPoint, ForceMode mode = ForceMode::Force, bool wakeUp = true);

    // Mass properties. Kinematic and static bodies keep theirs for reading.
    float getMass() const { return m_mass; }
    void setMass(float mass);
    Vec3 getMassSpaceInertiaTensor() const { return m_inertia; }
    void setMassSpaceInertiaTensor(const Vec3& inertia);
    // Rows of the world inertia tensor.
    void getGlobalInertiaTensor(float rows[3][3]) const;
    Mat34 getCMassLocalPose() const { return m_cmassLocal; }
    Vec3 getCMassGlobalPosition() const;
    void setCMassOffsetLocalPose(const Mat34& pose);
    void setCMassOffsetLocalPosition(const Vec3& position);
    // From the enabled shapes: by density, or scaled to the total mass when
    // that is positive. Sets mass, inertia and the mass frame.
    void updateMassFromShapes(float density, float totalMass);

    float getLinearDamping() const;
    void setLinearDamping(float damping);
    float getAngularDamping() const;
    void setAngularDamping(float damping);
    float getSleepLinearVelocity() const { return m_sleepLinear; }
    void setSleepLinearVelocity(float v);
    float getSleepAngularVelocity() const { return m_sleepAngular; }
    void setSleepAngularVelocity(float v);
    uint32_t getSolverIterationCount() const { return m_solverIterations; }
    void setSolverIterationCount(uint32_t n) { m_solverIterations = n; }
    void wakeUp(float wakeCounter = 0.4f);
    void putToSleep();
    bool isSleeping() const;

    // Union of the shapes' world bounds (disabled ones included); an actor
    // without shapes answers the whole float range.
    Bounds getWorldBounds() const;

    btRigidBody* bulletBody() const { return m_pBody.get(); }
    // Union of the groups of the shapes that take part in collisions.
    uint32_t collisionGroupBits() const { return m_groupBits; }
    void refreshGroupBits();

private:
    friend class Scene;
    friend class Shape;
    Actor(Scene& scene, const ActorDesc& desc);
    void DetachFromScene();
    void ApplyMassToBody();
    void UpdateChildTransforms();
    void RefreshBodyMaterial();
    bool TakesForces() const;

    Scene* m_pScene;
    bool m_bDynamic;
    int m_group = 0;
    uint32_t m_actorFlags = 0;
    uint32_t m_bodyFlags = 0;
    uint32_t m_groupBits = 0;
    std::unique_ptr<btCompoundShape> m_pCompound;
    std::unique_ptr<btRigidBody> m_pBody;
    std::vector<std::unique_ptr<Shape>> m_shapes;
    Mat34 m_cmassLocal;
    float m_mass = 0.0f;
    Vec3 m_inertia{1.0f, 1.0f, 1.0f};
    float m_sleepLinear = -1.0f;
    float m_sleepAngular = -1.0f;
    uint32_t m_solverIterations = 4;
};

} // namespace rigid
