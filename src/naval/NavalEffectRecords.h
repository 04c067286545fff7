#pragma once
#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

#include <cstdint>
#include <memory>

class C3DSound;
class CAbstract3DObject;
class CNavalMachineSection;
class CParticleEmitter;

// Engine exhaust at a locator of a hull part, driven by one machine section.
struct NavalExhaustEmitter : EdaxStruct {
    StringA particle_emitter;
    StringA locator;
    uint32_t hull_part = 0;
    StringA machine_section;
    float density = 0.0f;
    StringA neutral_emitter;
    // 0: the same as density.
    float neutral_density = 0.0f;
    // The section named by machine_section, resolved by the vessel.
    CNavalMachineSection* m_pMachineSection = nullptr;
    // Run time: the driving and neutral emitters (children of their hull
    // part once bound), the one running, the far factor and the fade range
    // of the density, the quality scale, the neutral state, the density
    // running and a delay factor for the end after death.
    CParticleEmitter* m_pEmitter = nullptr;
    CParticleEmitter* m_pNeutralEmitter = nullptr;
    CParticleEmitter* m_pCurrent = nullptr;
    float m_fFarFactor = 0.3f;
    float m_fFadeRange = 1800.0f;
    float m_afQuality[3] = {1.0f, 1.0f, 1.0f};
    bool m_bNeutral = true;
    float m_fCurrentDensity = 0.0f;
    float m_fDelay = 0.0f;

    void Transfer(EdaxArchive& ar) override;
    // A neutral density of 0 becomes the density; the quality factors and
    // the delay factor are drawn.
    void LoadXml(XmlDocument& doc) override;
    float GetNeutralDensity() const noexcept { return neutral_density != 0.0f ? neutral_density : density; }
    // The quality triple of an image quality; false for a value without one.
    static bool QualityFactors(uint32_t dwImageQuality, float (&afOut)[3]) noexcept;
};

// A water-line point of the hull where foam starts.
struct NavalFoamLocator : EdaxStruct {
    StringA name;
    StringA mesh_locator;
    uint32_t hull_part = 0;
    StringA ani;
    float precision = 0.0f;
    uint32_t direction_flag = 0;

    // Run time: the hull part's game object, the animation and node in its
    // mesh (-1: none), the last search position (-1: none), the rise rate
    // of the water line, its last height, the foam point, whether the point
    // is on the water line, and the longer search of submarines.
    CAbstract3DObject* m_pObject = nullptr;
    int m_nAnimation = -1;
    int m_nNode = -1;
    float m_fLastT = -1.0f;
    float m_fStress = 0.0f;
    float m_fLastHeight = 0.0f;
    float3 m_vcPoint{};
    bool m_bValid = false;
    bool m_bLongSearch = false;

    void Transfer(EdaxArchive& ar) override;
};

// A foam effect at a foam locator, scaled by speed and stress.
struct NavalFoamEmitter : EdaxStruct {
    static constexpr float kDefaultStartFade = 400.0f;
    static constexpr float kDefaultEndFade = 500.0f;
    static constexpr float kDefaultObserveRadius = 1.0f;

    StringA particle_emitter;
    StringA foam_locator;
    uint32_t hull_part = 0;
    float speed_k = 0.0f;
    float speed_exp = 0.0f;
    float speed_exp_k = 0.0f;
    float stress_k = 0.0f;
    float stress_exp = 0.0f;
    float stress_exp_k = 0.0f;
    float max_queue_size = 0.0f;
    float velocity_threshold = 0.0f;
    float stress_threshold = 0.0f;
    float start_fade_dist = 0.0f;
    float end_fade_dist = 0.0f;
    float observe_radius = 0.0f;

    // Run time: the emitter (a child of the locator's game object), the
    // bound foam locator and the emission accumulator.
    CParticleEmitter* m_pEmitter = nullptr;
    NavalFoamLocator* m_pLocator = nullptr;
    float m_fAccumulator = 0.0f;

    void Transfer(EdaxArchive& ar) override;
    // Zero distances and radius take their defaults after reading.
    void LoadXml(XmlDocument& doc) override;
};

// Foam whose size, speed and count follow the vessel's speed.
struct NavalScaledFoamEmitter : EdaxStruct {
    StringA m_sParticleEmitter;
    ARRAY<StringA> m_vecFoamLocator;
    uint32_t m_dwHullPart = 0;
    uint32_t m_dwStressFlag = 0;
    float m_fBottomThreshold = 0.0f;
    float m_fUpperThreshold = 0.0f;
    float m_fBottomVelocityCoefficient = 0.0f;
    float m_fUpperVelocityCoefficient = 0.0f;
    float m_fBottomResistanceCoefficient = 0.0f;
    float m_fUpperResistanceCoefficient = 0.0f;
    float m_fBottomSizeCoefficient = 0.0f;
    float m_fUpperSizeCoefficient = 0.0f;
    float m_fBottomLifeTimeCoefficient = 0.0f;
    float m_fUpperLifeTimeCoefficient = 0.0f;
    float m_fBottomNumberCoefficient = 0.0f;
    float m_fUpperNumberCoefficient = 0.0f;
    float m_fBeginFadeDist = 0.0f;
    float m_fEndFadeDist = 0.0f;
    float m_fObserveRadius = 0.0f;
    int affectedby_engine = 0;

    // Run time: one emitter per bound foam locator, the speed ratio and the
    // shown flag the vessel sets each frame, and the quality factors.
    ARRAY<CParticleEmitter*> m_emitters;
    ARRAY<NavalFoamLocator*> m_locators;
    float m_fSpeedRatio = 0.0f;
    bool m_bShown = true;
    float m_afQuality[3] = {1.0f, 1.0f, 1.0f};

    void Transfer(EdaxArchive& ar) override;
    float GetThresholdSpan() const noexcept { return m_fUpperThreshold - m_fBottomThreshold; }
};

// A water sound at a foam locator: a scene sound's fields, then the name of
// the foam locator it hangs on. The sound is held by pointer so that records
// move into their list; a copy gets a sound of its own with the same fields.
struct CFoamSound : EdaxStruct {
    CFoamSound();
    CFoamSound(const CFoamSound& other);
    CFoamSound(CFoamSound&&) noexcept;
    CFoamSound& operator=(const CFoamSound& other);
    CFoamSound& operator=(CFoamSound&&) noexcept;
    ~CFoamSound() override;

    StringA locator;
    std::unique_ptr<C3DSound> m_pSound;
    // The volume the file gives; the speed scales the sound from it.
    int32_t m_lFileVolume = 0;

    void Transfer(EdaxArchive& ar) override;
    void LoadXml(XmlDocument& doc) override;
    C3DSound& Sound() const noexcept { return *m_pSound; }
};

// A foam spot of a sinking vessel or of one half of a divided one.
struct NavalFoamSpotDescription : EdaxStruct {
    StringA water_effect;
    float2 position_offset{};
    float2 direction_offset{};
    float3 scale_multiplier{};
    float critical_depth = 0.0f;
    float critical_progress = 0.0f;

    void Transfer(EdaxArchive& ar) override;
};
