// The foam steps with spots: the line along each side of the hull and the
// chain of spots laid from the bow.
#include "water/WaterTrack.h"

#include "config/FrameValues.h"
#include "water/SeaGridValues.h"
#include "water/WaterObject.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace foamsteps {

// A side line never holds more points than this, whatever its density says.
constexpr int32_t kMaxSidePoints = 64;
constexpr float kTiny = 1e-6f;

float2 Lerp(const float2& a, const float2& b, float t)
{
    return a + (b - a) * t;
}

// The spot limit of a trail taken for a foam part.
float SpotLimit(const WATER_TRACK::FOAM& foam, bool bSide)
{
    const float L = foam.m_fHullLength;
    if (bSide)
        return foam.track_type == 2 ? (0.03f * L + 1.0f) * GetSeaDetailDistance() : L * 15.0f;
    return foam.track_type == 2 ? L * 20.0f : (L + 10.0f) * 40.0f;
}

FOAM_TRAIL* TakeSpotTrail(CWaterObject& water, const WATER_TRACK::FOAM& foam, const WATER_TRACK::Motion& m,
                          int32_t nDirection, bool bSide)
{
    // The water's list owns the trail and the caller keeps a pointer into it. A nonzero nDirection
    // marks it as held by a wake until Release() writes 0.
    FOAM_TRAIL& trail = water.m_lstFoamTrails.AddTail(FOAM_TRAIL())->value;
    trail.bActive = m.bDraw;
    trail.nKind = foam.track_type;
    trail.fWidth = foam.m_fMaxWidth;
    trail.fSecondWidth = foam.m_fMinWidth;
    trail.fUpperSpeed = foam.normal_speed;
    trail.fLowerSpeed = foam.zero_speed;
    trail.fLifeTime = foam.m_fLifetime * foam.spot_lifetime;
    trail.nDirection = nDirection;
    trail.fHalfLength = foam.m_fHullLength * 0.5f;
    trail.fSideScroll = foam.foam_sidescroll;
    trail.fSpotLengthFactor = foam.spot_len_mul;
    trail.vcStart = m.vcPos;
    trail.bThreeDimensional = foam.track_type == 2;
    trail.fLength = SpotLimit(foam, bSide);
    trail.pTexture = foam.m_pFoamTexture;
    return &trail;
}

// Lets go of a trail without deleting it: the node stays in the water's list with its spots, and
// the empty slot lets a later step take a new one.
void Release(FOAM_TRAIL*& pSlot)
{
    if (pSlot) {
        pSlot->nDirection = 0;
        pSlot = nullptr;
    }
}

float TimeScale()
{
    const auto* pRoot = dynamic_cast<const CRootObject*>(CurrentFrame().pRoot);
    return pRoot ? pRoot->GetTimeScale() : 1.0f;
}

// The side line's N points, laid once along the line.
void LaySideLine(const WATER_TRACK::FOAM& foam, FOAM_TRAIL& trail, const float2& vcBegin, const float2& vcEnd,
                 int32_t n, const WATER_TRACK::Motion& m)
{
    for (int32_t i = 0; i < n; ++i) {
        const float t = float(i) / float(n);
        FOAM_TRAIL::SPOT spot;
        WATER_TRACK::DrawPointLook(foam, spot);
        spot.fRandom1 = 0.0f;
        spot.vcPos = Lerp(vcBegin, vcEnd, t);
        spot.fTime = m.fNow;
        spot.vcDrift = float2() - m.vcHeading;
        spot.fLife = spot.fFullLife = 0.5f;
        spot.fFadeIn = 0.2f;
        spot.fFadeStart = 0.4f;
        spot.fTexScale = foam.m_fHullLength * foam.foam_scale_modifier * 0.05f;
        spot.fSizeFactor = 1.0f - 0.5f * t;
        if (foam.track_type == 2)
            spot.fOpacity = i == 0 ? 1.4f * foam.spot_height : foam.spot_height;
        trail.lstSpots.AddTail(spot);
    }
}

} // namespace foamsteps

