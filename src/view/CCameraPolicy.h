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
    // Kinds are told apart by the address of their type-id text.
    using TypeId = const char*;
    static const char TYPEID[];
    static const char TYPEID_FREE_LOOK[];
    static const char TYPEID_FIXED_LOOK[];
    static const char TYPEID_FREE_LOCK_ON[];
    static const char TYPEID_FREE_LOOK_FROM[];
    static const char TYPEID_CURVE_LOCK_ON[];
    static const char TYPEID_CURVE_LOOK_FROM[];
    static const char TYPEID_CURVE_FLY[];
    static const char TYPEID_TACTIC[];
    static const char TYPEID_EDITOR[];

    explicit CCameraPolicy(float fStartTime = 0.0f) : fStartTime(fStartTime) {}
    ~CCameraPolicy() override = default;
    // The common state: root, frame, field of view, times, area and the
    // input switch. Kinds copy their own members themselves.
    CCameraPolicy(const CCameraPolicy& other);
    CCameraPolicy& operator=(const CCameraPolicy& other);

    // "vcEye", "vcDirection", "vcUp", "vcFOV", "fStartTime"; kinds save
    // their own keys after these.
    bool TransferState(SaveLoadSystem::State* pState) override;

    virtual TypeId GetTypeId() const { return TYPEID; }
    virtual void Update(CCamera& camera) { (void)camera; }
    virtual void SetEye(const float3& vcNewEye) { vcEye = vcNewEye; }
    // The object a lock-on kind follows; empty for every other kind.
    virtual ObjectPtr GetLockTarget() const { return ObjectPtr(); }
    // Asked by the direction reset of the camera: turn relative to the world.
    virtual void SetWorldTurning() {}
    // The orbit distance of the kinds the camera's collision avoidance
    // re-aims (lock-on and tactical views); null for the others.
    virtual float* GetTrackedViewDistance() { return nullptr; }
    // The ground height the tactical view follows (-1 until set); null for
    // the other kinds.
    virtual float* GetTrackedGroundHeight() { return nullptr; }

    bool IsKindOf(TypeId pTypeId) const { return GetTypeId() == pTypeId; }
    // The root's game time, or the real time of the frame without a root.
    float GetCurrentTime() const;

    // The blended frame of two policies at weight t (smooth-stepped): frames
    // interpolate by rotation and translation, the field of view linearly.
    // The result is a plain policy without root, started at -1.
    static void Blend(const CCameraPolicy& from, const CCameraPolicy& to, float t, CCameraPolicy& out);

    TrackedPtr<CRootObject> m_root;
    float3 vcEye;
    float3 vcDirection{0.0f, 0.0f, 1.0f};
    float3 m_vcBaseDirection{0.0f, 0.0f, 1.0f};
    float3 vcUp{0.0f, 1.0f, 0.0f};
    // Fov without and with zoom (radians), zoom-in and zoom-out seconds.
    float4 vcFOV{0.785398185f, 0.785398185f, 0.5f, 0.5f};
    float fStartTime = 0.0f;
    float3 m_vcAreaMin{-1000000.0f, -1000000.0f, -1000000.0f};
    float3 m_vcAreaMax{1000000.0f, 1000000.0f, 1000000.0f};
    bool m_bInputSuspended = false;
};

// One entry of a camera's policy stack; a new entry is all zero.
struct POLICY_ENTRY {
    CCameraPolicy* pPolicy = nullptr;
    // The policy's current time when it was pushed.
    float fStartTime = 0.0f;
    // Seconds over which it fades in over the entries below.
    float fBlendTime = 0.0f;
    // The owner keeps the policy: removing the entry does not destroy it.
    bool bKeep = false;
};
