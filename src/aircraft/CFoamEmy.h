#pragma once
#include "aircraft/CAirPlaneComponent.h"
#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "world/ObjectPtr.h"

class CParticleEmitter;

// The water a part throws up: one splash, burst and sound the first time
// it crosses the surface fast enough, and foam from points that skim the
// surface, the more the faster they go.
class CFoamEmy : public CAirPlaneComponent {
public:
    // A point sprays foam while this close to the surface.
    static constexpr float kSkimHeight = 0.6f;
    // Foam needs more than this speed, and grows with the speed above it.
    static constexpr float kFoamSpeed = 2.0f;

    // One point that may spray foam.
    struct SEmyPoint : EdaxStruct {
        void Transfer(EdaxArchive& ar) override;

        StringA m_sLocator;
        StringA m_sWaterParticleEmitter;
        StringA m_sGroundParticleEmitter;
        float m_fRate = 0.0f;

        // Run time.
        int32_t m_nNode = -1;
        float4x3 m_mxNode = float4x3::Identity();
        float3 m_vcLast;
        ObjectPtr m_emitter;
        CParticleEmitter* GetEmitter() const;
    };

    CFoamEmy() = default;
    ~CFoamEmy() override;

    void Transfer(EdaxArchive& ar) override;
    // Scale components not above 0 become 1; the burst emitter is made and
    // the splash sounds are loaded.
    void LoadXml(XmlDocument& doc) override;
    void AttachToPart(CAirPlane::CPart& part) override;
    bool Update(const float4x3& mxPartWorld) override;

    bool HasSplashed() const noexcept { return m_bEntryDone; }
    // The water effect, its sound and the burst at a point, whatever
    // crossed the surface there; the entry's own splash stays to come.
    void PlayWaterBoom(const float3& vcAt);
    CParticleEmitter* GetBurst() const;

    ARRAY<SEmyPoint> m_vecEmyPoint;
    float m_fSpeedK = 0.0f;
    float m_fSpeedExp = 0.0f;
    float m_fSpeedExpK = 0.0f;
    float m_fStressK = 0.0f;
    float m_fStressExp = 0.0f;
    float m_fStressExpK = 0.0f;
    float m_fTopTrash = 0.0f;
    float m_fBottomTrash = 0.0f;
    float m_fVelocityThreshold = 0.0f;
    float m_fDelay = 0.0f;
    StringA m_sWaterBoomEffect;
    StringA m_sWaterBoomParticleEffect;
    StringA m_sWaterBoomLocator;
    float m_fWaterBoomVelocityThreshold = 0.0f;
    float2 m_vcWaterBoomScale{0.0f, 0.0f};
    ARRAY<StringA> m_vecWaterBoomSound;
    float m_fSoundNearDistance = 0.0f;

private:
    void UpdateEntry(const float4x3& mxPartWorld);
    void Splash(const float3& vcAt);
    void UpdateFoam();
    // The speed foam rates are measured against: the flight manual's, or
    // the part's own without an aircraft; at least 1.
    float ReferenceSpeed() const;

    float m_fThresholdSq = 0.0f;
    ObjectPtr m_burst;
    float4x3 m_mxEntry = float4x3::Identity();
    float m_fLastEntryHeight = 0.0f;
    bool m_bEntryDone = false;
};
