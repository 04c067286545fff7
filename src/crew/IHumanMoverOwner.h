#pragma once
// What a person's mover asks of the person it places: whether it is dead
// (the dead fall faster), the hips matrix its physics capsule stands for,
// the physics model holding that capsule, where it stands in the world and
// the extra height its drift setting puts the water line at.
#include "core/Matrix.h"

class CPhysModel;

class IHumanMoverOwner {
public:
    virtual ~IHumanMoverOwner() = default;
    virtual bool IsBodyDead() const = 0;
    virtual const float4x3& GetHipsMatrix() const = 0;
    // Null while the person has no physical body.
    virtual CPhysModel* GetBodyPhysModel() const = 0;
    virtual float3 GetBodyWorldPosition() const = 0;
    virtual float GetFloatLevel() const = 0;
};
