#pragma once
// Plain value types of the rigid-body layer. They carry no library types, so
// engine code converts its own vectors and matrices at the edge.

#include <cstdint>

namespace rigid {

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// A rigid transform for column vectors: m[r][c], the columns are the local
// axes in the parent frame; t is the origin.
struct Mat34 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 t;
};

struct Bounds {
    Vec3 min;
    Vec3 max;
};

// How a force reaches a body (values as the game's data use them).
enum class ForceMode : uint32_t {
    Force = 0,                // applied over the next step
    Impulse = 1,              // a change of momentum now
    VelocityChange = 2,       // a change of velocity now, mass ignored
    SmoothImpulse = 3,        // an impulse spread over the next step
    SmoothVelocityChange = 4, // a velocity change spread over the next step
    Acceleration = 5,         // a force scaled by the mass
};

// Collision groups are 0..27; the table is 32 wide.
constexpr int kGroupCount = 32;
constexpr int kUsedGroups = 28;

// Actor flags.
enum ActorFlag : uint32_t {
    ActorDisableCollision = 0x1,
    ActorDisableResponse = 0x2,
};

// Body flags.
enum BodyFlag : uint32_t {
    BodyDisableGravity = 0x1,
    BodyKinematic = 0x80,
};

// Shape flags.
enum ShapeFlag : uint32_t {
    ShapeTriggerOnEnter = 0x1,
    ShapeTriggerOnLeave = 0x2,
    ShapeTriggerOnStay = 0x4,
    ShapeTriggerAll = 0x7,
    ShapeDisableCollision = 0x10,
    ShapeDisableRaycasting = 0x40,
    ShapeDisableResponse = 0x1000,
    ShapeDynamicCcd = 0x2000,
    ShapeDisableSceneQueries = 0x4000,
};

// Contact-report flags of an actor-group pair, and the events reported.
enum ContactFlag : uint32_t {
    ContactIgnorePair = 0x1,
    ContactOnStartTouch = 0x2,
    ContactOnEndTouch = 0x4,
    ContactOnTouch = 0x8,
    ContactForces = 0x80,
    ContactNotifyAll = 0x7FE,
};

// Trigger status bits, as the trigger shape flags.
enum TriggerStatus : uint32_t {
    TriggerEnter = 0x1,
    TriggerLeave = 0x2,
    TriggerStay = 0x4,
};

} // namespace rigid
