/*
 * Builds and owns the gunners of a gun weapon and stands between the two. The description's slots
 * become CMachineGunner objects through Transfer and CreateItem, and the list they land in is what
 * the other methods walk. Questions from the weapon (may this device fire, this clip reload, the
 * gun turn) are answered by combining the gunners' need masks with their states. Orders go the
 * other way: triggers, reloads and gun angles are passed to the gunners, who choose and play the
 * animations.
 */
#include "crew/CMachineGunTeam.h"

#include "crew/CMachineGunner.h"

#include "edax/EdaxObjectRef.h"
#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"
#include "weapons/CWeaponObject.h"

#include <iterator>

void CMachineGunTeam::RegisterKind()
{
    // The cast gives null for an owner that is no weapon, and the team is then built without one.
    CWeaponObject::TeamKinds().Register(kTeamKind, [](EdaxStruct& owner) -> EdaxStruct* {
        return new CMachineGunTeam(dynamic_cast<CWeaponObject*>(&owner));
    });
}

CMachineGunTeam::CMachineGunTeam(CWeaponObject* pWeapon) : m_pWeapon(pWeapon) {}

CMachineGunTeam::~CMachineGunTeam()
{
    // Both calls run while the gunners still exist, so a slot lookup made during them reaches live
    // objects; deleting first would leave dangling pointers in the list.
    AnnounceRelease();
    LeaveCrew();
    DeleteGunners();
}

void CMachineGunTeam::DeleteGunners()
{
    for (CMachineGunner* pGunner : m_gunners)
        delete pGunner;
    // The list holds plain owning pointers, so it must be emptied too: Transfer reads new slots
    // into the same list.
    m_gunners.Clear();
}

void CMachineGunTeam::Transfer(EdaxArchive& ar)
{
    // Only a description read replaces the slots: the editors' passes (the
    // property tree, the value dialogs) leave the posts the duties point at.
    if (ar.IsData() && ar.Has(EDAX_READ))
        DeleteGunners();
    RecordField(ar, m_gunners, "team_slot");
    // CreateItem returns null for an unknown kind, and the loops over the gunners use each entry
    // unchecked, so holes must go before anything walks the list. Numbering follows, on the final
    // order.
    DropHoles(m_gunners);
    NumberSlots();
    for (CMachineGunner* pGunner : m_gunners)
        pGunner->SetWeapon(m_pWeapon);
}

EdaxStruct* CMachineGunTeam::CreateItem(const StringA& sClassId)
{
    StringA sKey = sClassId;
    // Only the incoming kind is lowered, so kSlotKind itself has to stay in lower case to match.
    sKey.MakeLower();
    if (sKey == kSlotKind)
        return new CMachineGunner(m_pWeapon);
    return nullptr;
}

CTeamSlot* CMachineGunTeam::GetTeamSlot(uint32_t nIndex) const { return GetGunner(nIndex); }

CMachineGunner* CMachineGunTeam::GetGunner(uint32_t nIndex) const
{
    if (nIndex >= m_gunners.GetSize())
        return nullptr;
    // The list has no random access, so a lookup takes as many steps as the index: index 2
    // advances twice from the head.
    auto it = m_gunners.begin();
    while (nIndex--)
        ++it;
    return *it;
}

int32_t CMachineGunTeam::GetSlotState(uint32_t dwSlot) const
{
    const CMachineGunner* pGunner = GetGunner(dwSlot);
    return pGunner ? pGunner->GetState() : CTeamSlot::TS_VACANT;
}

// ---- readiness ----------------------------------------------------------------------

bool CMachineGunTeam::AreDeviceSlotsReady(int32_t, int32_t nDevice) const
{
    // Starts true, so a device that no gunner serves counts as ready. The loop has no early exit
    // because each gunner must get his SelectPriority call, even after one was found not ready.
    bool bReady = true;
    for (CMachineGunner* pGunner : m_gunners) {
        if (pGunner->ServesDevice(nDevice))
            bReady = bReady && pGunner->IsReady();
        pGunner->SelectPriority(0);
    }
    return bReady;
}

bool CMachineGunTeam::AreClipSlotsReady(int32_t nClip) const
{
    bool bReady = true;
    for (CMachineGunner* pGunner : m_gunners) {
        if (pGunner->ReloadsClip(nClip))
            bReady = bReady && pGunner->IsReady();
        pGunner->SelectPriority(1);
    }
    return bReady;
}

bool CMachineGunTeam::IsClipServed(int32_t nClip) const
{
    // The answer is no only for an empty team or when every gunner reloads this clip and is
    // vacant. Two such gunners both away give false; one of them back, in whatever state, gives
    // true, as does a gunner whose mask lacks the clip.
    bool bAllAway = true;
    for (CMachineGunner* pGunner : m_gunners) {
        if (!pGunner->ReloadsClip(nClip) || pGunner->GetState() != CTeamSlot::TS_VACANT)
            bAllAway = false;
        pGunner->SelectPriority(1);
    }
    return !m_gunners.IsEmpty() && !bAllAway;
}

bool CMachineGunTeam::AreRotateSlotsReady() const
{
    // Unlike the device and clip checks this changes no priorities, so it can stop at the first
    // missing man. An empty team is ready.
    for (CMachineGunner* pGunner : m_gunners)
        if (pGunner->NeedsToRotate() && !pGunner->IsReady())
            return false;
    return true;
}

bool CMachineGunTeam::AreRaiseSlotsReady() const
{
    for (CMachineGunner* pGunner : m_gunners)
        if (pGunner->NeedsToRaise() && !pGunner->IsReady())
            return false;
    return true;
}

// ---- what the gunners play ------------------------------------------------------------

void CMachineGunTeam::PullTrigger(int32_t nDevice, float fStart, float fDuration)
{
    for (CMachineGunner* pGunner : m_gunners)
        pGunner->PullTrigger(nDevice, fStart, fDuration);
}

void CMachineGunTeam::RestTrigger(int32_t nDevice, float fStart, float fDuration)
{
    for (CMachineGunner* pGunner : m_gunners)
        pGunner->RestTrigger(nDevice, fStart, fDuration);
}

void CMachineGunTeam::Reload(int32_t nClip, float fStart, float fDuration)
{
    // The ready test is made here because CMachineGunner::Reload does not make it; the trigger
    // calls leave that test to the gunner.
    for (CMachineGunner* pGunner : m_gunners)
        if (pGunner->IsReady())
            pGunner->Reload(nClip, fStart, fDuration);
}

void CMachineGunTeam::SetTraverse(float fValue)
{
    for (CMachineGunner* pGunner : m_gunners)
        pGunner->SetTraverse(fValue);
}

void CMachineGunTeam::SetElevation(float fValue)
{
    for (CMachineGunner* pGunner : m_gunners)
        pGunner->SetElevation(fValue);
}

void CMachineGunTeam::OnTriggerPulled(int32_t nDevice, float fTime, float fDuration)
{
    PullTrigger(nDevice, fTime, fDuration);
}

void CMachineGunTeam::OnTriggerReleased(int32_t nDevice, float fTime, float fDuration)
{
    RestTrigger(nDevice, fTime, fDuration);
}

void CMachineGunTeam::OnClipReload(int32_t nClip, float fTime, float fDuration) { Reload(nClip, fTime, fDuration); }
