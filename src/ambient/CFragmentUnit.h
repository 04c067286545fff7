#pragma once
#include "ambient/CSwarmUnit.h"
#include "core/Vector.h"

// One thrown piece: flies on its own velocity and spin under gravity and
// quadratic drag, splashes where it crosses the sea plane y = 0 and is gone
// when its life time runs out.
class CFragmentUnit : public CSwarmUnit {
public:
    static constexpr float kGravity = 9.81f;

    void CopyKindFrom(const CSwarmUnit& other) override;
    bool Update(const float4x3& mParentWorld) override;
    void Transfer(EdaxArchive& ar) override;

    // One step of dt seconds of the flight; true when the piece crossed y = 0.
    bool Step(float dt);
    void SetVelocities(const float3& vcLinear, const float3& vcAngular) noexcept;
    const float3& GetLinearVelocity() const noexcept { return m_vcLinearVelocity; }
    const float3& GetAngularVelocity() const noexcept { return m_vcAngularVelocity; }

    float m_fLinearDamping = 0.0f;
    float m_fAngularDamping = 0.0f;
    float m_fLifeTime = 0.0f;
    StringA m_sSplashEffect;

protected:
    CSwarmUnit* CreateEmpty() const override { return new CFragmentUnit; }

private:
    float3 m_vcLinearVelocity;
    float3 m_vcAngularVelocity;
    float3 m_vcDisplacement;
    float3 m_vcRotationStep;
    float m_fPrevHeight = 0.0f;
    bool m_bHeightKnown = false;
};
