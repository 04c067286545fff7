// A wake's step every frame: the wave band and the flat foam band, which
// grow as ribbons of points behind the hull, and handing trails back.
#include "water/WaterTrack.h"

#include "config/FrameValues.h"
#include "platform/os/Random.h"
#include "render/CAPID3D.h"
#include "water/FoamTrail.h"
#include "water/WaterObject.h"
#include "water/WaterTextures.h"
#include "water/WaveProfileMap.h"
#include "water/WaveTrail.h"

#include <algorithm>
#include <cmath>

namespace trackupdate {

// 6 degrees: a ribbon bends where its edges stray further from a heading.
constexpr float kBendSin = 0.10452846f;

float2 Lerp(const float2& a, const float2& b, float t)
{
    return a + (b - a) * t;
}

float Cross(const float2& a, const float2& b)
{
    return a.x * b.y - a.y * b.x;
}

// Whether either edge of a strip of width w between two points strays from
// either point's heading by more than 6 degrees.
bool Bends(const float2& p0, const float2& h0, const float2& p1, const float2& h1, float w)
{
    if (LengthSq(h0) == 0.0f || LengthSq(h1) == 0.0f || p0 == p1)
        return false;
    const float2 n0 = Normalize(h0), n1 = Normalize(h1);
    const float2 s0(-n0.y, n0.x), s1(-n1.y, n1.x);
    for (float side : {-0.5f, 0.5f}) {
        // Both edges are tested because two points whose headings differ can have a straight
        // centre line and still slanting edges.
        const float2 edge = Normalize((p1 + s1 * (side * w)) - (p0 + s0 * (side * w)));
        if (std::fabs(Cross(edge, n0)) > kBendSin || std::fabs(Cross(edge, n1)) > kBendSin)
            return true;
    }
    return false;
}

// How the point fields are reached on the two kinds of ribbon.
inline float2& Drift(WAVE_TRAIL::POINT& p) { return p.vcVelocity; }
inline float2& OwnerVelocity(WAVE_TRAIL::POINT& p) { return p.vcOwnerVelocity; }
// The foam spot keeps these under other names: in a ribbon vcDirection serves as the drift and
// vcDrift as the owner's velocity, whereas in a spot chain vcDrift is the stretch.
inline float2& Drift(FOAM_TRAIL::SPOT& p) { return p.vcDirection; }
inline float2& OwnerVelocity(FOAM_TRAIL::SPOT& p) { return p.vcDrift; }

// The thresholds in which the wave band and the flat foam band differ.
struct RibbonRules {
    float fCutGap;      // × width: how far a lifetime cut lies from both neighbours
    float fBendLength;  // × width: shortest segment that may bend
    float fSpanCopy;    // × lifetime: a longer segment is split anyway
    bool bFlat;         // the flat band's retiming and drift rules
};
constexpr RibbonRules kWaveRules{0.1f, 0.1f, 0.75f, false};
constexpr RibbonRules kFlatRules{0.05f, 0.15f, 0.25f, true};

// The ribbon's two leading points with the hull at bow F and stern K.
struct Lead {
    float2 F, K;
    float fSpan = 0.0f;
};

// Lays the first two points, K before F, because the rest of the ribbon code takes the tail as the
// newest point.
template <class Point, class Fresh>
void StartRibbon(LIST<Point>& points, const Lead& lead, const WATER_TRACK::Motion& m, float fZeroSpeed,
                 Fresh fresh)
{
    Point k{};
    fresh(k);
    // The rear point is dated back by the time the hull takes to cover the span: 10 at speed 5
    // puts it 2 before now. The floor keeps a hull at rest from dividing by zero.
    k.fTime = m.fNow - lead.fSpan / std::max(m.fSpeed, 1e-6f);
    k.vcPos = lead.K;
    Drift(k) = m.vcHeading * fZeroSpeed;
    OwnerVelocity(k) = m.vcVelocity;
    Point f{};
    fresh(f);
    f.fTime = m.fNow;
    f.vcPos = lead.F;
    Drift(f) = m.vcHeading * m.fSpeed;
    OwnerVelocity(f) = m.vcVelocity;
    points.AddTail(k);
    points.AddTail(f);
}

// A point where the ribbon was at time t, between its two oldest points.
template <class Point, class Fresh>
void CutAtLifetime(LIST<Point>& points, float fWidth, float fLifetime, const RibbonRules& rules, Fresh fresh)
{
    // Needs at least two points; FeedRibbon() sees to three before calling.
    auto* p0 = points.GetHead();
    auto* p1 = p0->pNext;
    const float fNewest = points.GetTail()->value.fTime;
    const float t = fNewest - fLifetime;
    // With the newest at 100 and a lifetime of 10 the cut falls at 90; between points at 86 and 94
    // that gives f = 0.5. Once inserted, the cut is the second point, so this test fails at later
    // times until the head has been removed.
    if (!(fNewest - p0->value.fTime >= fLifetime) || !(t < p1->value.fTime))
        return;
    const float f = std::clamp((t - p0->value.fTime) * SafeReciprocal(p1->value.fTime - p0->value.fTime), 0.0f, 1.0f);
    Point cut = p0->value;
    fresh(cut);
    cut.fTime = t;
    cut.vcPos = Lerp(p0->value.vcPos, p1->value.vcPos, f);
    Drift(cut) = Lerp(Drift(p0->value), Drift(p1->value), f);
    OwnerVelocity(cut) = Lerp(OwnerVelocity(p0->value), OwnerVelocity(p1->value), f);
    const float fGap = rules.fCutGap * fWidth;
    if (Length(cut.vcPos - p0->value.vcPos) >= fGap && Length(cut.vcPos - p1->value.vcPos) >= fGap)
        points.InsertBefore(p1, cut);
}

// Feeds an owned ribbon: the two newest points follow the hull, older ones
// stay where they were laid; a point is left behind where the ribbon bends
// or a segment grows long.
template <class Point, class Fresh>
void FeedRibbon(LIST<Point>& points, const Lead& lead, const WATER_TRACK::Motion& m, float fWidth, float fLifetime,
                float fZeroSpeed, const RibbonRules& rules, Fresh fresh)
{
    // The point laid at the take stays as the ribbon's far end.
    if (points.GetSize() < 3)
        points.AddHead(points.GetHead()->value);
    // Read before the newest point is overwritten, since the flat band times its drift from the
    // previous step.
    const float fOldNewest = points.GetTail()->value.fTime;
    // At or below the zero speed no cut or split is made, but the two leading points still follow
    // the hull.
    if (m.fSpeed > fZeroSpeed) {
        CutAtLifetime(points, fWidth, fLifetime, rules, fresh);
        auto* p2 = points.GetTail()->pPrev;
        auto* p3 = p2->pPrev;
        const float fLength = Length(p2->value.vcPos - p3->value.vcPos);
        const float fAge = p2->value.fTime - p3->value.fTime;
        // A split puts a copy of p2 behind it; the copy stays where it is while p2 goes on
        // following the hull. For width 10 and lifetime 10, the wave band splits at a bend from
        // length 1 or at age 7.5, the flat band from length 1.5 or at age 2.5.
        const bool bBend = fLength >= rules.fBendLength * fWidth &&
                           Bends(p3->value.vcPos, Drift(p3->value), p2->value.vcPos, Drift(p2->value), fWidth);
        if (bBend || fAge >= rules.fSpanCopy * fLifetime)
            points.InsertBefore(p2, p2->value);
        if (rules.bFlat && points.GetSize() == 3 && fAge >= 4.0f * fLifetime) {
            Point& oldest = points.GetHead()->value;
            oldest.fTime = m.fNow - Length(oldest.vcPos - points.GetTail()->value.vcPos) / std::max(m.fSpeed, 1e-6f);
        }
    }
    Point& newest = points.GetTail()->value;
    Point& second = points.GetTail()->pPrev->value;
    // Looked up after the split above, so P is the fresh copy if one was made. It is the newest
    // point that stays put, and the two leading points are measured from it.
    Point& P = points.GetTail()->pPrev->pPrev->value;
    const float d = Length(lead.F - P.vcPos);
    const float fSince = (rules.bFlat ? fOldNewest : m.fNow) - P.fTime;
    newest.vcPos = lead.F;
    newest.fTime = m.fNow;
    // The drift speed is the distance from P over the time since P, so 12 in 3 gives 4: an average
    // over the segment rather than the hull's speed now.
    Drift(newest) = m.vcHeading * (d / std::max(fSince, 1e-6f));
    OwnerVelocity(newest) = m.vcVelocity;
    // f is how far back towards P the second point lies. With a span of 10 and d = 40 it is 0.25,
    // so between times 100 and 92 the point gets 98. The clamp keeps its time from falling before
    // P's while d is shorter than the span.
    const float f = std::clamp(lead.fSpan * SafeReciprocal(d), 0.0f, 1.0f);
    second.vcPos = lead.K;
    second.fTime = std::lerp(newest.fTime, P.fTime, f);
    Drift(second) = Lerp(Drift(newest), Drift(P), f);
    OwnerVelocity(second) = m.vcVelocity;
}

template <class Trail>
void Release(Trail*& pSlot)
{
    if (!pSlot)
        return;
    // Zero marks the trail as no longer led by a hull; it stays in the water's list with its
    // points.
    pSlot->nDirection = 0;
    pSlot = nullptr;
}

} // namespace trackupdate

