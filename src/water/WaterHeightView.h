#pragma once
#include "core/Array.h"
#include "core/TypedModifier.h"
#include "core/Vector.h"
#include "water/HeightSnapshot.h"

#include <algorithm>
#include <cmath>

struct DropHeightMap;

// A drop of a playing effect, with what the wave collectors need of its
// effect. Copies carry their own size curve, so a copy outlives the effect.
struct WaterDrop {
    float2 vcPos;
    float fScaleX = 0.0f;
    float fScaleY = 0.0f;
    float fCreationTime = 0.0f;
    float fDuration = 0.0f;
    float fIntStartTime = 0.0f;
    float fIntDuration = 0.0f;
    float fAmplitude = 0.0f;
    float fNormalPower = 0.0f;
    typedModifier<float> fmSize;
    const DropHeightMap* pMap = nullptr;
    API3DBaseTexture* pTexture = nullptr;
};

// A query circle around a floating body: centre (x, y, z) and radius (w).
using WaveQueryCircle = float4;

// Everything the height queries read. The water object keeps one for the
// main thread and a copy, made once a frame on the main thread, for the
// physics step that runs beside it.
struct WaterHeightView {
    const HeightSequence* pSequence = nullptr;
    bool bInitialized = false;
    float2 vcCentre;
    float fOuterHalfSize = 0.0f;
    float fFadeFactor = 0.0f;
    float fQuadScale = 4.0f;
    float fAmplitude = 1.0f;
    float fHeightPeriod = 3.0f;
    // The water's own blend at the last update.
    HeightBlend blend;
    ARRAY<WaterDrop> aDrops;

    // Copies the values and the drops into existing room (no allocation once
    // the room is there).
    void CopyFrom(const WaterHeightView& other);

    // The fade of the camera square at a point: 0 outside it or without a
    // sequence, 1 inside the inner square.
    float GetFade(float x, float z) const noexcept
    {
        if (!pSequence || pSequence->GetFrameCount() == 0)
            return 0.0f;
        const float dx = std::fabs(x - vcCentre.x);
        const float dz = std::fabs(z - vcCentre.y);
        if (!(dx < fOuterHalfSize) || !(dz < fOuterHalfSize))
            return 0.0f;
        return std::clamp((fOuterHalfSize - std::max(dx, dz)) * fFadeFactor, 0.0f, 1.0f);
    }
    // Inline with the cell lookup: the hottest query of the game.
    float GetWaterHeight(const HeightBlend& blend, float x, float z) const noexcept
    {
        const float fade = GetFade(x, z);
        if (fade <= 0.0f)
            return 0.0f;
        return SampleHeightCell(*pSequence, blend, CellIndex(x * fQuadScale), CellIndex(z * fQuadScale)) * fade;
    }
    // Truncation toward zero, kept within int range for far-off points (a
    // NaN fails both tests and takes cell 0).
    static int32_t CellIndex(float s) noexcept
    {
        if (s > -2.0e9f && s < 2.0e9f)
            return int32_t(s);
        return s > 0.0f ? 2000000000 : (s < 0.0f ? -2000000000 : 0);
    }
    void MakeHeightSnapshot(HeightSnapshot& out, float fTime) const;
    // The waves of drops whose own time lies in [fLow, fHigh).
    void CollectWaveSources(HeightSnapshot& snapshot, float fLow, float fHigh) const;
    // The same, of only the drops that reach one of the circles: none for
    // no circle.
    void CollectWaveSourcesNear(HeightSnapshot& snapshot, float fLow, float fHigh, const WaveQueryCircle* pCircles,
                                uint32_t nCircles) const;
    float GetWaterHeightWithWaves(const HeightSnapshot& snapshot, float x, float z) const noexcept;

private:
    template <class Reaches>
    void CollectWaves(HeightSnapshot& snapshot, float fLow, float fHigh, Reaches&& reaches) const;
};
