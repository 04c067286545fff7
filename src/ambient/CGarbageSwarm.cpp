/*
 * Scatters the units of a swarm around its place and carries them along when it moves. AddUnit
 * gives each unit its random turn and offset once; from then on SetTransform only shifts the
 * units.
 */
#include "ambient/CGarbageSwarm.h"

#include "ambient/AmbientRandom.h"
#include "ambient/CSwarmUnit.h"
#include "edax/RecordField.h"

const char CGarbageSwarm::TYPEID[] = "CGarbageSwarm::TYPEID";

namespace ambient {

float3 RandomHorizontalOffset(float fRadius)
{
    // A uniform distance crowds units toward the centre: half of them fall within half the radius,
    // a quarter of the area.
    const float r = RandUnit() * fRadius;
    const float a = RandAngle();
    return {std::sin(a) * r, 0.0f, std::cos(a) * r};
}

void ShiftUnits(const ARRAY<CSwarmUnit*>& units, const float3& vcOffset)
{
    for (uint32_t i = units.GetSize(); i-- > 0;) {
        float4x3 m = units[i]->GetLocalMatrix();
        m.SetTranslation(m.Translation() + vcOffset);
        units[i]->SetLocalMatrix(m);
    }
}

} // namespace ambient

void CGarbageSwarm::AddUnit(CSwarmUnit* pUnit)
{
    if (!pUnit)
        return;
    CSwarm::AddUnit(pUnit);
    const float fYaw = ambient::RandAngle();
    const float fPitch = ambient::RandAngle();
    const float fRoll = ambient::RandAngle();
    float4x3 m = pUnit->GetLocalMatrix();
    const float3x3 turned = m.Rotation() * RotationMatrixFromAngles(fYaw, fPitch, fRoll);
    // The unit's own translation is discarded, while its rotation part is kept and turned further.
    m = float4x3(turned, m_mxTransform.Translation() + ambient::RandomHorizontalOffset(m_fPatrolRad));
    pUnit->SetLocalMatrix(m);
}

void CGarbageSwarm::SetTransform(const float4x3& m)
{
    // Must precede the base call, while m_mxTransform still holds the old place. Only the
    // translation reaches the units.
    ambient::ShiftUnits(m_units, m.Translation() - m_mxTransform.Translation());
    CSwarm::SetTransform(m);
}

void CGarbageSwarm::CopyKindFrom(const CSwarm& other)
{
    if (const auto* pOther = dynamic_cast<const CGarbageSwarm*>(&other))
        m_fPatrolRad = pOther->m_fPatrolRad;
    CopyFrom(other);
}

void CGarbageSwarm::Transfer(EdaxArchive& ar)
{
    CSwarm::Transfer(ar);
    RecordField(ar, m_fPatrolRad, "m_fPatrolRad");
}
