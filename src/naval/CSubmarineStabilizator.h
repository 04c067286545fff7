#pragma once
#include "naval/CNavalFormalComponent.h"

#include <sigc++/connection.h>

#include <cstdint>

class CPhysActor;

// Levels the submerged hull: a torque that brings the bow (flag 1) and the
// beam (flag 2) back to the horizontal, scaled by the hull's inertia.
class CSubmarineStabilizator : public CNavalFormalComponent {
public:
    static const char TYPEID[];
    static constexpr uint32_t kLevelBow = 1;
    static constexpr uint32_t kLevelBeam = 2;

    explicit CSubmarineStabilizator(CNavalObject* pOwner);
    ~CSubmarineStabilizator() override;

    TypeId GetTypeId() const override { return TYPEID; }
    void Transfer(EdaxArchive& ar) override;
    void AttachToOwner() override;

    void ApplyTorque(CPhysActor* pActor, float fStep);
    // The levelling torque in the actor's frame for its world pose and its
    // mass-space inertia (before the inertia is applied when it is 1).
    float3 TorqueFor(const float4x3& mxPose, const float3& vcInertia) const;

    void SetStabilization(const float3& vcVector, uint32_t dwFlags) noexcept
    {
        m_vStabilization = vcVector;
        m_dwFlags = dwFlags;
    }
    uint32_t GetFlags() const noexcept { return m_dwFlags; }
    bool IsDisabled() const noexcept { return m_bDisabled; }
    void SetTorqueCoefficient(float k) noexcept { torque_coefficient = k; }

private:
    bool m_bDisabled = false;
    float torque_coefficient = 0.0f;
    float3 m_vStabilization{};
    uint32_t m_dwFlags = 0;
    sigc::connection m_connForce;
};
