#pragma once
// Descriptions from which the scene makes actors, shapes and joints. The
// defaults are the layer's own; callers change only what they mean.

#include "platform/rigid/Types.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

namespace rigid {

class Actor;
class Shape;
class ConvexMesh;
class TriangleMesh;

enum class ShapeType : uint32_t { Plane, Sphere, Box, Capsule, Convex, Mesh, HeightField };

struct ShapeDesc {
    ShapeType type = ShapeType::Sphere;
    Mat34 localPose;
    int group = 0;
    uint32_t flags = 0;
    int materialIndex = 0;
    // Mass for the actor's mass computation: used when positive, else density.
    float mass = -1.0f;
    float density = 1.0f;
    float skinWidth = -1.0f;
    void* userData = nullptr;

    Vec3 dimensions{1.0f, 1.0f, 1.0f}; // box half extents
    float radius = 1.0f;               // sphere, capsule
    float height = 1.0f;               // capsule: distance of the cap centres, along local y
    Vec3 normal{0.0f, 1.0f, 0.0f};     // plane: points with dot(normal, p) = distance
    float distance = 0.0f;
    // Cooked meshes, shared with every shape made from them.
    std::shared_ptr<const ConvexMesh> convexMesh;
    std::shared_ptr<const TriangleMesh> triangleMesh;
};

struct BodyDesc {
    Mat34 massLocalPose;
    Vec3 massSpaceInertia;
    float mass = 0.0f;
    Vec3 linearVelocity;
    Vec3 angularVelocity;
    float wakeUpCounter = 0.4f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    float maxAngularVelocity = -1.0f;
    float sleepLinearVelocity = -1.0f;
    float sleepAngularVelocity = -1.0f;
    uint32_t solverIterationCount = 4;
    uint32_t flags = 0x900;
};

struct ActorDesc {
    Mat34 globalPose;
    // Null: a static actor.
    const BodyDesc* body = nullptr;
    float density = 0.0f;
    int group = 0;
    uint32_t flags = 0;
    void* userData = nullptr;
    std::vector<ShapeDesc> shapes;
};

enum class JointType : uint32_t { Fixed, D6, Spherical, Distance };

// Spherical joint: what of its limits and springs is switched on.
enum SphericalFlag : uint32_t {
    SphericalTwistLimit = 0x1,
    SphericalSwingLimit = 0x2,
    SphericalTwistSpring = 0x4,
    SphericalSwingSpring = 0x8,
};

// Distance joint: which bounds hold, and whether the spring softens them.
enum DistanceFlag : uint32_t {
    DistanceMaxEnabled = 0x1,
    DistanceMinEnabled = 0x2,
    DistanceSpringEnabled = 0x4,
};

// One degree of freedom of a six-degree joint.
enum class Motion : uint32_t { Locked = 0, Limited = 1, Free = 2 };

struct JointLimitSoft {
    float value = 0.0f;       // metres or radians
    float restitution = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;
};

struct JointDrive {
    float spring = 0.0f;
    float damping = 0.0f;
    float forceLimit = FLT_MAX;
};

struct JointDesc {
    JointType type = JointType::Fixed;
    Actor* actors[2] = {nullptr, nullptr};
    // Joint frames in each actor's frame (the world's for a null actor):
    // anchor, axis (the frame's x, the twist axis) and normal (its y).
    Vec3 localAnchor[2];
    Vec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
    Vec3 localNormal[2] = {{1, 0, 0}, {1, 0, 0}};
    float maxForce = FLT_MAX;
    float maxTorque = FLT_MAX;
    // Bit 0: the two actors collide with each other.
    uint32_t jointFlags = 0;
    void* userData = nullptr;

    // Six-degree joint: x, y, z motions, then twist and the two swings.
    Motion linear[3] = {Motion::Locked, Motion::Locked, Motion::Locked};
    Motion angular[3] = {Motion::Locked, Motion::Locked, Motion::Locked};
    JointLimitSoft linearLimit;
    JointLimitSoft swing1Limit;
    JointLimitSoft swing2Limit;
    JointLimitSoft twistLimitLow;
    JointLimitSoft twistLimitHigh;
    JointDrive linearDrive[3];
    JointDrive angularDrive;

    // Spherical joint: twist about the axis within twistLimitLow/High, the
    // axis swinging within swing1Limit (a cone), each optionally sprung
    // toward its rest (the spring's target is 0).
    uint32_t sphericalFlags = 0;
    JointDrive twistSpring;
    JointDrive swingSpring;

    // Distance joint between the two anchors: the bounds that the flags
    // switch on hold; with the spring a stretched joint is drawn back at the
    // rate the spring and damper give instead of at once.
    uint32_t distanceFlags = DistanceMaxEnabled | DistanceMinEnabled;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float spring = 0.0f;
    float damping = 0.0f;

    // Places the anchor of both frames at a world point, from the actors' poses.
    void setGlobalAnchor(const Vec3& anchor);
    // Turns both frames' twist axis onto a world direction.
    void setGlobalAxis(const Vec3& axis);
};

struct SceneDesc {
    Vec3 gravity{0.0f, -9.8f, 0.0f};
    float maxTimestep = 1.0f / 60.0f;
    uint32_t maxIter = 8;
    bool fixedTimestep = true;
    bool hardware = false;
};

struct Material {
    float restitution = 0.0f;
    float staticFriction = 0.5f;
    float dynamicFriction = 0.5f;
};

struct RaycastHit {
    Shape* shape = nullptr;
    Vec3 worldImpact;
    Vec3 worldNormal;
    uint32_t faceID = 0;
    float distance = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    int materialIndex = 0;
};

} // namespace rigid
