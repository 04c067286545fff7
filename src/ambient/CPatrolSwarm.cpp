/*
 * Scatters units over a disc around the swarm and sends them between random points of it. The
 * derived kind supplies PatrolPoint, and units that implement IPatrolUnit receive the targets.
 */
#include "ambient/CPatrolSwarm.h"

#include "ambient/AmbientRandom.h"
#include "ambient/CGarbageSwarm.h"
#include "ambient/CSwarmUnit.h"
#include "edax/RecordField.h"

void CPatrolSwarm::DrawPatrolOffset(float3& vcOffset, float& fHeight) const
{
    // The radius is drawn evenly, so points crowd towards the centre. With radius 10 and heights 2
    // to 6, draws of 0.5 and 0.25 give a distance of 5 and a height of 3.
    const float r = ambient::RandUnit() * m_fPatrolRad;
    const float a = ambient::RandAngle();
    fHeight = m_fMinHeight + ambient::RandUnit() * (m_fMaxHeight - m_fMinHeight);
    vcOffset = {std::sin(a) * r, 0.0f, std::cos(a) * r};
}

void CPatrolSwarm::RetargetUnits()
{
    for (uint32_t i = m_units.GetSize(); i-- > 0;)
        if (auto* pUnit = dynamic_cast<IPatrolUnit*>(m_units[i]))
            pUnit->SetTarget(PatrolPoint());
}

void CPatrolSwarm::SetTransform(const float4x3& m)
{
    // Must precede the base call, which overwrites the old translation this difference is taken
    // from.
    ambient::ShiftUnits(m_units, m.Translation() - m_mxTransform.Translation());
    CSwarm::SetTransform(m);
    RetargetUnits();
}

void CPatrolSwarm::AddUnit(CSwarmUnit* pUnit)
{
    if (!pUnit)
        return;
    CSwarm::AddUnit(pUnit);
    const float3x3 turned = pUnit->GetLocalMatrix().Rotation() * MatrixRotationY3x3(ambient::RandAngle());
    pUnit->SetLocalMatrix(float4x3(turned, PatrolPoint()));
    if (auto* pPatrol = dynamic_cast<IPatrolUnit*>(pUnit))
        pPatrol->SetTarget(PatrolPoint());
}

void CPatrolSwarm::CopyKindFrom(const CSwarm& other)
{
    if (const auto* pOther = dynamic_cast<const CPatrolSwarm*>(&other)) {
        m_fPatrolRad = pOther->m_fPatrolRad;
        m_fMigrationRad = pOther->m_fMigrationRad;
        m_fMigrationPeriod = pOther->m_fMigrationPeriod;
        m_fMinHeight = pOther->m_fMinHeight;
        m_fMaxHeight = pOther->m_fMaxHeight;
    }
    // Comes last because it clones the units through AddUnit, which draws patrol points from the
    // fields copied above.
    CopyFrom(other);
}

void CPatrolSwarm::Transfer(EdaxArchive& ar)
{
    CSwarm::Transfer(ar);
    RecordField(ar, m_fPatrolRad, "m_fPatrolRad");
    RecordField(ar, m_fMigrationRad, "m_fMigrationRad");
    RecordField(ar, m_fMigrationPeriod, "m_fMigrationPeriod");
    RecordField(ar, m_fMinHeight, "m_fMinHeight");
    RecordField(ar, m_fMaxHeight, "m_fMaxHeight");
}
