/*
 * Keeps the ammunition count of one weapon clip and the shells drawn for it on the weapon's mesh.
 * ConsumeShot takes a shot: it lowers the count, drops a shell and hides a locator. A reload
 * leaves kIdle, passes through kWaitParking when the turret has to park first, and reaches
 * kReloading; Update then calls Refill and RebuildShells, which returns the clip to kIdle. LoadXml
 * must run before shells can appear, since it checks the locator pattern and fetches the shell
 * mesh. The weapon pointer may be null, and then ConsumeShot and StartReload do nothing.
 */
#include "weapons/CWeaponAmmoClip.h"

#include "config/FrameValues.h"
#include "config/GameOptions.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "core/Logger.h"
#include "core/NumberPattern.h"
#include "edax/RecordField.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "weapons/CAmmoTypeManager.h"
#include "weapons/CWeaponObject.h"
#include "weapons/CWeaponTeam.h"
#include "weapons/IWeaponSyncObject.h"
#include "world/AmmoSourceMap.h"
#include "world/CGameObject.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>

namespace clipdetail {

float Now() { return CurrentFrame().fGameTime; }

} // namespace clipdetail

// A clip can work without a reload sound: Transfer and StartReload test the pointer before they
// use it.
CWeaponAmmoClip::CWeaponAmmoClip(CWeaponObject* pWeapon)
    : m_pWeapon(pWeapon), m_pReloadSound(WorldSounds::Get().CreateSound(false))
{
}

CWeaponAmmoClip::~CWeaponAmmoClip()
{
    ReleaseShells();
    if (m_pShellMesh)
        UnrefSceneObject(m_pShellMesh);
}

void CWeaponAmmoClip::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, ammo_type, "ammo_type");
    // A clip that holds nothing never fires.
    RecordField(ar, capacity, "capacity", NumberRange{1, 1e5});
    RecordField(ar, reload_threshold, "reload_threshold");
    RecordField(ar, need_parking, "need_parking");
    RecordField(ar, static_cast<EdaxStruct&>(reload_ani), "reload_ani");
    RecordField(ar, locator_sequence, "locator_sequence");
    RecordField(ar, locator_count, "locator_count");
    RecordField(ar, keep_shells_in_tail, "keep_shells_in_tail");
    RecordField(ar, tracer_frequency, "tracer_frequency");
    RecordField(ar, requesting_reload, "requesting_reload");
    RecordField(ar, ammo_count, "ammo_count");
    RecordField(ar, bullets_before_tracer, "bullets_before_tracer");
    RecordField(ar, state, "state");
    // The spelling of this key is part of the record, so it has to stay the same for stored data
    // to be found.
    RecordField(ar, hiden_locator, "hiden_locator");
    if (m_pReloadSound)
        RecordField(ar, static_cast<EdaxStruct&>(m_pReloadSound->Object()), "sound_reload");
}

void CWeaponAmmoClip::LoadXml(XmlDocument& doc)
{
    // The fields have to be read first: the pattern check and the mesh lookup below depend on
    // locator_sequence and ammo_type.
    EdaxStruct::LoadXml(doc);
    // A pattern from the file is checked once: refused, it names no locator.
    m_bLocatorsValid = !locator_sequence.IsEmpty() &&
                       CheckNumberPattern(locator_sequence.c_str(), "clip locator_sequence");
    CAmmoTypeManager* pManager = CAmmoTypeManager::GetInstance();
    if (!pManager->IsLoaded())
        pManager->Load();
    // On a repeated load the use taken by the previous one is given back here. The pointer is
    // cleared next because the new type may have no mesh.
    if (m_pShellMesh)
        UnrefSceneObject(m_pShellMesh);
    m_pShellMesh = nullptr;
    if (CSceneObject* pMesh = pManager->GetAmmoMesh(ammo_type)) {
        // The clip's shells hold uses of their own; this one keeps it for them.
        m_pShellMesh = GetSceneObject(pMesh->m_sName.c_str());
    }
}

bool CWeaponAmmoClip::LocatorName(int n, StringA& sOut) const
{
    if (!m_bLocatorsValid)
        return false;
    return FormatNumberPattern(locator_sequence.c_str(), n, sOut, "clip locator_sequence");
}

