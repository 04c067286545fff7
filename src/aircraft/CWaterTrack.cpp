/*
 * Carries the wake settings in and out through Transfer and drives the track once per update.
 * Update reads the pose and velocity from the AI's flight controller, not from the matrix it is
 * given, and passes the track a flat heading, position and velocity. Without an AI or current
 * water the track is left as it is.
 */
#include "aircraft/CWaterTrack.h"

#include "aircraft/CAirPlanePart.h"
#include "aircraft/CAirplaneAI.h"
#include "edax/MemberKey.h"
#include "water/WaterObject.h"

#include <cmath>

CWaterTrack::~CWaterTrack() = default;

void CWaterTrack::Transfer(EdaxArchive& ar)
{
    CAirPlaneComponent::Transfer(ar);
    MemberField(ar, m_WaterTrack, "m_WaterTrack");
    MemberField(ar, m_vcWaterTrackOffset, "m_vcWaterTrackOffset");
}

bool CWaterTrack::IsLaying() const noexcept
{
    const WATER_TRACK::TrailLinks& t = m_WaterTrack.m_trails;
    if (t.pWaveTrail)
        return true;
    for (const ARRAY<FOAM_TRAIL*>* pTrails : {&t.aForwardTrails, &t.aSideTrails})
        for (const FOAM_TRAIL* p : *pTrails)
            if (p)
                return true;
    return false;
}

bool CWaterTrack::Update(const float4x3& mxPartWorld)
{
    (void)mxPartWorld;
    // Setup comes before the early returns, so the track is fitted before DetachTrails or Update
    // reaches it.
    if (!m_bFitted) {
        m_WaterTrack.Setup(m_pPart, AABB(float3{-1.0f, -1.0f, -1.0f}, float3{1.0f, 1.0f, 1.0f}));
        m_bFitted = true;
    }
    CAirPlane* pAirPlane = m_pPart ? m_pPart->GetAirPlane() : nullptr;
    CAirplaneAI* pAI = pAirPlane ? pAirPlane->GetAI() : nullptr;
    CWaterObject* pWater = CWaterObject::GetCurrent();
    if (!pAI || !pWater)
        return true;
    const bool bShown = IsShown();
    // A limit of 3 lays at part height 2 and detaches at 3; the negated test also detaches when
    // either value is NaN.
    if (!(m_vcWaterTrackOffset.y > m_pPart->GetHeight())) {
        m_WaterTrack.DetachTrails(*pWater, bShown);
        return true;
    }
    const SFlightController& flight = pAI->Flight();
    const float4x3& pose = flight.m_mxTransform;
    const float3 vcAt = pose.Translation() + pose.Row(0) * m_vcWaterTrackOffset.x + pose.Row(2) * m_vcWaterTrackOffset.z;
    const float3 f = pose.Row(2);
    const float fFlat = std::sqrt(f.x * f.x + f.z * f.z);
    // A vertical nose has no flat direction, so +z stands in and nothing is divided by zero.
    const float2 vcHeading = fFlat > 1e-6f ? float2{f.x / fFlat, f.z / fFlat} : float2{0.0f, 1.0f};
    m_WaterTrack.Update(*pWater, vcHeading, {vcAt.x, vcAt.z}, {flight.m_vcVelocity.x, flight.m_vcVelocity.z},
                        bShown);
    return true;
}
