/*
 * Sorts an owner's weapons into rows by attack type and drives them step by step. Update and Alarm
 * build the rows as long as no weapon has been added; every entry is a CWeaponState that the table
 * owns and that uses this control as its aim solver. Update then serves a pending depth charge,
 * runs Engage while a behavior is set, and steps the states last, so they advance with the orders
 * of the same step. Shots report back through each weapon's ranging signal to OnShot, which counts
 * down the row's shots and marks the row as firing.
 */
#include "ai/CAttackControl.h"

#include "core/Logger.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalSocket.h"
#include "naval/CSubmarine.h"
#include "weapons/CWeaponAmmoClip.h"
#include "weapons/CWeaponObject.h"
#include "world/CArmedInteractiveObject.h"

#include <algorithm>

namespace NAI {

namespace {

// AttackAll is 7 and therefore no row: a request for the whole table has to be handled before this
// test guards an array index.
bool IsRow(int32_t eType) { return eType >= 0 && eType < CAttackControl::kRows; }

// An attack type from a script: 0..7, anything else refused with a note.
bool AcceptAttackType(int32_t eType, const char* pszWhat)
{
    // AttackAll passes although it has no row, so a caller that indexes the table must still test
    // IsRow or loop over the rows.
    if (eType >= AttackNone && eType <= AttackAll)
        return true;
    Logger::Instance().Log(Logger::Warning, "AI\\AttackControl", __LINE__, "%s for attack type %d refused: types are 0..7",
                           pszWhat, eType);
    return false;
}

// The weapons an owner carries, in socket order: a vessel's socket
// components, or an armed object's sockets.
void CollectOwnerWeapons(CAbstractInteractiveObject& owner, std::vector<CWeaponObject*>& out)
{
    if (auto* pVessel = dynamic_cast<CNavalObject*>(&owner)) {
        // All its components: the sub-object list holds only the aim parts.
        for (CNavalComponent* pComponent : pVessel->GetComponentList())
            if (auto* pSocket = dynamic_cast<CNavalSocket*>(pComponent))
                if (auto* pWeapon = dynamic_cast<CWeaponObject*>(pSocket->GetObject()))
                    out.push_back(pWeapon);
        // Stopping here means a vessel is read through its components only, even if it is an armed
        // object as well.
        return;
    }
    if (auto* pArmed = dynamic_cast<CArmedInteractiveObject*>(&owner))
        for (uint32_t i = 0; i < pArmed->GetWeaponCount(); ++i)
            if (auto* pWeapon = dynamic_cast<CWeaponObject*>(pArmed->GetWeapon(i)))
                out.push_back(pWeapon);
}

// The first matching test decides, so a weapon that answers to several lands in the earliest of
// those rows. AttackNone makes BuildWeaponTable leave the weapon out.
AttackType RowOfWeapon(const CWeaponObject& weapon)
{
    if (weapon.isLightGun())
        return AttackLightGun;
    if (weapon.isFlakGun())
        return AttackFlakGun;
    if (weapon.isHeavyGun())
        return AttackHeavyGun;
    if (weapon.isRocketLauncher())
        return AttackRocket;
    if (weapon.isTorpedoLauncher())
        return AttackTorpedo;
    if (weapon.isDepthChargeLauncher())
        return AttackBomb;
    return AttackNone;
}

} // namespace

CAttackControl::CAttackControl(CAbstractInteractiveObject* pOwner) : m_pOwner(pOwner) {}

CAttackControl::~CAttackControl()
{
    // The slots capture this control, so they are cut before it goes; a weapon that outlives it
    // would otherwise call OnShot on a destroyed object.
    for (sigc::connection& c : m_rangingConnections)
        c.disconnect();
}

// The table owns the returned state, and the pointer holds until the rows are rebuilt or the
// control is destroyed. Later additions do not move it, because the rows store pointers to the
// states.
CWeaponState* CAttackControl::AddWeapon(CWeaponObject* pWeapon, AttackType eType)
{
    if (!pWeapon || eType <= AttackNone || eType >= AttackAll)
        return nullptr;
    auto pState = std::make_unique<CWeaponState>(pWeapon, eType);
    pState->SetOwner(m_pOwner);
    pState->SetAimSolver(this);
    // The ammunition carried at this moment becomes the 100 percent that GetAmmoPercent measures
    // against. Depth charge launchers skip both calls and keep the distance and the maximum they
    // already have.
    if (eType != AttackBomb) {
        pWeapon->ResetEffectiveDistance();
        pState->SetMaxAmmoCount(pState->GetAmmo());
    }
    m_rangingConnections.push_back(pWeapon->signalRanging.connect([this, eType] { OnShot(eType); }));
    pWeapon->EnableRangingSignal();
    m_dWeaponList[eType].push_back(std::move(pState));
    // Set even for a weapon added by hand, so adding one before the first Update keeps the
    // automatic build from running.
    m_bWeaponTableUpdated = true;
    return m_dWeaponList[eType].back().get();
}

void CAttackControl::BuildWeaponTable()
{
    // Old connections are cut before AddWeapon makes new ones; otherwise a rebuild would leave a
    // weapon connected twice and count each shot twice. Weapons added by hand are dropped here
    // too, unless the owner's sockets also list them.
    for (sigc::connection& c : m_rangingConnections)
        c.disconnect();
    m_rangingConnections.clear();
    for (auto& row : m_dWeaponList)
        row.clear();
    if (!m_pOwner)
        return;
    m_gatheredWeapons.clear();
    CollectOwnerWeapons(*m_pOwner, m_gatheredWeapons);
    // One pass per type keeps the socket order inside each row. That order matters where the first
    // usable entry is taken, as in DepthChargeStep and ForceTorpedoLaunch.
    for (int32_t eType = AttackLightGun; eType <= AttackBomb; ++eType)
        for (CWeaponObject* pWeapon : m_gatheredWeapons)
            if (RowOfWeapon(*pWeapon) == eType)
                AddWeapon(pWeapon, static_cast<AttackType>(eType));
}

void CAttackControl::OnShot(int32_t eType)
{
    if (eType <= AttackHeavyGun) {
        m_fFiringActivityValue[eType] = 3.0f;
        return;
    }
    // After SetTorpedoShots(2) the first launch leaves 1 and the second leaves 0, which resets
    // every state of the torpedo row. Rockets start from kNoShotLimit, so their countdown does not
    // end in practice.
    if (--m_iNeedShotsCount[eType] <= 0)
        ResetWeaponStates(eType, false);
    m_fFiringActivityValue[eType] = eType == AttackRocket ? 5.0f : 3.0f;
}

void CAttackControl::Update(float fStep)
{
    if (!m_pOwner)
        return;
    if (!m_bWeaponTableUpdated)
        BuildWeaponTable();
    if (m_iNeedShotsCount[AttackBomb] > 0)
        DepthChargeStep();
    if (m_eCurrBattleBehavior != BehaviorNone)
        Engage();
    for (int32_t i = 0; i < kRows; ++i) {
        if (m_fFiringActivityValue[i] > 0.0f)
            m_fFiringActivityValue[i] -= fStep;
        for (auto& pState : m_dWeaponList[i])
            pState->Update(fStep);
    }
}

void CAttackControl::DepthChargeStep()
{
    // One launcher at most is ordered per step: the first with ammunition that is ready. The
    // request stays pending until OnShot counts the shot down, so a step without a ready launcher
    // is simply tried again on the next Update.
    for (auto& pState : m_dWeaponList[AttackBomb]) {
        if (pState->GetAmmo() == 0)
            continue;
        // A crew not ready would be called to its thrower here.
        if (pState->GetFireStatus() != Ready)
            continue;
        // The candidate has no target object, only the attack position of the last battle
        // parameters, so that position must be set before a charge is requested.
        pState->AddCandidate({nullptr, m_tBattleBehaviorParams.m_vAttackPosition, 0.0f});
        pState->TakeBestCandidate();
        return;
    }
}

void CAttackControl::SetBattleBehavior(int32_t eBehavior, const SBattleBehaviorParams* pParams)
{
    m_eCurrBattleBehavior = eBehavior;
    // A null pointer keeps the previous parameters, so the behavior can be switched without
    // repeating the order.
    if (pParams)
        m_tBattleBehaviorParams = *pParams;
    if (eBehavior == BehaviorNone)
        ResetWeaponStates(AttackAll, false);
}

void CAttackControl::ResetWeaponStates(int32_t eType, bool bStop)
{
    // Negative types go through AcceptAttackType only to be logged. Values above AttackAll are not
    // refused and count as the whole table.
    if (eType < AttackNone) {
        AcceptAttackType(eType, "resetting the weapons");
        return;
    }
    for (int32_t i = 0; i < kRows; ++i)
        if (eType >= AttackAll || eType == i)
            for (auto& pState : m_dWeaponList[i])
                pState->Reset(bStop);
}

void CAttackControl::SetRowEnabled(int32_t eType, bool bEnabled)
{
    if (!AcceptAttackType(eType, "enabling a row"))
        return;
    for (int32_t i = 0; i < kRows; ++i) {
        if (eType != AttackAll && eType != i)
            continue;
        m_bRowEnabled[i] = bEnabled;
        // Disabling resets the row with the stop flag set, unlike the resets after a last shot or
        // at the end of a battle. Enabling leaves the states as they are.
        if (!bEnabled)
            ResetWeaponStates(i, true);
    }
}

bool CAttackControl::IsOwnerSubmerged() const
{
    const auto* pSubmarine = dynamic_cast<const CSubmarine*>(m_pOwner);
    return pSubmarine && pSubmarine->IsSubmerged();
}

void CAttackControl::Alarm()
{
    if (!m_pOwner)
        return;
    if (!m_bWeaponTableUpdated)
        BuildWeaponTable();
    // A submerged owner leaves the alarm flag as it was, so the alarm has to be raised again after
    // surfacing.
    if (IsOwnerSubmerged())
        return;
    // The weapons' crews would be called to action here.
    if (auto* pVessel = dynamic_cast<CNavalObject*>(m_pOwner))
        pVessel->PrepareToAlarm(true);
    m_bAlarmed = true;
}

void CAttackControl::Peace()
{
    // The cast of a null owner gives null, so Peace needs no owner test of its own and still
    // clears the flag.
    if (auto* pVessel = dynamic_cast<CNavalObject*>(m_pOwner))
        pVessel->PrepareToAlarm(false);
    m_bAlarmed = false;
}

int32_t CAttackControl::GetAmmoCount(int32_t eType) const
{
    int32_t n = 0;
    // AttackAll is not summed: it is no row and gives 0, whereas GetWeaponCount does add up the
    // whole table for it.
    if (IsRow(eType))
        for (const auto& pState : m_dWeaponList[eType])
            n += pState->GetAmmo();
    return n;
}

int32_t CAttackControl::GetAmmoPercent(int32_t eType, uint32_t dwIndex) const
{
    const CWeaponState* pState = GetWeaponState(eType, dwIndex);
    if (!pState || !pState->GetWeapon() || pState->GetMaxAmmoCount() == 0)
        return 0;
    // The 64-bit product cannot overflow, and the division drops the fraction: 2 of 3 rounds give
    // 66. A maximum of 0 has already returned above.
    return static_cast<int32_t>(100LL * pState->GetAmmo() / pState->GetMaxAmmoCount());
}

uint32_t CAttackControl::GetWeaponCount(int32_t eType) const
{
    if (eType == AttackAll) {
        uint32_t n = 0;
        for (const auto& row : m_dWeaponList)
            n += static_cast<uint32_t>(row.size());
        return n;
    }
    return IsRow(eType) ? static_cast<uint32_t>(m_dWeaponList[eType].size()) : 0u;
}

CWeaponState* CAttackControl::GetWeaponState(int32_t eType, uint32_t dwIndex) const
{
    if (!IsRow(eType) || dwIndex >= m_dWeaponList[eType].size())
        return nullptr;
    return m_dWeaponList[eType][dwIndex].get();
}

int32_t CAttackControl::GetNeedShots(int32_t eType) const
{
    return IsRow(eType) ? m_iNeedShotsCount[eType] : 0;
}

float CAttackControl::GetAttackDistance(int32_t eType) const
{
    const int32_t nKind = m_pOwner ? m_pOwner->GetObjectType() : 0;
    switch (eType) {
    // Without a type the result is the mean over the rows that still have ammunition. A submarine
    // with light and heavy gun rounds left gets (600 + 1500) / 2 = 1050; with no ammunition at all
    // the result is 0.
    case AttackNone: {
        float fSum = 0.0f;
        int n = 0;
        for (int32_t i = AttackLightGun; i <= AttackBomb; ++i)
            if (GetAmmoCount(i) > 0) {
                fSum += GetAttackDistance(i);
                ++n;
            }
        return n ? fSum / float(n) : 0.0f;
    }
    case AttackHeavyGun: return nKind >= kKindCruiserLine && nKind <= 3 ? 2000.0f : 1500.0f;
    case AttackRocket: return 1600.0f;
    case AttackTorpedo: return nKind == kKindTorpedoBoat ? 800.0f : 1000.0f;
    default: return nKind == kKindTrawler ? 500.0f : nKind == kKindTorpedoBoat ? 400.0f : 600.0f;
    }
}

float CAttackControl::GetEffectiveDistance(const CWeaponState& state) const
{
    const CWeaponObject* pWeapon = state.GetWeapon();
    if (!pWeapon)
        return 0.0f;
    if (state.GetAttackType() == AttackTorpedo) {
        // A torpedo's reach comes from a fixed run, not from the weapon's own distance, and the
        // multiplier can only shorten it: 0.5 gives 1250, or 900 for a torpedo boat, while 1.2
        // still gives 2500.
        const float fFactor = std::min(pWeapon->GetFiringMultiplier(), 1.0f);
        return fFactor * (m_pOwner && m_pOwner->GetObjectType() == kKindTorpedoBoat ? 1800.0f : 2500.0f);
    }
    return pWeapon->getEffectiveDistance();
}

float CAttackControl::GetWeaponDistance(int32_t eType, bool bLargest) const
{
    // Without a type this takes the largest of the rows' shortest distances and ignores bLargest:
    // rows of 400 and 600, and of 1500 alone, give max(400, 1500) = 1500.
    if (eType == AttackNone) {
        float fBest = 0.0f;
        for (int32_t i = AttackLightGun; i <= AttackBomb; ++i)
            fBest = std::max(fBest, GetWeaponDistance(i, false));
        return fBest;
    }
    if (!IsRow(eType) || m_dWeaponList[eType].empty())
        return 0.0f;
    float fResult = bLargest ? 0.0f : 1e30f;
    for (const auto& pState : m_dWeaponList[eType]) {
        const float f = GetEffectiveDistance(*pState);
        fResult = bLargest ? std::max(fResult, f) : std::min(fResult, f);
    }
    return fResult;
}

void CAttackControl::SetWeaponEffectiveDistanceFactor(int32_t eType, float fFactor)
{
    if (!AcceptAttackType(eType, "an effective distance factor"))
        return;
    if (IsRow(eType))
        for (auto& pState : m_dWeaponList[eType])
            if (CWeaponObject* pWeapon = pState->GetWeapon())
                pWeapon->setEffectiveDistance(fFactor);
}

// Object type 0 stands for every type; the whole (AttackAll) for rows 1 to 6.
void CAttackControl::SetWeaponAccuracyFactor(int32_t eType, int32_t nObjectType, float fFactor)
{
    if (!AcceptAttackType(eType, "an accuracy factor"))
        return;
    const bool bAll = eType == AttackAll;
    // For a single type both bounds are the same row, so the loop runs once.
    for (int32_t eRow = bAll ? AttackLightGun : eType; eRow <= (bAll ? AttackBomb : eType); ++eRow) {
        if (!IsRow(eRow))
            continue;
        for (auto& pState : m_dWeaponList[eRow]) {
            CWeaponObject* pWeapon = pState->GetWeapon();
            if (!pWeapon)
                continue;
            if (nObjectType == 0)
                pWeapon->SetAccuracyFactor(fFactor);
            else
                pWeapon->SetAccuracyFactorAt(nObjectType, fFactor);
        }
    }
}

void CAttackControl::ForceTorpedoLaunch()
{
    // Fires one torpedo from the first launcher that has any, without looking at target, aim, fire
    // status or the shots still wanted.
    for (auto& pState : m_dWeaponList[AttackTorpedo]) {
        if (pState->GetAmmo() != 0) {
            pState->GetWeapon()->MakeShot(-1);
            return;
        }
    }
}

void CAttackControl::AddExcludedTarget(CAbstractInteractiveObject* pObject)
{
    if (pObject)
        m_dExcludedTargets.emplace_back(pObject);
}

bool CAttackControl::IsExcludedTarget(const CAbstractInteractiveObject* pObject) const
{
    // The null test comes first so that a null object cannot match an entry whose pointer is
    // empty. Duplicate entries do no harm, as one match is enough.
    return pObject && std::any_of(m_dExcludedTargets.begin(), m_dExcludedTargets.end(),
                                  [pObject](const ObjectPtr& p) { return p.Get() == pObject; });
}

bool CAttackControl::IsFiringActive(int32_t eType) const
{
    return IsRow(eType) && m_fFiringActivityValue[eType] > 0.001f;
}

} // namespace NAI