// Keeps one fixed set of points along the hull while it moves ahead. The points are laid once per
// trail and then moved in place at each step, so this line does not grow as the bow chain does.
void WATER_TRACK::SideLineStep(CWaterObject& water, FOAM& f, FOAM_TRAIL*& pTrail, const Motion& m)
{
    if (!f.HasTextures())
        return;
    if (!m.bAhead || (pTrail && pTrail->nDirection == -1))
        foamsteps::Release(pTrail);
    const float s = m.fSpeed;
    if (!pTrail) {
        if (!(s > f.zero_speed) || !m.bAhead)
            return;
        f.ResetSamples(m.vcPos, m.vcHeading);
        pTrail = foamsteps::TakeSpotTrail(water, f, m, 1, true);
    }
    f.SamplePosition(m.vcPos, s, m.fNow);
    if (s < f.zero_speed) {
        foamsteps::Release(pTrail);
        return;
    }
    // Runs from 0 at zero_speed to 1 at normal_speed. With 5 and 10, a speed of 8 gives 0.6, so
    // the spot height is 0.54 and widths of 2 to 4 give 3.2.
    const float fDev = std::clamp((s - f.zero_speed) * SafeReciprocal(f.normal_speed - f.zero_speed), 0.0f, 1.0f);
    pTrail->fSpeedFactor = fDev;
    pTrail->fSpotHeight = 0.3f + 0.4f * fDev;
    pTrail->fWidth = pTrail->fSecondWidth = std::lerp(f.m_fMinWidth, f.m_fMaxWidth, fDev);
    const float L = f.m_fHullLength;
    const float2 vcBegin = m.vcPos + m.vcHeading * (L * f.track_begin);
    const float2 vcEnd = m.vcPos + m.vcHeading * (L * f.track_end);
    const float fDensity = std::isfinite(f.spot_density) ? f.spot_density : 0.0f;
    // Clamped as a float before the cast, because converting a float outside the int32_t range is
    // undefined. A density of 12.7 gives 12 points and a non-finite one gives none.
    const int32_t n = int32_t(std::clamp(fDensity, 0.0f, float(foamsteps::kMaxSidePoints)));
    if (pTrail->lstSpots.IsEmpty())
        foamsteps::LaySideLine(f, *pTrail, vcBegin, vcEnd, n, m);
    if (n > 0 && pTrail->lstSpots.GetSize() >= uint32_t(n)) {
        auto* p = pTrail->lstSpots.GetHead();
        for (int32_t i = 0; i < n; ++i, p = p->pNext) {
            const float t = float(i) / float(n);
            FOAM_TRAIL::SPOT& spot = p->value;
            spot.vcPos = foamsteps::Lerp(vcBegin, vcEnd, t);
            // The point is stretched back along the line heading left by the previous step or by
            // ResetSamples(), by a multiple of the point spacing. With spot_len 2, four points and
            // a line of 80, the spacing is 20: the first point gets 40 and the third 35.
            spot.vcDrift = f.m_vcLineHeading * (-std::lerp(f.spot_len, (f.spot_len + 1.0f) * 0.5f, t) / float(n) *
                                                (f.track_begin - f.track_end) * L);
            spot.vcDirection = float2();
            spot.vcTexOffset = m.vcHeading * (m.fNow * 0.009f);
            // Once the fade-in has passed, each step sets the point's time to now and drops the
            // fade-in, so a held line does not age towards its fade-out.
            if (spot.fFadeIn + spot.fTime < m.fNow) {
                spot.fTime = m.fNow;
                spot.fFadeIn = 0.0f;
            }
        }
    }
    const float2 vcAverage = f.m_avgSpeed.GetAverage();
    // With the hull on its average position there is no direction of travel, so the old line
    // heading stays. Otherwise k = 1 gives the hull's heading and k = 0 the direction of travel.
    if (!(m.vcPos == vcAverage)) {
        const float k = s < f.ssmode_speed ? 1.0f : f.track_stickness;
        f.m_vcLineHeading = foamsteps::Lerp(Normalize(m.vcPos - vcAverage), m.vcHeading, k);
    }
}

