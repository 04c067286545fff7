// The water object's pools of wake trails: ageing, fading and leaving.
#include "config/FrameValues.h"
#include "water/WakeTrails.h"
#include "water/WaterObject.h"

#include <cmath>

namespace watertrails {

constexpr uint32_t kWavePointCap = 50;
constexpr uint32_t kSpotCap = 41;
constexpr float kUnset = FOAM_TRAIL::kUnsetPoint;

// Keeps the head target of a spot trail (where its far end is drawn toward)
// and, once the owner let go, fades its spots and moves its start away.
void UpdateSpotTrail(FOAM_TRAIL& trail, float fStep)
{
    // The list must not be empty here, since the head is read untested; UpdateTrails checks that
    // before the call.
    const FOAM_TRAIL::SPOT& oldest = trail.lstSpots.GetHead()->value;
    const float2 X = oldest.vcPos + oldest.vcDrift;
    // A span that is tiny, huge or not finite gives no usable far end, so the end restarts at X
    // before the span scales any movement.
    if (trail.fSpan < 0.01f || trail.fSpan > 999.0f || !std::isfinite(trail.fSpan)) {
        trail.vcEnd = X;
        trail.fSpan = Length(X - trail.vcStart);
    }
    // While the end lies farther out than X it travels against the drift, fast enough to cover the
    // span in one spot life: span 20 and life 5 give 4 units per second.
    if (trail.lstSpots.GetSize() > 1 && Length(trail.vcEnd - trail.vcStart) > Length(X - trail.vcStart))
        trail.vcEnd += Normalize(oldest.vcPos - X) * (trail.fSpan * SafeReciprocal(oldest.fLife) * fStep);
    else if (trail.nDirection != 0)
        trail.vcEnd = X;
    trail.fSpan = Length(trail.vcStart - trail.vcEnd);
    if (trail.nDirection != 0)
        return;
    trail.vcStart += Normalize(trail.vcStart - trail.vcEnd) * (8.0f * fStep);
    // Opacity drains over fLifeTime: at 10 s, a 0.1 s step takes off 0.01. Spots faded to zero
    // stay in the list.
    const float fFade = fStep * SafeReciprocal(trail.fLifeTime);
    for (FOAM_TRAIL::SPOT& spot : trail.lstSpots) {
        spot.fSizeScale = 0.0f;
        spot.fOpacity -= fFade;
        if (spot.fOpacity < 0.01f)
            spot.fOpacity = 0.0f;
    }
}

} // namespace watertrails

void CWaterObject::PruneFoamSpots(FOAM_TRAIL& trail, float fNow)
{
    using Node = LIST<FOAM_TRAIL::SPOT>::Node;
    // After the decrement, i counts the spots behind p, so any surplus goes from the head: of 43
    // spots the first two see 42 and 41 and are erased, while the third sees 40 and only its age
    // can remove it.
    uint32_t i = trail.lstSpots.GetSize();
    for (Node* p = trail.lstSpots.GetHead(); p;) {
        --i;
        if (i >= watertrails::kSpotCap || fNow > p->value.fTime + p->value.fLife)
            p = trail.lstSpots.Erase(p);
        else
            p = p->pNext;
    }
}

void CWaterObject::UpdateTrails()
{
    const float fNow = CurrentFrame().fGameTime;
    const float fStep = CurrentFrame().fStep;
    for (auto* p = m_lstWaveTrails.GetHead(); p;) {
        WAVE_TRAIL& trail = p->value;
        const bool bReleased = trail.nDirection == 0;
        waketrails::TrimOldest(trail.lstPoints, trail.fLifeTime, fNow, bReleased, watertrails::kWavePointCap,
                               trail.fAlongStart);
        // A trail still being fed stays even when empty; a released one goes once it has fewer
        // than two points.
        p = bReleased && trail.lstPoints.GetSize() < 2 ? m_lstWaveTrails.Erase(p) : p->pNext;
    }
    for (auto* p = m_lstFoamTrails.GetHead(); p;) {
        FOAM_TRAIL& trail = p->value;
        const bool bReleased = trail.nDirection == 0;
        if (trail.nKind == 0) {
            waketrails::TrimOldest(trail.lstSpots, trail.fLifeTime, fNow, bReleased, 0, trail.fAlongStart);
            p = bReleased && trail.lstSpots.GetSize() < 2 ? m_lstFoamTrails.Erase(p) : p->pNext;
            continue;
        }
        // The first surface draws spots without pruning them itself.
        if (m_dwWaterMode == 1)
            PruneFoamSpots(trail, fNow);
        if (!trail.lstSpots.IsEmpty())
            watertrails::UpdateSpotTrail(trail, fStep);
        // Unlike kind 0, a released spot trail stays until its last spot is gone.
        p = bReleased && trail.lstSpots.IsEmpty() ? m_lstFoamTrails.Erase(p) : p->pNext;
    }
}