WATER_TRACK::~WATER_TRACK()
{
    if (CWaterObject* pWater = CWaterObject::GetCurrent())
        DetachTrails(*pWater, true);
}

void WATER_TRACK::ForgetTrails()
{
    // The trails themselves are not written to, since after a restart of the water these pointers
    // may lead nowhere.
    m_trails.pWaveTrail = nullptr;
    for (FOAM_TRAIL*& pSlot : m_trails.aForwardTrails)
        pSlot = nullptr;
    for (FOAM_TRAIL*& pSlot : m_trails.aSideTrails)
        pSlot = nullptr;
}

void WATER_TRACK::DetachTrails(CWaterObject& water, bool bDraw)
{
    if (!water.IsInitializedFlag())
        return;
    // Trails taken before the water started again went with its pools.
    if (water.m_dwInitGeneration != m_dwInitGeneration) {
        ForgetTrails();
        return;
    }
    // bActive has to be set first, because Release() nulls the slot.
    if (WAVE_TRAIL* pWave = m_trails.pWaveTrail)
        pWave->bActive = bDraw;
    trackupdate::Release(m_trails.pWaveTrail);
    for (auto* pSlots : {&m_trails.aForwardTrails, &m_trails.aSideTrails})
        for (FOAM_TRAIL*& pSlot : *pSlots) {
            if (pSlot)
                pSlot->bActive = bDraw;
            trackupdate::Release(pSlot);
        }
}