void WATER_TRACK::SpotFoamStep(CWaterObject& water, FOAM& f, FOAM_TRAIL*& pTrail, const Motion& m)
{
    const int32_t nDirection = m.bAhead ? 1 : -1;
    const float s = m.fSpeed;
    const bool bMode = f.m_bSecondSpeedMode;
    if (pTrail && pTrail->nDirection != nDirection)
        foamsteps::Release(pTrail);
    if (!pTrail && s >= f.zero_speed && f.HasTextures()) {
        pTrail = foamsteps::TakeSpotTrail(water, f, m, nDirection, false);
        pTrail->nSecondMode = bMode ? 0 : 1;
        pTrail->bForwardSpawn = true;
        // A negative value asks the block below to reset the samples and the last bow point before
        // they are used for the new trail.
        f.m_fTravelled = -1.0f;
    }
    if (!pTrail)
        return;
    const float L = f.m_fHullLength;
    const float2 B = m.vcPos + m.vcHeading * (L * f.track_begin);
    if (f.m_fTravelled < 0.0f) {
        f.ResetSamples(m.vcPos, m.vcHeading);
        f.m_fTravelled = 0.0f;
        f.m_vcLastBow = B;
        f.m_fTurnHoldTime = 0.0f;
    }
    f.SamplePosition(m.vcPos, s, m.fNow);
    const float2 vcAverage = f.m_avgSpeed.GetAverage();
    const float2 vcMoved = m.vcPos - vcAverage;
    if (std::fabs(vcMoved.x) <= foamsteps::kTiny && std::fabs(vcMoved.y) <= foamsteps::kTiny)
        return;
    const float2 vcForward = m.vcHeading * float(nDirection);
    // True when the unit vectors differ by more than the root of 0.001, about 0.032, which is
    // travel roughly 1.8 degrees off the heading.
    const bool bTurning = LengthSq(vcForward - Normalize(vcMoved)) * 100.0f > 0.1f;
    if (s < f.off_speed) {
        foamsteps::Release(pTrail);
        return;
    }
    if (bMode) {
        float fIntensity = f.spot_height;
        if (s > f.ssmode_speed && f.ssmode_speed <= f.normal_speed)
            fIntensity *= 1.0f - (s - f.ssmode_speed) * SafeReciprocal(f.normal_speed - f.ssmode_speed);
        pTrail->fSpotHeight = fIntensity;
    }
    f.m_fTravelled += Length(m.vcPos - f.m_vcLastSample);
    f.m_vcLastSample = m.vcPos;
    if ((!bMode && f.m_fTravelled <= 0.1f) || LengthSq(vcMoved) <= 0.01f)
        return;
    const float fDev = std::clamp(s * SafeReciprocal(f.normal_speed), 0.0f, 1.0f);
    pTrail->fSpeedFactor = fDev;
    pTrail->vcStart = B;
    LIST<FOAM_TRAIL::SPOT>& spots = pTrail->lstSpots;
    bool bAppended = false;
    if (!bMode) {
        // With spot_density 1.5 and speed 10, d is 15 unless the hull's own spacing is larger. A
        // spot_len of 1.2 then lays a new spot once the bow is more than 12.5 from the last one.
        // During the hold after a turn, a spot_density_rtmul of 0.5 lowers the needed reach to
        // 7.5.
        const float d = std::max(f.spot_density * s, f.m_fSpotSpacing);
        const float fReach = f.spot_len * Length(B - f.m_vcLastBow);
        bAppended = fReach > d || (m.fNow < f.m_fTurnHoldTime && fReach > std::min(f.spot_density_rtmul * d, 18.0f));
        // Turning sets the hold to the time needed to travel three spacings: 3 * 15 / 10 = 4.5. It
        // is set after the test above, so it takes effect from the next step.
        if (bTurning)
            f.m_fTurnHoldTime = m.fNow + 3.0f * d * SafeReciprocal(s);
    } else {
        bAppended = spots.IsEmpty();
    }
    if (bAppended) {
        FOAM_TRAIL::SPOT spot;
        DrawPointLook(f, spot);
        spot.fTime = m.fNow;
        spot.fFullLife = f.m_fLifetime * f.spot_lifetime;
        spot.fLife = (0.5f + 0.5f * fDev) * spot.fFullLife;
        spot.fFadeIn = f.track_unhide_fractime * spot.fLife;
        spot.fFadeStart = 0.7f * spot.fLife;
        spot.vcPos = B;
        spot.vcDrift = (f.m_vcLastBow - B) * f.spot_len;
        spot.nKind = bTurning ? 2 : 1;
        spot.fTexScale = f.foam_scale_modifier * L * 0.02f;
        spot.fOpacity = f.spot_height;
        spots.AddTail(spot);
    }
    if (spots.IsEmpty())
        return;
    // Runs after an append and at the steps between, so the newest spot stays on the bow.
    // m_vcLastBow has to move up afterwards, since the stretch is measured from the old bow point.
    PlaceNewestSpot(f, *pTrail, B, bTurning, bAppended, fDev, m);
    if (bAppended)
        f.m_vcLastBow = B;
    if (!bMode && m.bAhead && m.fNow < f.m_fTurnHoldTime)
        PullSpotsStraight(f, *pTrail, B, m.vcHeading);
}

