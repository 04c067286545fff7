/*
 * Runs the engine room's physics step together with the battery, and scales the speed it reports
 * while the boat is deep. AttachToOwner looks the accumulator up by name, and OnSubmarineStep then
 * charges or discharges it around the inherited OnPhysicsStep. GetSpeed goes by the submarine's
 * IsDeep, not by the electric drive switch.
 */
#include "naval/CSubmarineMachineSection.h"

#include "edax/RecordField.h"
#include "naval/CSubmarine.h"
#include "naval/CSubmarineAccumulator.h"
#include "physics/PhysicsAPI.h"

#include <cmath>

CSubmarineMachineSection::CSubmarineMachineSection(CNavalObject* pOwner) : CNavalMachineSection(pOwner) {}

void CSubmarineMachineSection::Transfer(EdaxArchive& ar)
{
    CNavalMachineSection::Transfer(ar);
    RecordField(ar, accumulator, "accumulator");
    RecordField(ar, charge_consumption, "charge_consumption");
    RecordField(ar, charge_recovery, "charge_recovery");
    for (float* p : {&charge_consumption, &charge_recovery})
        if (!std::isfinite(*p))
            *p = 0.0f;
}

void CSubmarineMachineSection::AttachToOwner()
{
    CNavalMachineSection::AttachToOwner();
    m_pAccumulator = m_pOwner ? dynamic_cast<CSubmarineAccumulator*>(m_pOwner->FindComponentByName(accumulator)) : nullptr;
}

void CSubmarineMachineSection::ForgetComponent(const CNavalComponent& gone)
{
    CNavalMachineSection::ForgetComponent(gone);
    // The accumulator is another component of the vessel and is not owned here, so the pointer
    // must go when that component does.
    if (m_pAccumulator == &gone)
        m_pAccumulator = nullptr;
}

void CSubmarineMachineSection::OnOwnerAttached()
{
    // OnSubmarineStep calls OnPhysicsStep itself, so it is the one connected here. Disconnecting
    // first keeps a second attach from running the step twice.
    m_connPhysicsStep.disconnect();
    m_connPhysicsStep =
        PhysicsAPI::Instance().m_sigPreStep.connect(sigc::mem_fun(*this, &CSubmarineMachineSection::OnSubmarineStep));
}

void CSubmarineMachineSection::OnSubmarineStep(float fStep)
{
    // Written as a negation so that a NaN step is turned away too.
    if (!(fStep > 0.0f))
        return;
    // Taken before OnPhysicsStep, so both branches count the speed from before the step. A speed
    // of 1800000 over 0.02 s gives q 0.01.
    const float q = std::fabs(m_fSpeed) * fStep / kChargeUnit;
    if (m_bElectricDrive) {
        if (m_pAccumulator)
            m_pAccumulator->Discharge(q * charge_consumption);
        OnPhysicsStep(fStep);
        return;
    }
    OnPhysicsStep(fStep);
    if (m_pAccumulator)
        m_pAccumulator->Charge(q * charge_recovery);
}

float CSubmarineMachineSection::GetSpeed() const
{
    const float fSpeed = CNavalMachineSection::GetSpeed();
    const auto* pSubmarine = dynamic_cast<const CSubmarine*>(m_pOwner);
    if (!pSubmarine || !pSubmarine->IsDeep())
        return fSpeed;
    const float fMax = pSubmarine->GetSurfaceMaxSpeed();
    // A surface maximum below 0.1 would make the ratio useless, so the speed stays unscaled. With
    // depth speed 4 and surface maximum 8, r is 0.5 and a speed of 10 becomes about 4.67.
    const float r = fMax < 0.1f ? 1.0f : pSubmarine->GetParams().maximum_depth_speed / fMax;
    // A negative ratio from data has no power: the drive gives nothing.
    return r > 0.0f && std::isfinite(r) ? fSpeed * std::pow(r, 1.1f) : 0.0f;
}
