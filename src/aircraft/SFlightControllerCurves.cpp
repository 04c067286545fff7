// The flight curves, laying the aircraft on the water, and the small angle
// functions of the path modes.
#include "aircraft/SFlightController.h"

#include "aircraft/CAirPlane.h"
#include "water/WaterObject.h"

#include <algorithm>
#include <cmath>

namespace {

float3 Bezier(const float3& a, const float3& k, const float3& b, float s)
{
    // The weights add up to 1. The curve is drawn toward k without passing through it in general:
    // at s = 0.5 the weights are 0.25, 0.5 and 0.25.
    return a * ((1.0f - s) * (1.0f - s)) + k * (2.0f * s * (1.0f - s)) + b * (s * s);
}

float WaterAt(const IFlightWaterHeight* pSource, float x, float z)
{
    if (pSource)
        return pSource->GetWaterHeight(x, z);
    const CWaterObject* pWater = CWaterObject::GetCurrent();
    // Without a source or a current water object the level counts as zero.
    return pWater ? pWater->GetWaterHeight(x, z) : 0.0f;
}

} // namespace

float SFlightController::ControlFromAngle(float fAngle) noexcept
{
    if (fAngle == 0.0f || !std::isfinite(fAngle))
        return 0.0f;
    // Full deflection is reached at a third of a radian: 0.2 gives 0.6, and -0.5 gives -1.
    return std::copysign(std::min(3.0f * std::fabs(fAngle), 1.0f), fAngle);
}

float3 SFlightController::EvaluateCurve(const SFlightCurve& curve)
{
    const float3& p0 = curve.m_vcFrom;
    const float3& p1 = curve.m_vcTo;
    const float3 m = (p0 + p1) * 0.5f;
    // With k halfway in x and z, the ground speed is even and only the height bends. Landing from
    // 100 to 0 is at 25 halfway; a take-off from 0 to 100 is at 37.5.
    float3 k{m.x, m.y, m.z};
    if (curve.m_eKind == FC_LANDING)
        k.y = p1.y;
    else if (curve.m_eKind == FC_TAKEOFF)
        k.y = (p0.y + m.y) * 0.5f;
    // A curve without duration is over: at its end.
    const float s = curve.m_fDuration > 0.0f ? curve.m_fElapsed / curve.m_fDuration : 1.0f;
    if (!std::isfinite(s))
        return p1;
    if (s < 1.0f) {
        if (curve.m_eKind != FC_S_CURVE)
            return Bezier(p0, k, p1, s);
        // Each half runs its own s from 0 to 1, and the slopes match at the midpoint. From 100 to
        // 0, s = 0.25 is still at 87.5.
        if (s < 0.5f)
            return Bezier(p0, {(p0.x + m.x) * 0.5f, p0.y, (p0.z + m.z) * 0.5f}, m, 2.0f * s);
        return Bezier(m, {(m.x + p1.x) * 0.5f, p1.y, (m.z + p1.z) * 0.5f}, p1, 2.0f * (s - 0.5f));
    }
    // Past the end a take-off keeps climbing along its final tangent; the other kinds go on level
    // at the same ground speed.
    const float e = s - 1.0f;
    if (curve.m_eKind == FC_TAKEOFF)
        return p1 + (p1 - k) * (2.0f * e);
    return {p1.x + e * (p1.x - p0.x), p1.y, p1.z + e * (p1.z - p0.z)};
}

float SFlightController::AlignToWater(float3& vcAngles)
{
    static const SPlanePhysParams s_defaults;
    const SPlanePhysParams& p = m_pAirPlane ? m_pAirPlane->GetPhysParams() : s_defaults;
    const float3 r = m_mxTransform.Row(0);
    const float3 n = m_mxTransform.Row(2);
    const float3 t = m_mxTransform.Row(3);
    // One sample behind the origin and two ahead, one on each side, span the plane the aircraft
    // rests on.
    float3 a = t - n * p.m_fParallelStabilityLever;
    float3 b = t + n * p.m_fParallelStabilityLever - r * p.m_fPerpendicularStabilityLever;
    float3 c = t + n * p.m_fParallelStabilityLever + r * p.m_fPerpendicularStabilityLever;
    for (float3* pSample : {&a, &b, &c})
        pSample->y = WaterAt(m_pWaterHeight, pSample->x, pSample->z);
    m_vcWaterSamples[0] = a;
    m_vcWaterSamples[1] = b;
    m_vcWaterSamples[2] = c;
    // The order of the edges sets the normal's direction; swapping them would reverse the sign of
    // the measured tilts.
    float3 normal = Cross(c - a, b - a);
    const float fLength = std::sqrt(LengthSq(normal));
    normal = fLength > 0.0f ? normal * (1.0f / fLength) : float3{};
    constexpr float kQuarter = 1.5707964f;
    const float fYaw = m_fYaw;
    // A normal square to the heading means no slope, hence the quarter turn taken off: a dot
    // product of 0.1 gives about -0.1, nose up, before the floating slope is subtracted.
    vcAngles.x = std::acos(std::clamp(Dot(normal, {std::sin(fYaw), 0.0f, std::cos(fYaw)}), -1.0f, 1.0f)) - kQuarter -
                 p.m_fFloatingSlope;
    vcAngles.y = fYaw;
    vcAngles.z = std::acos(std::clamp(Dot(normal, {-std::cos(fYaw), 0.0f, std::sin(fYaw)}), -1.0f, 1.0f)) - kQuarter;
    return (a.y + b.y + c.y) / 3.0f + p.m_fWaterHeight;
}

float SFlightController::GetAircraftWaterHeight() const
{
    return m_pAirPlane ? m_pAirPlane->GetPhysParams().m_fWaterHeight : 0.0f;
}