void WATER_TRACK::Update(CWaterObject& water, const float2& vcHeading, const float2& vcPos, const float2& vcVelocity,
                         bool bDraw)
{
    if (!water.IsInitializedFlag() || !m_bReady)
        return;
    // A restarted water costs one step: the old pointers are dropped, its generation is taken
    // over, and the next Update() can take new trails.
    if (water.m_dwInitGeneration != m_dwInitGeneration) {
        ForgetTrails();
        m_dwInitGeneration = water.m_dwInitGeneration;
        return;
    }
    Motion m;
    m.vcHeading = vcHeading;
    m.vcPos = vcPos;
    m.vcVelocity = vcVelocity;
    m.fSpeed = Length(vcVelocity);
    // A hull at rest or moving exactly sideways counts as going ahead.
    m.bAhead = Dot(vcHeading, vcVelocity) >= 0.0f;
    m.bDraw = bDraw;
    m.fNow = CurrentFrame().fGameTime;
    if (!std::isfinite(m.fSpeed) || !std::isfinite(vcPos.x) || !std::isfinite(vcPos.y) ||
        !std::isfinite(vcHeading.x) || !std::isfinite(vcHeading.y))
        return;
    for (uint32_t i = 0; i < foamSideward.GetSize() && i < m_trails.aSideTrails.GetSize(); ++i)
        SideLineStep(water, foamSideward[i], m_trails.aSideTrails[i], m);
    const uint32_t dwSlots = std::min(foamForward.GetSize(), m_trails.aForwardTrails.GetSize());
    bool bSpots = false;
    for (uint32_t i = 0; i < dwSlots; ++i) {
        if (foamForward[i].track_type <= 0)
            continue;
        // Ahead, each spot foam steps its own slot. Astern, foamBackward takes the first spot slot
        // and the others are passed over.
        if (m.bAhead) {
            SpotFoamStep(water, foamForward[i], m_trails.aForwardTrails[i], m);
        } else if (!bSpots) {
            SpotFoamStep(water, foamBackward, m_trails.aForwardTrails[i], m);
        }
        bSpots = true;
    }
    // The flat band runs just for a wake with one forward foam and no spot foam. Both directions
    // share slot 0, so FlatFoamStep() releases the trail there when the hull reverses.
    if (!bSpots && m_trails.aForwardTrails.GetSize() == 1 && foamForward.GetSize() == 1) {
        FOAM& foam = m.bAhead ? foamForward[0] : foamBackward;
        if (foam.track_type == 0)
            FlatFoamStep(water, foam, m_trails.aForwardTrails[0], m);
    }
    WaveStep(water, m);
}

