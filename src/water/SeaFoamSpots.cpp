// The foam spots and wave crests of spot trails as sea patches: each spot's
// size and smoothing across frames, its fades, and the trail's pruning.
#include "config/ICamera.h"
#include "water/FoamTrail.h"
#include "water/SeaGridValues.h"
#include "water/SeaLookParams.h"
#include "water/SeaPatchPasses.h"

#include <algorithm>
#include <cmath>

namespace seafoamspots {

// Side lines and unchained spots send a trail start no spot reaches.
constexpr float kNoTrailBegin = 0.00001f;
constexpr float kNoTrailEnd = 77784.0f;
// Spots beyond the detail reach fade out over this band of r.
constexpr float kFarFadeEnd = 0.15f;
constexpr float kFarFadeStart = 0.3f;
constexpr float kFarFadeScale = 6.6666665f;
// Denominators below this give the neutral factor 1, never a NaN.
constexpr float kTiny = 1e-6f;

float Ratio(float num, float den) { return den > kTiny ? num / den : 1.0f; }

} // namespace seafoamspots

// Walks from the tail to the head because each spot's smoothing reads the size and smoothing of
// the spot after it, which this call has already updated. The size cap must be set before the
// call.
void SeaPatchPasses::SmoothSpots(FOAM_TRAIL& trail) const
{
    using seafoamspots::Ratio;
    const float cap = trail.fSizeCap;
    auto capped = [cap](float x) { return std::min(x, cap); };
    const float fMin = trail.fSecondWidth, fMax = trail.fWidth;
    for (auto* pNode = trail.lstSpots.GetTail(); pNode; pNode = pNode->pPrev) {
        FOAM_TRAIL::SPOT& spot = pNode->value;
        // The share of the full life that has passed moves the size from the second width to the
        // width: widths 2 and 6 at a quarter give 3, and a size scale of 0.5 makes that 1.5.
        // Without a full life the share is 1 at once.
        const float k = spot.fFullLife > 0.0f ? std::clamp((m_fTime - spot.fTime) / spot.fFullLife, 0.0f, 1.0f) : 1.0f;
        // A released trail's spots (size scale 0) keep the size they had.
        if (spot.fSizeScale > 0.0f || spot.fSize < 0.001f) {
            float size = std::fabs(fMin + (fMax - fMin) * k);
            if (spot.fSizeScale > 0.001f)
                size *= spot.fSizeScale;
            spot.fSize = size;
        }
        const auto* pNext = pNode->pNext;
        if (!pNext) {
            // The tail spot has no follower, so it compares with the second width instead: 2
            // against a size of 4 gives 0.5.
            spot.fSmoothed = std::clamp(Ratio(capped(fMin), capped(spot.fSize)), 0.4f, 1.0f);
            continue;
        }
        float f = 1.0f;
        const FOAM_TRAIL::SPOT& n = pNext->value;
        if (spot.fSize > 0.0f && n.fSize > 0.0f) {
            const float r = std::clamp(Ratio(Length(n.vcPos - spot.vcPos), Length(n.vcDrift)), 0.0f, 1.0f);
            const float den = capped(spot.fSize);
            // Blends the follower's smoothing toward 1 as the gap nears its drift length, then
            // scales by the size ratio: smoothing 0.5, r 0.5 and sizes 3 to 4 give 0.75 * 3 / 4,
            // about 0.56.
            f = den > seafoamspots::kTiny
                    ? std::clamp(((1.0f - n.fSmoothed) * r + n.fSmoothed) * capped(n.fSize) / den + 0.001f, 0.0f, 1.0f)
                    : 1.0f;
        }
        // The factor only rises here, by at most half of m_fStep per call, so it approaches a
        // higher target gradually.
        if (f > spot.fSmoothed)
            spot.fSmoothed += std::min(f - spot.fSmoothed, 0.5f * m_fStep);
    }
}

