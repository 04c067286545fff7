/*
 * Turns a wanted mass of water into a weight on the hull. Update pumps the mass aboard towards the
 * target by game time, and the hull's pre-step signal has ApplyForce press that mass down at the
 * lever. The signal is connected in AttachToOwner, and only when the vessel gives a submarine's
 * hull.
 */
#include "naval/CSubmarineCistern.h"

#include "config/FrameValues.h"
#include "edax/RecordField.h"
#include "naval/CNavalObject.h"
#include "naval/CSubmarine.h"
#include "physics/PhysActor.h"

#include <algorithm>
#include <cmath>

namespace cistern {

float NonNegative(float f)
{
    return std::isfinite(f) && f > 0.0f ? f : 0.0f;
}

} // namespace cistern

const char CSubmarineCistern::TYPEID[] = "CSubmarineCistern::TYPEID";

CSubmarineCistern::CSubmarineCistern(CNavalObject* pOwner) : CNavalInteractiveComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

CSubmarineCistern::~CSubmarineCistern()
{
    m_connForce.disconnect();
}

void CSubmarineCistern::Transfer(EdaxArchive& ar)
{
    CNavalInteractiveComponent::Transfer(ar);
    RecordField(ar, lever, "lever");
    RecordField(ar, mass, "mass");
    RecordField(ar, desired_mass, "desired_mass");
    RecordField(ar, max_mass, "max_mass");
    RecordField(ar, pump_output, "pump_output");
}

void CSubmarineCistern::LoadXml(XmlDocument& doc)
{
    CNavalInteractiveComponent::LoadXml(doc);
    Sanitize();
    desired_mass = std::min(desired_mass, max_mass);
    // A loaded tank starts with no more water than it wants: with a maximum of 100, a target of 80
    // and 90 aboard, it starts at 80.
    mass = std::min(mass, desired_mass);
}

void CSubmarineCistern::Sanitize()
{
    // The maximum comes first since both masses are clamped to it.
    max_mass = cistern::NonNegative(max_mass);
    pump_output = cistern::NonNegative(pump_output);
    desired_mass = std::clamp(cistern::NonNegative(desired_mass), 0.0f, max_mass);
    mass = std::clamp(cistern::NonNegative(mass), 0.0f, max_mass);
    if (!std::isfinite(lever.x) || !std::isfinite(lever.y) || !std::isfinite(lever.z))
        lever = float3{};
}

void CSubmarineCistern::SetDesiredMass(float fMass)
{
    desired_mass = std::clamp(cistern::NonNegative(fMass), 0.0f, max_mass);
}

void CSubmarineCistern::SetMaxMass(float fMass)
{
    max_mass = cistern::NonNegative(fMass);
    // A smaller maximum must also pull down the target and the water already aboard.
    Sanitize();
}

void CSubmarineCistern::SetPumpOutput(float fOutput)
{
    pump_output = cistern::NonNegative(fOutput);
}

void CSubmarineCistern::AttachToOwner()
{
    // Attaching again without this would leave the old connection alive and apply the weight twice
    // in a step.
    m_connForce.disconnect();
    if (!m_pOwner)
        return;
    // A tank on a hull part the vessel lacks is left off and weighs nothing.
    if (!m_pOwner->GetHullPartObject(m_dwHullPart)) {
        CNavalInteractiveComponent::AttachToOwner();
        m_bDisabled = true;
        return;
    }
    CNavalInteractiveComponent::AttachToOwner();
    if (CPhysActor* pHull = CSubmarine::PartHull(m_pOwner, m_bDisabled))
        m_connForce = pHull->m_sigPreStep.connect(sigc::mem_fun(*this, &CSubmarineCistern::ApplyForce));
}

void CSubmarineCistern::Pump(float fTime)
{
    // Written as a negation so that a NaN time is turned away along with zero and negative ones.
    if (!(fTime > 0.0f))
        return;
    const float fStep = pump_output * fTime;
    const float fDiff = desired_mass - mass;
    // The last step lands exactly on the target: with a step of 5 and a target of 100, 90 becomes
    // 95 but 98 becomes 100.
    mass = std::fabs(fDiff) <= fStep ? desired_mass : mass + (fDiff > 0.0f ? fStep : -fStep);
}

bool CSubmarineCistern::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    const FrameValues& frame = CurrentFrame();
    Pump(frame.fGameTime - frame.fPrevGameTime);
    return true;
}

void CSubmarineCistern::ApplyForce(CPhysActor* pActor, float fStep)
{
    (void)fStep;
    if (m_bDisabled || !pActor || !(mass > 0.0f))
        return;
    pActor->AddForceAtLocalPos(float3{0.0f, -kGravity * mass, 0.0f}, lever);
}