void WATER_TRACK::PlaceNewestSpot(FOAM& f, FOAM_TRAIL& trail, const float2& B, bool bTurning, bool bAppended,
                                  float fDev, const Motion& m)
{
    const bool bMode = f.m_bSecondSpeedMode;
    auto* pNewest = trail.lstSpots.GetTail();
    auto* pPrev = pNewest->pPrev;
    FOAM_TRAIL::SPOT& newest = pNewest->value;
    newest.vcPos = B;
    float2 V = (f.m_vcLastBow - B) * f.spot_len;
    const float fSpacing = f.m_fSpotSpacing;
    float fUpper = 1000.0f;
    if (!bMode) {
        if (pPrev) {
            newest.fLife = (0.5f + 0.5f * fDev) * newest.fFullLife;
            V = Normalize(pPrev->value.vcPos - newest.vcPos) * Length(V);
            fUpper = std::max(fSpacing, f.spot_len * Length(newest.vcPos - pPrev->value.vcPos));
        }
        const bool bPrevTurn = pPrev && pPrev->value.nKind == 2;
        const float fScale = foamsteps::TimeScale();
        // At a time scale of 1 or less, a turning spot is lengthened by half only if the spot
        // before it was not a turning one; at a faster scale that condition falls away.
        if (bTurning && (fScale > 1.0f || !bPrevTurn)) {
            V = V * 1.5f;
            fUpper *= 1.5f;
        }
    } else {
        const float fAge = m.fNow - newest.fTime;
        // Life is moved on with age, so the single spot of this mode has 2 left at each step and
        // runs out once the steps stop.
        newest.fLife = fAge + 2.0f;
        newest.fFadeIn = (0.5f + 0.5f * fDev) * newest.fFullLife;
        newest.fFadeStart = fAge + 0.05f;
        newest.vcDirection = float2();
        V = float2() - f.m_vcLineHeading * (f.spot_density * fSpacing);
    }
    float2 vcDrift = V * f.spot_len;
    if (LengthSq(vcDrift) > 0.01f) {
        const float fLength = Length(vcDrift);
        // The upper bound is raised to fSpacing because std::clamp needs ordered bounds. A stretch
        // of 4 with a spacing of 10 becomes 10; one of 0.1 or less is left alone, which keeps the
        // division away from zero.
        vcDrift = vcDrift * (std::clamp(fLength, fSpacing, std::max(fUpper, fSpacing)) / fLength);
    }
    newest.vcDrift = vcDrift;
    if (bAppended) {
        newest.fTexScale = f.foam_scale_modifier * f.m_fHullLength * 0.02f;
        newest.vcTexOffset = Normalize(vcDrift) * fDev;
        newest.fOpacity = f.spot_height;
    }
}

void WATER_TRACK::PullSpotsStraight(const FOAM& f, FOAM_TRAIL& trail, const float2& B, const float2& vcHeading)
{
    const float R = std::fabs(f.track_begin - f.track_end) * f.m_fHullLength;
    const uint32_t dwCount = trail.lstSpots.GetSize();
    const FOAM_TRAIL::SPOT* pBefore = nullptr;
    for (FOAM_TRAIL::SPOT& spot : trail.lstSpots) {
        const float r = Length(spot.vcPos - B);
        if (r > 1.0f && r < R) {
            // Q lies straight astern at the spot's own distance. With R = 80, a spot 20 away keeps
            // a quarter of its sideways offset and one near R almost all of it, so the pull fades
            // out along the line.
            const float2 Q = B - vcHeading * r;
            spot.vcPos = Q + (spot.vcPos - Q) * (r / R);
        }
        const float fDrift = Length(spot.vcDrift);
        // Aims the spot at a point a fifth along the older spot's stretch and keeps its own
        // length. The older spot has already been corrected in this pass, so the order of the list
        // matters.
        if (pBefore)
            spot.vcDrift = Normalize(pBefore->vcPos + pBefore->vcDrift * 0.2f - spot.vcPos) * fDrift;
        else if (dwCount < 3)
            spot.vcDrift = vcHeading * fDrift;
        spot.vcDirection = float2();
        pBefore = &spot;
    }
}
