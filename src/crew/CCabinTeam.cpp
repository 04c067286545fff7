/*
 * Owns a cabin's helmsman slots and links the cabin to them. They are built through CreateItem
 * while a description is read, then numbered. Throttle and wheel values go out to every slot, and
 * the readiness checks tell the cabin whether a slot that must act on a change is still not ready.
 */
#include "crew/CCabinTeam.h"

#include "crew/CCabiner.h"
#include "crew/CHumanObject.h"

#include "edax/EdaxObjectRef.h"
#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"
#include "naval/NavalServices.h"
#include "world/ItemFactoryTable.h"

void CCabinTeam::RegisterKind()
{
    NavalCabinItems().Register(kTeamKind, [](EdaxStruct& cabin) -> EdaxStruct* { return new CCabinTeam(&cabin); });
}

CCabinTeam::CCabinTeam(EdaxStruct* pCabin) : m_pCabin(pCabin) {}

CCabinTeam::~CCabinTeam()
{
    // The slots are deleted last, once the team has left the crew, whose duties may point at them.
    AnnounceRelease();
    LeaveCrew();
    DeleteCabiners();
}

void CCabinTeam::DeleteCabiners()
{
    for (CCabiner* pCabiner : m_cabiners)
        delete pCabiner;
    m_cabiners.Clear();
}

void CCabinTeam::Transfer(EdaxArchive& ar)
{
    // Only a description read replaces the slots: the editors' passes (the
    // property tree, the value dialogs) leave the posts the duties point at.
    if (ar.IsData() && ar.Has(EDAX_READ))
        DeleteCabiners();
    TransferTeam(ar);
    RecordField(ar, m_cabiners, "team_slot");
    // CreateItem gives null for an unknown kind, while the loops below use each entry unchecked.
    // Numbering follows so that it counts only the slots kept.
    DropHoles(m_cabiners);
    NumberSlots();
}

EdaxStruct* CCabinTeam::CreateItem(const StringA& sClassId)
{
    StringA sKey = sClassId;
    sKey.MakeLower();
    if (sKey == kSlotKind)
        return new CCabiner();
    return nullptr;
}

CTeamSlot* CCabinTeam::GetTeamSlot(uint32_t nIndex) const { return GetCabiner(nIndex); }

CCabiner* CCabinTeam::GetCabiner(uint32_t nIndex) const
{
    if (nIndex >= m_cabiners.GetSize())
        return nullptr;
    auto it = m_cabiners.begin();
    while (nIndex--)
        ++it;
    return *it;
}

void CCabinTeam::SetFirstPersonValue(float fValue)
{
    // A negative value sets -1, zero and above set 1; empty posts are skipped.
    for (CCabiner* pCabiner : m_cabiners)
        if (CHumanObject* pMan = pCabiner->GetOccupant())
            pMan->SetMeshLod(fValue < 0.0f ? -1 : 1);
}

void CCabinTeam::SetThrottle(float fValue)
{
    for (CCabiner* pCabiner : m_cabiners)
        pCabiner->SetThrottle(fValue);
}

void CCabinTeam::SetRule(float fValue)
{
    for (CCabiner* pCabiner : m_cabiners)
        pCabiner->SetRule(fValue);
}

bool CCabinTeam::AreThrottleSlotsReady() const
{
    // Only a slot that needs the throttle can hold it up; with no such slot the answer is true.
    for (CCabiner* pCabiner : m_cabiners)
        if (pCabiner->NeedsToThrottle() && !pCabiner->IsReady())
            return false;
    return true;
}

bool CCabinTeam::AreRuleSlotsReady() const
{
    for (CCabiner* pCabiner : m_cabiners)
        if (pCabiner->NeedsToRule() && !pCabiner->IsReady())
            return false;
    return true;
}
