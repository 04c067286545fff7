// The saved state of a single-ship control: the base control's keys, then
// its parent, behaviour and behaviour parameters. Object references travel
// as world ids and are looked up again after a load.
#include "ai/CNavalControl.h"
#include "ai/NavalAIAccess.h"

#include "core/LoadedValues.h"
#include "core/State.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "world/WorldObjectRegistry.h"

namespace NAI {

// The object ids moved here are only as fresh as the last PrepareSave, so that has to run before a
// save. After a load they are bare numbers until ResolveAfterLoad turns them into pointers.
bool CNavalControl::TransferState(SaveLoadSystem::State* pState)
{
    CNavalBaseControl::TransferState(pState);
    if (!pState)
        return true;
    SaveLoadSystem::State& s = *pState;
    s.TransferDword("m_dwParentControlID", &m_dwParentControlID);
    auto eBehavior = static_cast<uint32_t>(m_eCurrMoveBehavior);
    s.TransferDword("( DWORD& )m_eCurrMoveBehavior", &eBehavior);
    m_eCurrMoveBehavior = static_cast<int32_t>(eBehavior);
    s.TransferFloat("m_tMoveBehaviorParams.m_fMaxDistance", &m_tMoveBehaviorParams.m_fMaxDistance);
    s.TransferFloat("m_tMoveBehaviorParams.m_fMinDistance", &m_tMoveBehaviorParams.m_fMinDistance);
    s.TransferFloat2("m_tMoveBehaviorParams.m_vOffsetFromTarget", &m_tMoveBehaviorParams.m_vOffsetFromTarget);
    s.TransferDword("m_tMoveBehaviorParams.m_dwTargetObjectID", &m_tMoveBehaviorParams.m_dwTargetObjectID);
    s.TransferFloat3("m_vManualDirection", &m_vManualDirection);
    s.TransferFloat("m_fManualSpeed", &m_fManualSpeed);
    // Only loaded values are checked. The behaviour is held to the range from hold to manual, with
    // hold as the fallback, because Update picks its branch by it.
    if (s.GetDirection() == SaveLoadSystem::State::Load) {
        using namespace loadedvalues;
        constexpr const char* kSource = "AI\\NavalControl";
        InRange(m_eCurrMoveBehavior, kHold, kManual, kHold, kSource, "m_eCurrMoveBehavior");
        Finite(m_fManualSpeed, 0.0f, kSource, "m_fManualSpeed");
        Finite(m_vManualDirection, float3{}, kSource, "m_vManualDirection");
        AtLeast(m_tMoveBehaviorParams.m_fMinDistance, 0.0f, 0.0f, kSource, "m_tMoveBehaviorParams.m_fMinDistance");
        AtLeast(m_tMoveBehaviorParams.m_fMaxDistance, 0.0f, 0.0f, kSource, "m_tMoveBehaviorParams.m_fMaxDistance");
    }
    return true;
}

// Turns the live pointers into ids. The parent is stored as the id of the ship that owns it, and
// having no parent is stored as 0.
bool CNavalControl::PrepareSave()
{
    CNavalBaseControl::PrepareSave();
    m_dwParentControlID = m_pParentControl ? GetWorldObjectId(m_pParentControl->GetOwner()) : 0;
    m_tMoveBehaviorParams.m_dwTargetObjectID = GetWorldObjectId(GetTarget());
    return true;
}

// The parent's id names a ship, not a control, so the ship's AI is asked which control to link: a
// leader gives its group control, any other status its single control.
bool CNavalControl::ResolveAfterLoad()
{
    CNavalBaseControl::ResolveAfterLoad();
    auto* pShip = dynamic_cast<CNavalObject*>(FindWorldObjectById(m_dwParentControlID));
    const auto* pAI = pShip ? dynamic_cast<const INavalAIAccess*>(pShip->GetAI()) : nullptr;
    // Cleared first, so a ship that is not found, or one whose AI lacks the access interface,
    // leaves no parent. The pointer is set directly here, without SetParentControl and its changes
    // to the reference list.
    m_pParentControl = nullptr;
    if (pAI)
        m_pParentControl =
            pAI->GetStatus() == INavalAIAccess::kStatusLeader ? pAI->GetGroupControl() : pAI->GetSingleControl();
    // The restored target is tracked like an ordered one, so its release
    // clears it.
    m_tMoveBehaviorParams.m_pTargetObject.Reset(FindWorldObjectById(m_tMoveBehaviorParams.m_dwTargetObjectID));
    return true;
}

} // namespace NAI
