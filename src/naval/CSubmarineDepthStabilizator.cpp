/*
 * Before each physics step of the hull, adds a vertical force that drives its centre of mass to
 * the target depth, as ForceAt works it out from the height. AttachToOwner makes the connection;
 * ApplyForce adds nothing until SetActive has switched it on.
 */
#include "naval/CSubmarineDepthStabilizator.h"

#include "edax/RecordField.h"
#include "naval/CSubmarine.h"
#include "physics/PhysActor.h"

#include <algorithm>
#include <cmath>

const char CSubmarineDepthStabilizator::TYPEID[] = "CSubmarineDepthStabilizator::TYPEID";

CSubmarineDepthStabilizator::CSubmarineDepthStabilizator(CNavalObject* pOwner) : CNavalFormalComponent(pOwner)
{
    m_pTypeId = TYPEID;
}

CSubmarineDepthStabilizator::~CSubmarineDepthStabilizator()
{
    m_connForce.disconnect();
}

void CSubmarineDepthStabilizator::Transfer(EdaxArchive& ar)
{
    CNavalFormalComponent::Transfer(ar);
    RecordField(ar, force_coefficient, "force_coefficient");
    // ForceAt clamps between -k and k, and std::clamp needs the low bound not above the high one.
    if (!std::isfinite(force_coefficient) || force_coefficient < 0.0f)
        force_coefficient = 0.0f;
}

void CSubmarineDepthStabilizator::AttachToOwner()
{
    CNavalFormalComponent::AttachToOwner();
    m_connForce.disconnect();
    if (CPhysActor* pHull = CSubmarine::PartHull(m_pOwner, m_bDisabled))
        m_connForce = pHull->m_sigPreStep.connect(sigc::mem_fun(*this, &CSubmarineDepthStabilizator::ApplyForce));
}

float CSubmarineDepthStabilizator::ForceAt(float fHeight) const
{
    // Depth counts downwards. With k 1000, target 10.5 and height -10, e is -0.5 and F is -250,
    // downwards; from one unit off, F stays at k.
    const float k = force_coefficient;
    const float e = -fHeight - m_fTargetDepth;
    const float F = std::clamp(e * std::fabs(e) * k, -k, k);
    return std::isfinite(F) ? F : 0.0f;
}

void CSubmarineDepthStabilizator::ApplyForce(CPhysActor* pActor, float fStep)
{
    (void)fStep;
    if (m_bDisabled || !m_bActive || !pActor)
        return;
    pActor->AddForce(float3{0.0f, ForceAt(pActor->GetCMassGlobalPosition().y), 0.0f});
}
