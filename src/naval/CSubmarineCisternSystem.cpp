/*
 * Builds a pair of ballast cisterns and decides how much water each should hold. Attaching finds
 * the hull, makes the cisterns and sizes them from the hull's mass and floating volume. After that
 * SetTrim only sets their targets, and the cisterns pump towards them on their own. The levers
 * start out around the centre of mass and follow the centre of buoyancy once the hull reports one.
 */
#include "naval/CSubmarineCisternSystem.h"

#include "edax/RecordField.h"
#include "naval/CSubmarine.h"
#include "naval/CSubmarineCistern.h"
#include "physics/PhysActor.h"

#include <algorithm>
#include <cmath>

namespace cisternsystem {

float Finite(float f)
{
    return std::isfinite(f) ? f : 0.0f;
}

} // namespace cisternsystem

const char CSubmarineCisternSystem::TYPEID[] = "CSubmarineCisternSystem::TYPEID";

CSubmarineCisternSystem::CSubmarineCisternSystem(CNavalObject* pOwner) : CNavalFormalComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

CSubmarineCisternSystem::~CSubmarineCisternSystem()
{
    m_connBuoyancy.disconnect();
    ReleaseCisterns();
}

void CSubmarineCisternSystem::Transfer(EdaxArchive& ar)
{
    CNavalFormalComponent::Transfer(ar);
    RecordField(ar, cistern_lever, "cistern_lever");
    RecordField(ar, min_residual_buoyancy_coefficient, "min_residual_buoyancy_coefficient");
    RecordField(ar, full_tankage_time, "full_tankage_time");
    for (float* p : {&cistern_lever, &min_residual_buoyancy_coefficient, &full_tankage_time})
        *p = cisternsystem::Finite(*p);
}

CSubmarineCistern* CSubmarineCisternSystem::GetCisternA() const
{
    return static_cast<CSubmarineCistern*>(m_cisternA.Get());
}

CSubmarineCistern* CSubmarineCisternSystem::GetCisternB() const
{
    return static_cast<CSubmarineCistern*>(m_cisternB.Get());
}

void CSubmarineCisternSystem::ReleaseCisterns()
{
    for (ObjectPtr* pCistern : {&m_cisternA, &m_cisternB}) {
        // The slot is empty when the vessel's tree has already ended the cistern.
        if (CAbstract3DObject* p = pCistern->Get())
            p->Release();
        pCistern->Reset(nullptr);
    }
}

void CSubmarineCisternSystem::MakeCisterns()
{
    ReleaseCisterns();
    for (ObjectPtr* pSlot : {&m_cisternA, &m_cisternB}) {
        auto* pCistern = new CSubmarineCistern(m_pOwner);
        pSlot->Reset(pCistern);
        m_pOwner->AttachChild(pCistern);
        pCistern->AttachToOwner();
    }
}

void CSubmarineCisternSystem::AttachToOwner()
{
    CNavalFormalComponent::AttachToOwner();
    m_connBuoyancy.disconnect();
    m_pHull = CSubmarine::PartHull(m_pOwner, m_bDisabled);
    if (!m_pHull)
        return;
    m_connBuoyancy = m_pHull->m_sigBuoyancy.connect(sigc::mem_fun(*this, &CSubmarineCisternSystem::OnBuoyancyReport));
    MakeCisterns();
    SizeFor(m_pHull->GetMass(), m_pHull->GetFloatVolume(), m_pHull->GetCMassLocalPosition());
}

