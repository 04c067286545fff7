// The frame of an aircraft: removal, riding a carrier, the bomb count, the
// children, the target filter, hit points, following the main part; and how
// it is drawn.
#include "aircraft/CAirPlane.h"

#include "aircraft/CAirPlanePart.h"
#include "ai/CFilter.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/IEnvironment.h"
#include "view/CShadowMap.h"
#include "world/CRootObject.h"

#include <cmath>

bool CAirPlane::Update(const float4x3& mParentWorld)
{
    if (!m_bAccuracyApplied && ApplyAccuracyFactor(m_fAccuracyFactor, 0))
        m_bAccuracyApplied = true;
    if (IsBelowSeaFloor())
        return false;
    if (m_bCarried) {
        if (!GetCarrier())
            return false;
        // The real update runs once the carrier has moved.
        if (!m_bCarrierUpdate) {
            m_mxCarrierParent = mParentWorld;
            return true;
        }
    }
    if (m_bAirPortLandingMode && m_pPartMain && m_pPartMain->IsTreeActive())
        m_pPartMain->DeactivateTree();
    m_fBombCountTimer += CurrentFrame().fStep;
    if (m_fBombCountTimer >= 1.0f) {
        CountBombs();
        m_fBombCountTimer = 0.0f;
    }
    m_mxWorld = m_mxLocal * mParentWorld;
    EmitAISignals();
    UpdateChildren();
    // Its children's update may have released the main part.
    if (m_pPartMain && m_mainPartKept.Get() != m_pPartMain) {
        m_pPartMain = nullptr;
        m_vecComponents.SetSize(0);
    }
    if (!m_pPartMain || !m_pManual)
        return false;
    if (!m_bCarried && m_pFilter)
        m_pFilter->Update(CurrentFrame().fStep);
    UpdateOwnFlight(mParentWorld);
    return true;
}

bool CAirPlane::IsBelowSeaFloor() const
{
    // Without an environment there is no floor to leave.
    const IEnvironment* pEnvironment = CurrentFrame().pEnvironment;
    return pEnvironment && GetPosition().y < pEnvironment->GetFloorHeight() + kFloorClearance;
}

void CAirPlane::UpdateOwnFlight(const float4x3& mParentWorld)
{
    // A network copy takes its pose from the snapshots, its hit points and
    // its physics from the sender.
    if (IsDamageLocked()) {
        if (!m_bAirPortLandingMode)
            StepNetCopy(CurrentFrame().fStep);
        FollowMainPart(mParentWorld);
        return;
    }
    if (!m_bAirPortLandingMode) {
        AccumulateSendMotion(CurrentFrame().fStep);
        UpdateHP();
        UpdateTreeActivation(GetParent());
    }
    FollowMainPart(mParentWorld);
    if (!m_pPartMain->GetAccumulatedState().m_bAttached) {
        if (m_eFlightState != FS_FALLING)
            SetFlightStateFalling();
        m_pPartMain->MarkSunk();
    }
    if (!m_Bounds.IsValid())
        GetLocalBounds(m_Bounds);
}

void CAirPlane::UpdateHP()
{
    m_fHP = std::floor(m_pPartMain->GetAccumulatedState().m_fHealth * 100.0f);
    if (m_fHP < m_fLastHP)
        signalReceiveDamage.emit(static_cast<int>(m_fHP));
    m_fLastHP = m_fHP;
}

void CAirPlane::UpdateTreeActivation(const CAbstract3DObject* pParent)
{
    if (!pParent || pParent->GetTypeId() != CRootObject::TYPEID)
        return;
    if (m_bCarried)
        m_pPartMain->DeactivateTree();
    else if (!m_pPartMain->IsTreeActive())
        m_pPartMain->ActivateTree();
}

void CAirPlane::FollowMainPart(const float4x3& mParentWorld)
{
    m_mxLocal = m_pPartMain->GetLocalMatrix();
    m_mxWorld = m_mxLocal * mParentWorld;
    UpdateMotion();
}

// ---- riding a carrier ----------------------------------------------------------------

void CAirPlane::SetCarrier(CAbstractInteractiveObject* pCarrier, bool bOn)
{
    m_bCarried = bOn;
    m_carrierUpdateConnection.disconnect();
    m_carrierSecondConnection.disconnect();
    if (!bOn || !pCarrier) {
        m_pCarrier.Reset();
        return;
    }
    m_pCarrier.Reset(pCarrier);
    m_carrierUpdateConnection = pCarrier->signalUpdate.connect(sigc::mem_fun(*this, &CAirPlane::UpdateFromCarrier));
    // Its death needs no answer: the pointer clears itself and the next
    // update removes the aircraft.
    m_carrierSecondConnection = pCarrier->signalDeath.connect([] {});
}

void CAirPlane::UpdateFromCarrier()
{
    // An aircraft that is to go leaves in its parent's pass, not here in
    // its carrier's.
    m_bCarrierUpdate = true;
    (void)Update(m_mxCarrierParent);
    m_bCarrierUpdate = false;
}

// ---- drawing -----------------------------------------------------------------------------

int32_t CAirPlane::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    if (m_bCarried) {
        const CAbstractInteractiveObject* pCarrier = GetCarrier();
        if (!pCarrier || !pCarrier->IsShown())
            return 0;
    }
    const int32_t nResult = CAbstractInteractiveObject::AddToRenderCycle(camera, nVisibility, nLod);
    if (m_Bounds.IsValid())
        CShadowMap::OfferLargeCaster(camera, *this, m_Bounds);
    return nResult;
}

void CAirPlane::OnAttached(CAbstract3DObject* pParent)
{
    if (!pParent)
        return;
    Update(pParent->GetWorldMatrixRelative());
    if (m_pPartMain && !IsDamageLocked() && pParent->GetTypeId() == CRootObject::TYPEID)
        m_pPartMain->ActivateTree();
}

void CAirPlane::OnDetached(CAbstract3DObject* pParent)
{
    (void)pParent;
    if (m_pPartMain)
        m_pPartMain->DeactivateTree();
}
