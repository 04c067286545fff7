#pragma once
#include "view/CCameraDirectionLimiter.h"
#include "view/CCameraPolicy.h"
#include "view/CPolicyTarget.h"

#include <atomic>
#include <cstdint>

class ISightWeapon;

// Looks around from a point on a target (a gun, a bridge, binoculars)
// within limits, and aims the camera's sight weapon when there is one.
class CCameraPolicy_FreeLookFrom : public CCameraPolicy {
public:
    static constexpr const char* TYPEID = CCameraPolicy::TYPEID_FREE_LOOK_FROM;

    explicit CCameraPolicy_FreeLookFrom(float fStartTime);
    ~CCameraPolicy_FreeLookFrom() override;
    TypeId GetTypeId() const override { return TYPEID; }
    void Update(CCamera& camera) override;
    void SetWorldTurning() override { m_bWorldTurning = true; }
    // The base keys, children "m_target" and "m_limiter", "m_vcMouseSpeed".
    bool TransferState(SaveLoadSystem::State* pState) override;

    // How many exist now (the client reads it from any thread).
    static int32_t GetLiveCount() { return s_nLive.load(); }

    CPolicyTarget m_target;
    CCameraDirectionLimiter m_limiter;
    float2 m_vcMouseSpeed{1.0f, 1.0f};
    ISightWeapon* m_pLastSightWeapon = nullptr;
    // The direction in the target's frame.
    float3 m_vcLocalDirection;
    bool m_bWorldTurning = false;

private:
    void Turn(CCamera& camera);
    void KeepInWeaponSector(const CCamera& camera);
    void Aim(CCamera& camera);

    static std::atomic<int32_t> s_nLive;
};