// Finds the mesh node of locator n, counted from 1. The result is -1 without a mesh or with a
// refused pattern, and callers leave such a locator out of hiden_locator.
int CWeaponAmmoClip::FindLocatorNode(int n) const
{
    CGameObject* pMesh = m_pWeapon ? m_pWeapon->GetCurrentMesh() : nullptr;
    StringA sName;
    if (!pMesh || !pMesh->GetMesh() || !LocatorName(n, sName))
        return -1;
    return pMesh->GetMesh()->FindNode(sName);
}

AmmoStock* CWeaponAmmoClip::FindStock() const
{
    AmmoSourceMap* pStocks = m_pWeapon ? m_pWeapon->GetAmmoStockMap() : nullptr;
    return pStocks ? pStocks->Find(ammo_type) : nullptr;
}

uint32_t CWeaponAmmoClip::GetComplexity() const
{
    return m_pWeapon ? m_pWeapon->GetComplexity() : CWeaponObject::CurrentOptions().dwComplexity;
}

// An enemy owner is ruled out before the options are read, so its clips take the full reload time
// whatever the profile says. An owner that is not an interactive object falls through to the
// options.
bool CWeaponAmmoClip::IsInstantReload() const
{
    if (!m_pWeapon)
        return false;
    const auto* pOwner = dynamic_cast<const CAbstractInteractiveObject*>(m_pWeapon->GetOwnerObject());
    if (pOwner && pOwner->GetRelation() == RELATION_ENEMY)
        return false;
    return (GetComplexity() & kRealisticWeapons) == 0;
}

bool CWeaponAmmoClip::WantsReload() const
{
    // The owner's relation and the options are looked up only for a clip
    // that is low or asked to reload: every idle weapon asks each frame.
    const bool bLow = ammo_count <= static_cast<int32_t>(reload_threshold) || requesting_reload != 0;
    return bLow && !IsInstantReload();
}

// ---- shots ---------------------------------------------------------------------

bool CWeaponAmmoClip::ConsumeShot()
{
    if (!m_pWeapon || ammo_count < 1)
        return false;
    const uint32_t dwOptions = GetComplexity();
    bool bKeep = false;
    // Torpedo and depth charge launchers follow their own option bit. Air bomb launchers match
    // neither branch, so their count goes down under both options.
    if (m_pWeapon->isTorpedoLauncher() || m_pWeapon->isDepthChargeLauncher())
        bKeep = (dwOptions & kUnlimitedTorpedoes) != 0;
    else if (!m_pWeapon->isAirBombLauncher())
        bKeep = (dwOptions & kUnlimitedAmmo) != 0;
    if (!bKeep)
        --ammo_count;
    // The counter runs down to 0, where the tracer is due, and then wraps. With a frequency of 5
    // it goes 0, 4, 3, 2, 1, 0, so one shot in five is a tracer. With a frequency of 0 it drops to
    // -1 and stays there, which means no more tracers.
    if (bullets_before_tracer >= 0 && --bullets_before_tracer < 0)
        bullets_before_tracer += static_cast<int32_t>(tracer_frequency);
    if (m_pShellMesh && m_shells.GetSize() > 0) {
        // The pointer is read before Erase, because the list node that holds it is gone
        // afterwards.
        CGameObject* pShell = m_shells.GetTail()->value;
        m_shells.Erase(m_shells.GetTail());
        pShell->Release();
        RelinkShells();
    }
    // The count is already lowered here, so the locator just emptied is count + 1. With 4
    // locators, going from 4 shots to 3 hides locator 4. While the count is still at or above
    // locator_count nothing is hidden.
    if (ammo_count < static_cast<int32_t>(locator_count)) {
        const int nNode = FindLocatorNode(ammo_count + 1);
        if (nNode >= 0)
            hiden_locator.AddTail(static_cast<uint32_t>(nNode));
    }
    ++m_nShotCounter;
    return true;
}

// ---- reloads -------------------------------------------------------------------