void CSubmarineCisternSystem::SizeFor(float fHullMass, float fVolume, const float3& vcCentre)
{
    m_fHullMass = cisternsystem::Finite(fHullMass);
    m_fDisplacementMass = std::max(kWaterDensity * cisternsystem::Finite(fVolume), 0.0f);
    // The share of the displacement left over with empty cisterns: a hull of 800000 kg with 1000
    // m^3 displaces 1000000 kg, which gives 0.2.
    m_fMaxCoefficient =
        m_fDisplacementMass > kTiny ? (m_fDisplacementMass - m_fHullMass) / m_fDisplacementMass : 0.0f;
    // With a minimum coefficient of 0.05 that hull takes 950000 - 800000 = 150000 kg of water,
    // 75000 in each cistern. A full_tankage_time of 60 s then asks 2500 kg/s of the two pumps
    // together.
    m_fFullBallast = (1.0f - min_residual_buoyancy_coefficient) * m_fDisplacementMass - m_fHullMass;
    m_fPumpOutput = full_tankage_time > kTiny ? std::max(m_fFullBallast, 0.0f) / full_tankage_time : 0.0f;
    m_fMaxTorque = cistern_lever * (m_fFullBallast / 2.0f) * CSubmarineCistern::kGravity;
    const float3 vcAlong{0.0f, 0.0f, cistern_lever};
    CSubmarineCistern* pA = GetCisternA();
    CSubmarineCistern* pB = GetCisternB();
    for (CSubmarineCistern* pCistern : {pA, pB}) {
        if (!pCistern)
            continue;
        pCistern->SetMaxMass(std::max(m_fFullBallast / 2.0f, 0.0f));
        pCistern->SetPumpOutput(m_fPumpOutput / 2.0f);
        pCistern->SetLever(pCistern == pA ? vcCentre + vcAlong : vcCentre - vcAlong);
    }
}

float CSubmarineCisternSystem::CurrentMass() const
{
    // Until a hull is attached, the mass last given to SizeFor is used.
    return m_pHull ? m_pHull->GetMass() : m_fHullMass;
}

void CSubmarineCisternSystem::SetTrim(float fCoefficient, float fTorque)
{
    if (!std::isfinite(fCoefficient) || !std::isfinite(fTorque))
        return;
    m_fCoefficient = std::min(fCoefficient, m_fMaxCoefficient);
    m_fTorque = std::min(fTorque, m_fMaxTorque);
    CSubmarineCistern* pA = GetCisternA();
    CSubmarineCistern* pB = GetCisternB();
    if (!pA || !pB)
        return;
    const float fCapacity = pA->GetMaxMass() + pB->GetMaxMass();
    // A coefficient of 0.1 on the same hull needs 900000 - 800000 = 100000 kg of water. At the
    // maximum coefficient the need comes out at 0, so asking for it empties the cisterns.
    const float fBallast =
        std::clamp((1.0f - m_fCoefficient) * m_fDisplacementMass - CurrentMass(), 0.0f, fCapacity);
    const float fLeverWeight = cistern_lever * CSubmarineCistern::kGravity;
    // The trim comes from one cistern holding dm less than its half, with nothing added to the
    // other, so it also lightens the hull by dm. With a lever of 10 m, a torque of 981000 gives
    // 10000 kg: targets of 50000 and 40000 for a ballast of 100000.
    const float dm = fLeverWeight > kTiny ? std::fabs(m_fTorque) / fLeverWeight : 0.0f;
    const float h = fBallast / 2.0f - dm;
    // The cisterns hold their targets within [0, max_mass].
    if (m_fTorque > 0.0f) {
        // A positive torque leaves A, on the +Z side, the heavier one; a torque of 0 takes the
        // other branch with dm at 0 and fills both alike.
        pA->SetDesiredMass(std::min(pA->GetMaxMass(), fBallast / 2.0f));
        pB->SetDesiredMass(std::min(pB->GetMaxMass(), h));
    } else {
        pA->SetDesiredMass(std::min(pA->GetMaxMass(), h));
        pB->SetDesiredMass(std::min(pB->GetMaxMass(), fBallast / 2.0f));
    }
}

void CSubmarineCisternSystem::OnBuoyancyReport(const BuoyancyResult& result)
{
    // A hull wholly out of the water has no centre of buoyancy.
    if (m_bDisabled || !m_pHull || !(result.fVolume > 0.0f))
        return;
    float4x3 mxToLocal;
    Inverse(m_pHull->GetGlobalPoseSDK(), mxToLocal);
    // The reported centre is in world space, while the levers are points in the hull's own frame.
    const float3 vcCentre = TransformPoint(result.vCenter, mxToLocal);
    const float3 vcAlong{0.0f, 0.0f, cistern_lever};
    // With the cisterns set evenly about this centre, equal masses cancel each other's moment
    // there and only their difference trims the hull.
    if (CSubmarineCistern* pA = GetCisternA())
        pA->SetLever(vcCentre + vcAlong);
    if (CSubmarineCistern* pB = GetCisternB())
        pB->SetLever(vcCentre - vcAlong);
}