void SeaPatchPasses::AddFoamSpots(FOAM_TRAIL& trail)
{
    trail.fSizeCap = trail.fWidth;
    SmoothSpots(trail);
    float b1 = 0.2f * trail.fSpan, b2 = 0.6f * trail.fSpan;
    if (trail.nSecondMode == 0 || !trail.bForwardSpawn) {
        b1 = seafoamspots::kNoTrailBegin;
        b2 = seafoamspots::kNoTrailEnd;
    }
    // Raised only after SmoothSpots has used the trail width as its cap; the drawing below then
    // takes sizes up to 999.
    if (!trail.bForwardSpawn)
        trail.fSizeCap = 999.0f;
    const float cap = trail.fSizeCap;
    const float D = std::max(3.0f * std::max(trail.fHalfLength, trail.fSpan), GetSeaDetailDistance());
    const float foamScale = m_look.fFoamScale;
    uint32_t i = trail.lstSpots.GetSize();
    for (auto* pNode = trail.lstSpots.GetHead(); pNode;) {
        --i;
        FOAM_TRAIL::SPOT& p = pNode->value;
        // The index counts down to 0 at the tail, so the count limit removes spots from the head
        // end.
        if (i >= kMaxSpots || m_fTime > p.fTime + p.fLife) {
            pNode = trail.lstSpots.Erase(pNode);
            continue;
        }
        // Advanced here so that each continue below moves on; those spots are skipped for this
        // frame but stay in the list.
        pNode = pNode->pNext;
        const float d = EyeDistance(p.vcPos);
        if (d > trail.fLength || LengthSq(p.vcDrift) < 0.000001f)
            continue;
        float a = trail.fSpotHeight;
        if (d > D) {
            // With a low eye r is 0.3 at d = D, where the fade starts without a step, and 0.15 at
            // 2D, where the spot is gone; r = 0.225 leaves half the strength. An eye higher than
            // 0.3D moves both distances outward.
            const float r = std::max(m_vcEye.y, 0.3f * D) / d;
            if (r < seafoamspots::kFarFadeEnd)
                continue;
            if (r < seafoamspots::kFarFadeStart)
                a = (r - seafoamspots::kFarFadeEnd) * trail.fSpotHeight * seafoamspots::kFarFadeScale;
        }
        const float s = p.fSizeFactor * std::min(p.fSize, cap);
        if (s < 0.001f)
            continue;
        float2 V = p.vcDrift * trail.fSpotLengthFactor;
        const float age = m_fTime - p.fTime;
        if (p.fFadeIn > 0.0f && age < p.fFadeIn)
            a *= age / p.fFadeIn;
        if (p.fFadeStart > 0.0f && age > p.fFadeStart) {
            // With life 10 and fade start 6, age 8 gives k = 0.5: half the strength and a quad
            // 1.15 times as long.
            const float span = p.fLife - p.fFadeStart;
            const float k = span > seafoamspots::kTiny ? (age - p.fFadeStart) / span : 1.0f;
            a *= 1.0f - k;
            V *= 1.0f + 0.3f * k;
        }
        // The spot at kSpotFadeIndex keeps its strength and each one nearer the head loses another
        // tenth.
        if (i >= kSpotFadeIndex)
            a *= 1.0f - float(i - kSpotFadeIndex) * 0.1f;
        const float alpha = p.fOpacity * a;
        if (alpha <= 0.01f)
            continue;
        const float2 P = p.vcPos - m_vcOrigin;
        const float2 E = P + V;
        // Set on the first draw that gets this far and then kept, so a later change of drift does
        // not turn the quad's sides; a zero vector means not set yet.
        if (p.vcDirection.x == 0.0f && p.vcDirection.y == 0.0f)
            p.vcDirection = Normalize(V);
        const float2 A = float2(-p.vcDirection.y, p.vcDirection.x) * s;
        if (m_camera.IsSphereVisibleRelative(float3(P.x, 0.0f, P.y), 2.1f * s) == -1)
            continue;
        const std::array<float2, 4> c{P + A, E + A, E - A, P - A};
        SEA_PATCH* pPatch = AddPatch(c);
        if (!pPatch)
            continue;
        pPatch->dwFlags = SEA_PATCH::kBumpPass;
        SEA_PATCH_PASS& pass = pPatch->passes[0];
        // The calls below pick their values by position in this array, so an entry added in the
        // middle shifts the offsets after it.
        const float values[] = {alpha,
                                trail.bForwardSpawn ? p.fSmoothed : 1.0f,
                                p.vcPos.x,
                                p.vcPos.y,
                                m_vcOrigin.x,
                                m_vcOrigin.y,
                                (p.fTexScale + 1.0f) * foamScale,
                                p.fRandom1,
                                p.vcTexOffset.x,
                                p.vcTexOffset.y,
                                age * trail.fSideScroll * Length(p.vcTexOffset) * 0.1f,
                                trail.vcStart.x,
                                trail.vcStart.y,
                                b1,
                                b2};
        const float corners[8] = {c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y};
        AddPassValue(pass, "SS_ALPHA", values, 1);
        AddPassValue(pass, "SS_PERSPCORRECTION", values + 1, 1);
        AddPassValue(pass, "SS_POS_CENTER", values + 2, 2);
        AddPassValue(pass, "SS_POS_PIVOT", values + 4, 2);
        AddPassValue(pass, "SS_POS_CORNERS", corners, 8);
        AddPassValue(pass, "SS_FOAM_SCALE", values + 6, 1);
        AddPassValue(pass, "SS_FOAM_RANDOM", values + 7, 1);
        AddPassValue(pass, "SS_FOAM_OFFSET", values + 8, 2);
        AddPassValue(pass, "SS_SIDESCROLL", values + 10, 1);
        AddPassValue(pass, "SS_POS_TRAILBEGIN", values + 11, 4);
        if (trail.nKind == 2) {
            // Kind 2 takes the spot's texture first and the trail's second; other kinds take them
            // the other way round.
            pass.pMaterial = m_materials.pWaveTrail2n;
            pass.aTextures.Add(p.pTexture);
            pass.aTextures.Add(trail.pTexture);
            if (trail.bThreeDimensional)
                AddHeightPass(*pPatch, m_materials.pWaveTrail2h);
        } else {
            pass.pMaterial = m_materials.pFoamTrail2;
            pass.aTextures.Add(trail.pTexture);
            pass.aTextures.Add(p.pTexture);
        }
    }
}
