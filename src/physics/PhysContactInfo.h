#pragma once
#include "core/Vector.h"

#include <cstdint>

class CPhysActor;

namespace rigid {
struct ContactPair;
class Joint;
} // namespace rigid

// What an actor's contact signal carries: the receiving actor, the other
// one (null when it is not a registered actor), the pair's contact stream,
// the summed normal and friction forces and the event bits.
struct PhysContactInfo {
    CPhysActor* pActor = nullptr;
    CPhysActor* pOther = nullptr;
    const rigid::ContactPair* pStream = nullptr;
    float3 vSumNormalForce;
    float3 vSumFrictionForce;
    uint32_t dwEvents = 0;
};

// What a joint-break signal carries.
struct PhysJointBreakInfo {
    CPhysActor* pActor = nullptr;
    CPhysActor* pOther = nullptr;
    rigid::Joint* pJoint = nullptr;
    float fImpulse = 0.0f;
};

// What an actor's trigger signal carries: the actor whose trigger shape was
// entered, left or stayed in, the other shape's actor (null when it is not a
// registered actor), that shape's collision group and the status bit.
struct PhysTriggerInfo {
    CPhysActor* pActor = nullptr;
    CPhysActor* pOther = nullptr;
    int nOtherGroup = 0;
    uint32_t dwStatus = 0;
};
