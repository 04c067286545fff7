#pragma once
#include "config/InputBlock.h"
#include "view/CCameraPolicy.h"
#include "view/CPolicyTarget.h"

#include <sigc++/connection.h>

#include <cstdint>

// Orbits a target at a distance the player zooms (X and Z, the wheel),
// turned with the mouse; keeps the eye on one side of the water surface and
// above the sea floor. The usual view of the player's boat.
class CCameraPolicy_FreeLockOn : public CCameraPolicy {
public:
    static constexpr const char* TYPEID = CCameraPolicy::TYPEID_FREE_LOCK_ON;
    // The lift mode once the smoothing runs.
    static constexpr int32_t kLiftRunning = 999;

    explicit CCameraPolicy_FreeLockOn(float fStartTime);
    ~CCameraPolicy_FreeLockOn() override { m_releaseAction.disconnect(); }
    TypeId GetTypeId() const override { return TYPEID; }
    void Update(CCamera& camera) override;
    // The eye follows the target: a placed eye is ignored.
    void SetEye(const float3& vcNewEye) override { (void)vcNewEye; }
    ObjectPtr GetLockTarget() const override { return m_target.m_object; }
    float* GetTrackedViewDistance() override { return &m_fViewDistance; }
    // The base keys, "m_fViewDistance", "m_fMinDistance", "m_fMaxDistance", child "m_target".
    bool TransferState(SaveLoadSystem::State* pState) override;

    float m_fViewDistance = 10.0f;
    float m_fMinDistance = 0.5f;
    float m_fMaxDistance = 100.0f;
    CPolicyTarget m_target;
    // 0 off; anything else asks for the cutter's lifted smoothing.
    int32_t m_nLiftMode = 0;
    float3 m_vcSmoothTarget;
    // The direction the player steers; zero means vcDirection.
    float3 m_vcLookDirection;
    // Side of the water the eye was last put on: -1 below, 1 above, 0 unknown.
    float m_fWaterSide = 0.0f;
    INPUT_BLOCK m_input;
    float m_fZoomVelocity = 0.0f;
    // A script's action on the followed object's release; it ends with the policy.
    sigc::connection m_releaseAction;

private:
    void ReadZoomInput();
    float3 SmoothedCentre(const float3& P);
};
