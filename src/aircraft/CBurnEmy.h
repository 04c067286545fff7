#pragma once
#include "aircraft/CAirPlaneComponent.h"
#include "core/StringA.h"
#include "world/ObjectPtr.h"

class CParticleEmitter;

// The smoke and fire of an aircraft part: it smokes while the part is
// below half its hit points, may catch fire and explode when the part
// leaves the aircraft (one draw decides both), burns as smoke on the water
// when that happens low over the sea, and goes out under water.
class CBurnEmy : public CAirPlaneComponent {
public:
    // Fire starts in the air above this height, smoke on the water at or
    // below it; smoke shows only above it.
    static constexpr float kLowHeight = 5.0f;

    CBurnEmy() = default;
    ~CBurnEmy() override;

    void Transfer(EdaxArchive& ar) override;
    // The probabilities are clamped into [0, 1]; no number counts as 0.
    void LoadXml(XmlDocument& doc) override;
    // Makes the emitters on the part's mesh at the locator; none starts.
    void AttachToPart(CAirPlane::CPart& part) override;
    bool Update(const float4x3& mxPartWorld) override;
    void OnSeparated() override;

    bool IsBurning() const noexcept { return m_bBurning; }
    bool IsSmoking() const noexcept { return m_bSmoking; }
    CParticleEmitter* GetFire() const;
    CParticleEmitter* GetSmoke() const;
    CParticleEmitter* GetSmokeOnWater() const;

    StringA m_sEmitter;
    StringA m_sSmokeEmitter;
    StringA m_sSmokeOnWaterEmitter;
    StringA m_sExplosionEmy;
    StringA m_sLocator;
    float m_fDensity = 0.0f;
    float m_fIgnitionProbability = 0.0f;
    float m_fExplosionProbability = 0.0f;

private:
    // An emitter of the effect hung on the part's mesh at the locator.
    CParticleEmitter* MakeOnPart(const StringA& sEffect);
    void StartEmitter(CParticleEmitter* pEmitter) const;
    void Explode();
    float LocatorHeight(const float4x3& mxPartWorld) const;

    int32_t m_nLocator = -1;
    float4x3 m_mxLocatorNode = float4x3::Identity();
    // The scene owns the emitters; these read null once it lets them go.
    ObjectPtr m_fire;
    ObjectPtr m_smoke;
    ObjectPtr m_smokeOnWater;
    bool m_bBurning = false;
    bool m_bSmoking = false;
};