void CWeaponAmmoClip::StartReload()
{
    if (state != kIdle || !m_pWeapon)
        return;
    const float fNow = clipdetail::Now();
    if (need_parking) {
        m_pWeapon->GetTurret()->SetMode(CTurettObject::kPark);
        state = kWaitParking;
        // A far-off end time that holds while the turret parks. Update does not test it in
        // kWaitParking, and BeginReload replaces it with the real one.
        m_fReloadEnd = fNow + kParkingGuard;
    } else {
        CWeaponTeam* pTeam = m_pWeapon->GetTeam();
        // If the team's slots are not ready the clip stays in kIdle, so the caller has to ask
        // again later.
        if (!pTeam || pTeam->AreClipSlotsReady(m_nIndex))
            BeginReload(fNow);
    }
    if (m_pWeapon->IsInFocus() && m_pReloadSound && m_pReloadSound->IsReady()) {
        m_pWeapon->AttachChild(&m_pReloadSound->Object());
        m_pReloadSound->Play(false, -1.0f);
    }
}

// Sets the end time that Update waits for. An instant reload plays no animation and has a duration
// of 0, so it ends at the first Update whose time is later than fTime.
void CWeaponAmmoClip::BeginReload(float fTime)
{
    state = kReloading;
    float fDuration = 0.0f;
    if (!IsInstantReload()) {
        fDuration = reload_ani.duration;
        if (CGameObject* pMesh = m_pWeapon ? m_pWeapon->GetCurrentMesh() : nullptr)
            pMesh->PlayAnimation(PlayAnimationDesc{fTime, fDuration, 0, 0, reload_ani.ani.c_str(), -1});
    }
    m_fReloadEnd = fTime + fDuration;
    if (CWeaponTeam* pTeam = m_pWeapon ? m_pWeapon->GetTeam() : nullptr)
        pTeam->OnClipReload(m_nIndex, fTime, fDuration);
}

// Drops the wait or reload in progress and asks for a new one at once. The state must be kIdle
// first, or StartReload would return without doing anything.
void CWeaponAmmoClip::CancelReload()
{
    state = kIdle;
    StartReload();
}

int32_t CWeaponAmmoClip::Refill()
{
    AmmoStock* pStock = FindStock();
    if (!pStock)
        return 0;
    // FindStock gives null without a weapon, so m_pWeapon is known to be set from here on.
    if (CWeaponTeam* pTeam = m_pWeapon->GetTeam(); pTeam && !pTeam->CanRefillClip(m_nIndex))
        return 0;
    // The shots still in the clip go back to the stock first; an unlimited
    // stock stores what it counts as plus them, and keeps its mark.
    const int64_t nAvailable = int64_t(pStock->GetCount()) + std::max(ammo_count, 0);
    // The sum is made in 64 bits and capped, so a nearly full stock cannot overflow. With 20 in
    // stock, 3 in the clip and a capacity of 10, the stock is set to 23 and then asked for 10.
    pStock->nCount = static_cast<int32_t>(std::min<int64_t>(nAvailable, INT32_MAX));
    ammo_count = pStock->Take(static_cast<int32_t>(std::min<uint32_t>(capacity, INT32_MAX)));
    return ammo_count;
}

void CWeaponAmmoClip::ReleaseShells()
{
    while (m_shells.GetSize() > 0) {
        CGameObject* pShell = m_shells.GetTail()->value;
        m_shells.Erase(m_shells.GetTail());
        pShell->Release();
    }
}

// A shell with no usable locator name is attached to the mesh itself. Without a mesh it stays in
// the list unattached, and RebuildLocators can place it later.
void CWeaponAmmoClip::AttachShell(CGameObject* pShell, int nLocator)
{
    CGameObject* pMesh = m_pWeapon ? m_pWeapon->GetCurrentMesh() : nullptr;
    if (!pMesh)
        return;
    StringA sName;
    if (LocatorName(nLocator, sName))
        pMesh->AttachChildToLocator(pShell, sName);
    else
        pMesh->AttachChild(pShell);
}

// Rebuilds the hidden list for a clip holding nFirst shots. With 2 shots and 4 locators, the nodes
// of locators 3 and 4 are listed. A negative count is treated as 0.
void CWeaponAmmoClip::HideLocatorsFrom(int32_t nFirst)
{
    hiden_locator.Clear();
    for (int32_t j = std::max(nFirst, 0); j < static_cast<int32_t>(locator_count); ++j) {
        const int nNode = FindLocatorNode(j + 1);
        if (nNode >= 0)
            hiden_locator.AddTail(static_cast<uint32_t>(nNode));
    }
}

