/*
 * Throws each added unit out from the swarm's place with a random turn, direction and speed, then
 * lives for as long as any unit is left. AddUnit does the launching from the four speed settings,
 * so these must be set before units are added.
 */
#include "ambient/CFragmentsSwarm.h"

#include "ambient/AmbientRandom.h"
#include "ambient/CFragmentUnit.h"
#include "edax/RecordField.h"

#include <numbers>

const char CFragmentsSwarm::TYPEID[] = "CFragmentsSwarm::TYPEID";

bool CFragmentsSwarm::Update(const float4x3& mParentWorld)
{
    CSwarm::Update(mParentWorld);
    return !m_units.IsEmpty();
}

void CFragmentsSwarm::AddUnit(CSwarmUnit* pUnit)
{
    if (!pUnit)
        return;
    CSwarm::AddUnit(pUnit);
    const float fYaw = ambient::RandAngle();
    const float fPitch = ambient::RandAngle();
    const float fRoll = ambient::RandAngle();
    pUnit->SetLocalMatrix(MatrixFromAngles(fYaw, fPitch, fRoll, m_mxTransform.Translation()));
    // Other kinds of unit are still placed and turned, but get no velocity.
    auto* pFragment = dynamic_cast<CFragmentUnit*>(pUnit);
    if (!pFragment)
        return;
    const float a = ambient::RandAngle();
    // Runs from -pi to 0, where -sin(b) is never below 0, so pieces fly level or upward; b = -pi/2
    // gives a y of 1, straight up.
    const float b = float(os::Random::Next()) * std::numbers::pi_v<float> / float(os::Random::kMax) -
                    std::numbers::pi_v<float>;
    const float3 vcDirection{std::cos(b) * std::sin(a), -std::sin(b), std::cos(b) * std::cos(a)};
    const float e = m_fLinearRndCoefficient;
    const float f = m_fAngularRndCoefficient;
    // The coefficient is the smallest share of the full speed: e = 0.25, a draw of 0.5 and speed 8
    // give (0.25 + 0.375) * 8 = 5. A coefficient of 1 removes the spread.
    const float fLinear = (e + (1.0f - e) * ambient::RandUnit()) * m_fInitLinearSpeed;
    const float fAngular = (f + (1.0f - f) * ambient::RandUnit()) * m_fInitAngularSpeed;
    pFragment->SetVelocities(vcDirection * fLinear, vcDirection * fAngular);
}

void CFragmentsSwarm::SetTransform(const float4x3& m)
{
    CSwarm::SetTransform(m);
    for (uint32_t i = m_units.GetSize(); i-- > 0;) {
        float4x3 local = m_units[i]->GetLocalMatrix();
        // Only the place changes; rotation and velocity stay, so pieces already in flight start
        // again from the new place.
        local.SetTranslation(m.Translation());
        m_units[i]->SetLocalMatrix(local);
    }
}

void CFragmentsSwarm::CopyKindFrom(const CSwarm& other)
{
    // The settings go before CopyFrom, so that they are in place should it add units through
    // AddUnit.
    if (const auto* pOther = dynamic_cast<const CFragmentsSwarm*>(&other)) {
        m_fInitLinearSpeed = pOther->m_fInitLinearSpeed;
        m_fInitAngularSpeed = pOther->m_fInitAngularSpeed;
        m_fLinearRndCoefficient = pOther->m_fLinearRndCoefficient;
        m_fAngularRndCoefficient = pOther->m_fAngularRndCoefficient;
    }
    CopyFrom(other);
}

void CFragmentsSwarm::Transfer(EdaxArchive& ar)
{
    CSwarm::Transfer(ar);
    RecordField(ar, m_fInitLinearSpeed, "m_fInitLinearSpeed");
    RecordField(ar, m_fInitAngularSpeed, "m_fInitAngularSpeed");
    RecordField(ar, m_fLinearRndCoefficient, "m_fLinearRndCoefficient");
    RecordField(ar, m_fAngularRndCoefficient, "m_fAngularRndCoefficient");
}