void WATER_TRACK::WaveStep(CWaterObject& water, const Motion& m)
{
    WAVE_TRAIL*& pTrail = m_trails.pWaveTrail;
    // Compared with the opposite of the current direction, so a reversal ends this ribbon and the
    // other wave can start its own in the same step.
    if (pTrail && pTrail->nDirection == (m.bAhead ? -1 : 1))
        trackupdate::Release(pTrail);
    WAVE& wave = m.bAhead ? waveForward : waveBackward;
    if (!wave.m_bEnabled)
        return;
    wave.m_vcHeading = m.vcHeading;
    if (wave.sTextureName.IsEmpty())
        return;
    bool bNew = false;
    if (!pTrail && m.fSpeed >= wave.fZeroSpeed) {
        // The settings are copied when the trail is taken, so later changes to the wave do not
        // reach a ribbon already running, apart from the lead offsets, span and speeds read below.
        pTrail = &water.m_lstWaveTrails.AddTail(WAVE_TRAIL())->value;
        pTrail->pWaveTable = LoadWaveProfileMap(wave.sTextureName);
        pTrail->fWidth = wave.m_fWidth;
        pTrail->fLifeTime = wave.m_fLifetime;
        pTrail->fHeightAmplitude = wave.m_fHeight;
        pTrail->fSlopeAmplitude = wave.fNormalPower;
        pTrail->fLowerSpeed = wave.fZeroSpeed;
        pTrail->fOffSpeed = wave.fOffSpeed;
        pTrail->fUpperSpeed = wave.fNormalSpeed;
        pTrail->nDirection = m.bAhead ? 1 : -1;
        pTrail->sTextureName = wave.sTextureName;
        if (water.m_dwWaterMode == 3 || water.m_dwWaterMode == 4)
            pTrail->pTexture = LoadWaterTexture(wave.sTextureName);
        bNew = true;
    }
    if (!pTrail)
        return;
    pTrail->bActive = m.bDraw;
    const trackupdate::Lead lead{m.vcPos + m.vcHeading * wave.m_fLeadOffset,
                                 m.vcPos + m.vcHeading * wave.m_fSecondOffset, wave.m_fSpan};
    auto fresh = [](WAVE_TRAIL::POINT&) {};
    if (bNew)
        trackupdate::StartRibbon(pTrail->lstPoints, lead, m, wave.fZeroSpeed, fresh);
    else
        trackupdate::FeedRibbon(pTrail->lstPoints, lead, m, pTrail->fWidth, pTrail->fLifeTime, wave.fZeroSpeed,
                                trackupdate::kWaveRules, fresh);
    // Comes after the feed, so the ribbon still reaches the hull's last position before it is let
    // go.
    if (m.fSpeed <= wave.fOffSpeed)
        trackupdate::Release(pTrail);
}

