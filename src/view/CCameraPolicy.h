#pragma once
#include "core/Saveable.h"
#include "core/TrackedPtr.h"
#include "core/Vector.h"
#include "world/CRootObject.h"
#include "world/ObjectPtr.h"

class CCamera;

// What moves a camera: each frame a policy computes an eye, a direction, an
// up vector and a field of view. The kinds derive from this base; a plain
// base is also the blended result of two policies.
class CCameraPolicy : public SaveLoadSystem::Saveable {
public:
    using TypeId = const char*;
    static const char TYPEID[];
    // The free lock-on kind's type id (the camera asks for its target).
    static const char TYPEID_FREE_LOCK_ON[];
    static const char TYPEID_FREE_LOOK_FROM[];

    explicit CCameraPolicy(float fStartTime = 0.0f) : fStartTime(fStartTime) {}
    ~CCameraPolicy() override = default;

    virtual TypeId GetTypeId() const { return TYPEID; }
    virtual void Update(CCamera& camera) { (void)camera; }
    virtual void SetEye(const float3& vcNewEye) { vcEye = vcNewEye; }
    // The object a lock-on kind follows; empty for every other kind.
    virtual ObjectPtr GetLockTarget() const { return ObjectPtr(); }
    // Asked by the direction reset of the camera: turn relative to the world.
    virtual void SetWorldTurning() {}

    TrackedPtr<CRootObject> m_root;
    float3 vcEye;
    float3 vcDirection{0.0f, 0.0f, 1.0f};
    float3 m_vcBaseDirection{0.0f, 0.0f, 1.0f};
    float3 vcUp{0.0f, 1.0f, 0.0f};
    float4 vcFOV{0.785398185f, 0.785398185f, 0.5f, 0.5f};
    float fStartTime = 0.0f;
    float3 m_vcAreaMin{-1000000.0f, -1000000.0f, -1000000.0f};
    float3 m_vcAreaMax{1000000.0f, 1000000.0f, 1000000.0f};
    bool m_bInputSuspended = false;
};

// One entry of a camera's policy stack.
struct POLICY_ENTRY {
    CCameraPolicy* pPolicy = nullptr;
    float fStartTime = 0.0f;
    float fBlendTime = 0.0f;
    // The owner keeps the policy: removing the entry does not destroy it.
    bool bKeep = false;
};
