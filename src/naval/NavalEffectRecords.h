#pragma once
#include "core/Array.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

class CNavalMachineSection;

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

    void Transfer(EdaxArchive& ar) override;
    float GetNeutralDensity() const noexcept { return neutral_density != 0.0f ? neutral_density : density; }
};

// A water-line point of the hull where foam starts.
struct NavalFoamLocator : EdaxStruct {
    StringA name;
    StringA mesh_locator;
    uint32_t hull_part = 0;
    StringA ani;
    float precision = 0.0f;
    uint32_t direction_flag = 0;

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

    void Transfer(EdaxArchive& ar) override;
};

// A water sound at a foam locator. The sound's own fields come with the
// scene-sound record it extends.
struct CFoamSound : EdaxStruct {
    StringA locator;

    void Transfer(EdaxArchive& ar) override;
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