void WATER_TRACK::FlatFoamStep(CWaterObject& water, FOAM& foam, FOAM_TRAIL*& pTrail, const Motion& m)
{
    if (pTrail && pTrail->nDirection == (m.bAhead ? -1 : 1))
        trackupdate::Release(pTrail);
    bool bNew = false;
    if (!pTrail && m.fSpeed >= foam.zero_speed && foam.HasTextures()) {
        pTrail = &water.m_lstFoamTrails.AddTail(FOAM_TRAIL())->value;
        pTrail->nKind = foam.track_type;
        pTrail->fWidth = foam.m_fMaxWidth;
        pTrail->fSecondWidth = foam.m_fMaxWidth;
        pTrail->fLowerSpeed = foam.zero_speed;
        pTrail->fUpperSpeed = foam.normal_speed;
        pTrail->fLifeTime = foam.m_fLifetime;
        pTrail->nDirection = m.bAhead ? 1 : -1;
        pTrail->fHalfLength = foam.m_fHullLength * 0.5f;
        pTrail->pTexture = foam.m_pFoamTexture ? foam.m_pFoamTexture : water.m_pPublishedTexture;
        if (water.m_dwWaterMode == 1 && g_pAPI3D) {
            EffectCache& effects = g_pAPI3D->GetEffectCache();
            pTrail->pPatchMaterial =
                g_pAPI3D->GetMaterial(effects.ResolveShaderModelFileName(0, "Environment/" + foam.dynamic_tech), nullptr);
            pTrail->pStripMaterial =
                g_pAPI3D->GetMaterial(effects.ResolveShaderModelFileName(0, "Environment/" + foam.flat_tech), nullptr);
        }
        bNew = true;
    }
    if (!pTrail)
        return;
    pTrail->bActive = m.bDraw;
    const trackupdate::Lead lead{m.vcPos + m.vcHeading * foam.m_fLeadOffset,
                                 m.vcPos + m.vcHeading * foam.m_fSecondOffset, foam.m_fSpan};
    // Points made by StartRibbon() and by a lifetime cut draw their own look; the copy made at a
    // split keeps the look of the point it came from.
    auto fresh = [&foam](FOAM_TRAIL::SPOT& spot) { WATER_TRACK::DrawPointLook(foam, spot); };
    if (bNew)
        trackupdate::StartRibbon(pTrail->lstSpots, lead, m, foam.zero_speed, fresh);
    else
        trackupdate::FeedRibbon(pTrail->lstSpots, lead, m, pTrail->fWidth, pTrail->fLifeTime, foam.zero_speed,
                                trackupdate::kFlatRules, fresh);
    if (m.fSpeed <= foam.off_speed)
        trackupdate::Release(pTrail);
}

void WATER_TRACK::DrawPointLook(const FOAM& foam, FOAM_TRAIL::SPOT& spot)
{
    spot.fRandom1 = float(os::Random::Next()) / float(os::Random::kMax);
    spot.fRandom2 = float(os::Random::Next()) / float(os::Random::kMax);
    // The count guards the remainder: with no textures, a division by zero would be undefined, so
    // the spot gets an empty pointer instead.
    const uint32_t n = foam.m_aRaceTextures.GetSize();
    spot.pTexture = n ? foam.m_aRaceTextures[uint32_t(os::Random::Next()) % n] : RefPtr<API3DBaseTexture>();
}