void CWeaponAmmoClip::RebuildShells()
{
    // When the refill brought nothing the state is left alone, so a clip in kReloading tries again
    // at the next Update.
    if (ammo_count <= 0)
        return;
    state = kIdle;
    requesting_reload = 0;
    if (m_pShellMesh && m_bLocatorsValid) {
        // A reload lays a fresh row: the old shells go first, or they would stack.
        ReleaseShells();
        // Shots missing from a full clip are taken off the visible row. With a capacity of 10 and
        // 4 locators, 10 shots show 4 shells, 8 show 2, and 6 or fewer show none, as the loop does
        // not run for zero or a negative number.
        const int32_t nShown = std::min<int32_t>(ammo_count + static_cast<int32_t>(locator_count) -
                                                     static_cast<int32_t>(capacity),
                                                 static_cast<int32_t>(locator_count));
        for (int32_t k = 0; k < nShown; ++k) {
            auto* pShell = new CGameObject(GetSceneObject(m_pShellMesh->m_sName.c_str()));
            m_shells.AddTail(pShell);
            AttachShell(pShell, k + 1);
        }
        RelinkShells();
    }
    HideLocatorsFrom(ammo_count);
}

void CWeaponAmmoClip::RelinkShells()
{
    if (!keep_shells_in_tail || m_shells.GetSize() == 0)
        return;
    // The row is filled from the last locator backwards. With 4 locators and 2 shells, the tail
    // shell goes to locator 4 and the one before it to 3. A shell without a parent is skipped but
    // still uses up its place.
    int n = static_cast<int>(locator_count) - 1;
    for (auto* pNode = m_shells.GetTail(); pNode && n >= 0; pNode = pNode->pPrev, --n) {
        CGameObject* pShell = pNode->value;
        auto* pParent = dynamic_cast<CGameObject*>(pShell->GetParent());
        if (!pParent)
            continue;
        StringA sName;
        pParent->DetachChild(pShell);
        if (LocatorName(n + 1, sName))
            pParent->AttachChildToLocator(pShell, sName);
        else
            pParent->AttachChild(pShell);
    }
}

void CWeaponAmmoClip::RebuildLocators()
{
    CGameObject* pMesh = m_pWeapon ? m_pWeapon->GetCurrentMesh() : nullptr;
    if (!pMesh)
        return;
    HideLocatorsFrom(ammo_count);
    // The tail shell has the highest number: 3 shells are placed on locators 3, 2 and 1 in that
    // order.
    int c = static_cast<int>(m_shells.GetSize());
    for (auto* pNode = m_shells.GetTail(); pNode; pNode = pNode->pPrev, --c) {
        CGameObject* pShell = pNode->value;
        pShell->DetachFromParent();
        // With fewer than two locators the sequence is taken as the locator's name as it stands,
        // with no number put into it.
        if (locator_count < 2)
            pMesh->AttachChildToLocator(pShell, m_bLocatorsValid ? locator_sequence : StringA());
        else
            AttachShell(pShell, c);
    }
}

void CWeaponAmmoClip::Update(float fNow)
{
    // An instant clip is refilled as soon as it is empty, without leaving its current state. This
    // is why WantsReload can answer false for it.
    if (ammo_count <= 0 && IsInstantReload())
        Refill();
    CWeaponTeam* pTeam = m_pWeapon ? m_pWeapon->GetTeam() : nullptr;
    // Both conditions are tested again at each Update, so the reload starts at the first one where
    // the turret is aimed and the team's slots are ready.
    if (state == kWaitParking && m_pWeapon && m_pWeapon->GetTurret()->IsAimed() &&
        (!pTeam || pTeam->AreClipSlotsReady(m_nIndex)))
        BeginReload(fNow);
    // The comparison is strict, so a reload begun just above with no duration is finished by a
    // later Update, not by this one.
    if (state == kReloading && fNow > m_fReloadEnd) {
        Refill();
        RebuildShells();
        if (IWeaponSyncObject* pSync = m_pWeapon ? m_pWeapon->GetSyncObject() : nullptr)
            pSync->ClipReloaded(m_nIndex);
    }
}
