#pragma once
#include "core/AABB.h"
#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/RunningAverage.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"
#include "render/API3DResource.h"
#include "water/FoamTrail.h"

#include <cstdint>

class CAbstract3DObject;
class CWaterObject;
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
        // full path; the profile of the texture is read into its cache.
        void LoadXml(XmlDocument& doc) override;
        // Fits the band to the hull box for moving ahead or astern.
        void Setup(bool bAhead, int32_t nNavalType, const AABB& box);

        // Run time, fitted by Setup.
        bool m_bEnabled = false;
        float m_fLeadOffset = 0.0f;
        float m_fSecondOffset = 0.0f;
        float m_fSpan = 0.0f;
        float m_fWidth = 0.0f;
        float m_fHeight = 0.0f;
        float m_fLifetime = 0.0f;
        float2 m_vcHeading;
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
        // Fits the foam to its owner and hull box; nKind 0 astern, 1 ahead,
        // 2 along the side.
        void Setup(int32_t nKind, const CAbstract3DObject* pOwner, const AABB& box);
        bool HasTextures() const noexcept { return m_aRaceTextures.GetSize() != 0; }
        // The start of a step's sampling: position, line heading, average.
        void ResetSamples(const float2& vcPos, const float2& vcHeading);
        // Adds the position to the average every 0.1 / speed seconds.
        void SamplePosition(const float2& vcPos, float fSpeed, float fNow);

        // Run time, fitted by Setup.
        int32_t m_nKind = 0;
        int32_t m_nNavalType = 0;
        float m_fQuality = 0.0f;
        // Seconds; a spot's life is this times spot_lifetime.
        float m_fLifetime = 0.0f;
        float m_fLeadOffset = 0.0f;
        float m_fSecondOffset = 0.0f;
        float m_fSpan = 0.0f;
        float m_fHullWidth = 0.0f;
        float m_fHullLength = 0.0f;
        float m_fMinWidth = 0.0f;
        float m_fMaxWidth = 0.0f;
        float m_fSpotSpacing = 0.0f;
        float m_fFadeIn = 0.0f;
        // Kept by the foam steps.
        float2 m_vcLastSample;
        float m_fSampleTime = 0.0f;
        float2 m_vcLineHeading;
        // Distance since the trail was taken; -1 right after.
        float m_fTravelled = 0.0f;
        float2 m_vcLastBow;
        float m_fTurnHoldTime = 0.0f;

    private:
        void Normalize();
    };

    WATER_TRACK() = default;
    WATER_TRACK(const WATER_TRACK&) = default;
    WATER_TRACK& operator=(const WATER_TRACK&) = default;
    // Hands the trails it feeds to the current water object, still drawn.
    ~WATER_TRACK() override;

    void Transfer(EdaxArchive& ar) override;

    // Fits every part to the owner's hull box; a track without ahead or side
    // foams is never ready and leaves no wake.
    void Setup(const CAbstract3DObject* pOwner, const AABB& box);
    // The owner's step on the sea plane: heading (unit), position and
    // velocity; trails are drawn while bDraw is set.
    void Update(CWaterObject& water, const float2& vcHeading, const float2& vcPos, const float2& vcVelocity,
                bool bDraw);
    // Lets every trail go to age out in the pool, drawn while bDraw is set.
    void DetachTrails(CWaterObject& water, bool bDraw);
    bool IsReady() const noexcept { return m_bReady; }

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

    // A new foam point's random numbers and race texture.
    static void DrawPointLook(const FOAM& foam, FOAM_TRAIL::SPOT& spot);

    // The owner's motion in one Update.
    struct Motion {
        float2 vcHeading;
        float2 vcPos;
        float2 vcVelocity;
        float fSpeed = 0.0f;
        bool bAhead = true;
        bool bDraw = false;
        float fNow = 0.0f;
    };

private:
    void ForgetTrails();
    void ApplyMultipliers(FOAM& foam) const;
    float HeightMultiplier(const FOAM& foam) const;
    void WaveStep(CWaterObject& water, const Motion& m);
    void FlatFoamStep(CWaterObject& water, FOAM& foam, FOAM_TRAIL*& pSlot, const Motion& m);
    static void SideLineStep(CWaterObject& water, FOAM& foam, FOAM_TRAIL*& pSlot, const Motion& m);
    static void SpotFoamStep(CWaterObject& water, FOAM& foam, FOAM_TRAIL*& pSlot, const Motion& m);
    // The newest spot rides on the bow point B until the next is laid.
    static void PlaceNewestSpot(FOAM& foam, FOAM_TRAIL& trail, const float2& B, bool bTurning, bool bAppended,
                                float fDev, const Motion& m);
    // While a turn holds, spots near the bow are drawn toward the straight
    // line behind it and their drifts toward the spot before each.
    static void PullSpotsStraight(const FOAM& foam, FOAM_TRAIL& trail, const float2& B, const float2& vcHeading);
};
