#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/RunningAverage.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"
#include "render/API3DResource.h"

#include <cstdint>

struct FOAM_TRAIL;
struct WAVE_TRAIL;

// The wake of one hull: a wave band for moving ahead and one for moving
// astern, and foam trails ahead, astern and along the sides. Stored in a
// vessel's description as "water_track" and, named, as a preset in
// "NAVALS/NavalsTrackPresets.xml".
struct WATER_TRACK : EdaxStruct {
    // One wave band. Speeds are fractions of the hull's maximum speed in a
    // preset and speeds once the preset is applied.
    struct WAVE : EdaxStruct {
        StringA sTextureName;
        float fNormalPower = 1.0f;
        float fNormalSpeed = 10.0f;
        float fZeroSpeed = 5.0f;
        float fOffSpeed = 3.0f;
        float fWidthModifier = 0.0f;

        void Transfer(EdaxArchive& ar) override;
        // In the projected-grid water modes the texture name becomes its
        // full path.
        void LoadXml(XmlDocument& doc) override;
    };

    // One foam trail. Fields carry their stored names.
    struct FOAM : EdaxStruct {
        static constexpr uint32_t kSpeedSamples = 10;

        FOAM();

        StringA dynamic_tech;
        StringA flat_tech;
        ARRAY<StringA> race_textures;
        float normal_speed = 10.0f;
        float zero_speed = 5.0f;
        float off_speed = 0.0f;
        float ssmode_speed = 0.0f;
        StringA foam_texture_name;
        float width_min = 1.0f;
        float width_max = 2.0f;
        float foam_scale_modifier = 1.0f;
        float track_begin = 0.0f;
        float track_end = -0.3f;
        float spot_lifetime = 7.0f;
        float spot_len = 1.0f;
        float spot_len_mul = 1.0f;
        // Read from the larger of "spot_numberof" and "spot_density",
        // written as "spot_density".
        float spot_density = 1.0f;
        float spot_density_rtmul = 0.7f;
        float spot_height = 1.0f;
        float foam_sidescroll = 1.0f;
        float track_stickness = 1.0f;
        float track_unhide_fractime = 0.0f;
        // 1 flat, 2 three-dimensional; derived from track_type_3d.
        int track_type = 0;
        int track_type_3d = 0;

        // Run time, never stored.
        bool m_bSecondSpeedMode = false;
        RefPtr<API3DBaseTexture> m_pFoamTexture;
        ARRAY<RefPtr<API3DBaseTexture>> m_aRaceTextures;
        RunningAverage2 m_avgSpeed;

        void Transfer(EdaxArchive& ar) override;
        // Race textures become full paths and are taken; the foam texture is
        // taken by its name as written.
        void LoadXml(XmlDocument& doc) override;
        // Turns the stored speed fractions into speeds for a hull whose
        // reference speed is v.
        void ScaleSpeeds(float v);

    private:
        void Normalize();
    };

    void Transfer(EdaxArchive& ar) override;

    StringA sWaterTrackName;
    WAVE waveForward;
    WAVE waveBackward;
    ARRAY<FOAM> foamForward;
    FOAM foamBackward;
    ARRAY<FOAM> foamSideward;
    StringA water_track_preset;
    float mod_3dwaves_height = 1.0f;
    float mod_2dwaves_height = 1.0f;
    float mod_spot_lifetime = 0.0f;
    float mod_density = 0.0f;
    float mod_density_rotmul = 0.0f;
    float mod_spotlen_mul = 1.0f;
    float mod_spotwidth_mul = 1.0f;
    float mod_bbox_mul = 0.0f;

    // The trails a track feeds; they live in the water object's pools. A
    // copy of a track feeds none: copying keeps the links of the target.
    struct TrailLinks {
        TrailLinks() = default;
        TrailLinks(const TrailLinks&) noexcept {}
        TrailLinks& operator=(const TrailLinks&) noexcept { return *this; }
        WAVE_TRAIL* pWaveTrail = nullptr;
        ARRAY<FOAM_TRAIL*> aForwardTrails;
        ARRAY<FOAM_TRAIL*> aSideTrails;
    };

    // Run time, never stored.
    TrailLinks m_trails;
    bool m_bReady = false;
    uint32_t m_dwInitGeneration = 0;
};
