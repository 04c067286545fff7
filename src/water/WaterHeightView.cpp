/*
 * Answers water height queries from its own copy of the sea's state. CopyFrom takes that state
 * over, MakeHeightSnapshot fixes the moment, and one of the collecting methods then lists the
 * drops active at it. The snapshot has to be made before collecting, because it supplies the time
 * and empties the list. GetWaterHeightWithWaves finally adds the listed waves to the open sea.
 */
#include "water/WaterHeightView.h"

#include "water/DropHeightMap.h"

#include <algorithm>
#include <cmath>


void WaterHeightView::CopyFrom(const WaterHeightView& other)
{
    pSequence = other.pSequence;
    bInitialized = other.bInitialized;
    vcCentre = other.vcCentre;
    fOuterHalfSize = other.fOuterHalfSize;
    fFadeFactor = other.fFadeFactor;
    fQuadScale = other.fQuadScale;
    fAmplitude = other.fAmplitude;
    fHeightPeriod = other.fHeightPeriod;
    blend = other.blend;
    const uint32_t n = other.aDrops.GetSize();
    // Grows the array only when it is too small, so repeated copies can reuse its memory.
    if (aDrops.GetCapacity() < n)
        aDrops.Reserve(n);
    aDrops.SetSize(n);
    for (uint32_t i = 0; i < n; ++i)
        aDrops[i] = other.aDrops[i];
}

void WaterHeightView::MakeHeightSnapshot(HeightSnapshot& out, float fTime) const
{
    out.aWaveSources.SetSize(0);
    // A zero period cannot be divided by; the blend then stays at its default, as it does without
    // a sequence.
    if (pSequence && fHeightPeriod != 0.0f)
        SetHeightPhase(out.blend, *pSequence, double(fTime) / fHeightPeriod, fAmplitude);
    else
        out.blend = HeightBlend();
    out.fTime = fTime;
}

template <class Reaches>
void WaterHeightView::CollectWaves(HeightSnapshot& snapshot, float fLow, float fHigh, Reaches&& reaches) const
{
    snapshot.aWaveSources.SetSize(0);
    if (!bInitialized)
        return;
    for (uint32_t i = 0; i < aDrops.GetSize(); ++i) {
        const WaterDrop& d = aDrops[i];
        // Two nested time lines: the effect's progress first, then the drop's share of it. At time
        // 13, an effect begun at 10 and lasting 6 stands at 0.5; a drop starting at 0.25 with
        // length 0.5 is then at t = 0.5.
        const float t = ((snapshot.fTime - d.fCreationTime) / d.fDuration - d.fIntStartTime) / d.fIntDuration;
        // The upper end is excluded, and a NaN from a zero duration fails the test too.
        if (!(t >= fLow && t < fHigh))
            continue;
        WaveSource src;
        src.pMap = d.pMap;
        src.x = d.vcPos.x;
        src.z = d.vcPos.y;
        src.fRadius = d.fScaleX * d.fmSize.Evaluate(t);
        src.fAmplitude = d.fAmplitude * d.fScaleY;
        src.fNormal = d.fNormalPower * d.fScaleY;
        src.t = t;
        src.pTexture = d.pTexture;
        if (reaches(src))
            snapshot.aWaveSources.Add(src);
    }
}

void WaterHeightView::CollectWaveSources(HeightSnapshot& snapshot, float fLow, float fHigh) const
{
    CollectWaves(snapshot, fLow, fHigh, [](const WaveSource&) { return true; });
}

void WaterHeightView::CollectWaveSourcesNear(HeightSnapshot& snapshot, float fLow, float fHigh,
                                             const WaveQueryCircle* pCircles, uint32_t nCircles) const
{
    // No circles means nothing can be reached, so the list ends up empty rather than unfiltered.
    if (!pCircles || nCircles == 0) {
        snapshot.aWaveSources.SetSize(0);
        return;
    }
    CollectWaves(snapshot, fLow, fHigh, [pCircles, nCircles](const WaveSource& src) {
        for (uint32_t c = nCircles; c-- > 0;) {
            const float ex = pCircles[c].x - src.x;
            const float ez = pCircles[c].z - src.z;
            const float reach = pCircles[c].w + src.fRadius;
            // Comparing squares saves the root. A circle of 3 and a wave of 2 reach 5, so centres
            // 4 apart pass (16 < 25), while circles that merely touch do not.
            if (ex * ex + ez * ez < reach * reach)
                return true;
        }
        return false;
    });
}

float WaterHeightView::GetWaterHeightWithWaves(const HeightSnapshot& snapshot, float x, float z) const noexcept
{
    const float fade = GetFade(x, z);
    if (fade <= 0.0f)
        return 0.0f;
    const float base = SampleHeightCell(*pSequence, snapshot.blend, WaterHeightView::CellIndex(x * fQuadScale),
                                        WaterHeightView::CellIndex(z * fQuadScale));
    float sum = 0.0f;
    for (uint32_t i = snapshot.aWaveSources.GetSize(); i-- > 0;) {
        const WaveSource& src = snapshot.aWaveSources[i];
        const float ex = x - src.x, ez = z - src.z;
        const float d2 = ex * ex + ez * ez;
        // The radius test also guards the division below.
        if (d2 > src.fRadius * src.fRadius || !src.pMap || !(src.fRadius > 0.0f))
            continue;
        sum += src.fAmplitude * SampleDropHeightMap(*src.pMap, src.t, std::sqrt(d2) / src.fRadius).fHeight;
    }
    // The fade covers sea and waves together: 1.5 + 0.5 at a fade of 0.5 gives 1.
    return (base + sum) * fade;
}
