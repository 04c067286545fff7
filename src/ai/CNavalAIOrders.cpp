// The fighting orders of a vessel's AI: attack a target, take one more
// target into the table of attacked enemies, and the bombing run.
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "naval/CNavalObject.h"
#include "naval/CSubmarine.h"
#include "world/WorldObjectRegistry.h"

namespace NAI {

namespace navalaiorders {

constexpr int32_t kObjectTypeAirPlane = 11;
constexpr float kTorpedoWait = 40.0f;

bool IsSubmergedSubmarine(const CAbstractInteractiveObject* pTarget)
{
    const auto* pSubmarine = dynamic_cast<const CSubmarine*>(pTarget);
    return pSubmarine && pSubmarine->IsSubmerged();
}

// Puts a slot back into the empty state that AddAttackedEnemy searches for. The link must be cut
// as well, or the release of the old object could later wipe a slot that already holds another
// target.
void ResetEntry(EnemyEntry& entry)
{
    entry.connRelease.disconnect();
    entry.pObject.Reset();
    entry.m_dwEnemyObjectID = 0;
    entry.m_fPrioritet = 0.0f;
    entry.m_ePriorWeaponToAttack = AttackNone;
}

} // namespace navalaiorders

bool CNavalAI::AddAttackedEnemy(NavalAIBehaviorParams& table, CAbstractInteractiveObject* pObject, int32_t eAttackType,
                                bool bSetPriority)
{
    if (!pObject || !AcceptType(eAttackType, "entering an enemy"))
        return false;
    const auto eType = static_cast<AttackType>(eAttackType);
    auto& entries = table.m_dAttackedEnemyes;
    // An object stands in the table once at most: ordering it again changes its weapon in place.
    // With priority set it rises to 1, and the other entries are not scaled down in this case.
    for (EnemyEntry& entry : entries) {
        if (entry.Get() != pObject)
            continue;
        entry.m_ePriorWeaponToAttack = eType;
        if (bSetPriority)
            entry.m_fPrioritet = 1.0f;
        return true;
    }
    // Only living enemies count towards the shares; a dead one may still occupy its slot.
    uint32_t n = 0;
    for (const EnemyEntry& entry : entries)
        if (const CAbstractInteractiveObject* p = entry.Get(); p && !p->IsDead())
            ++n;
    for (EnemyEntry& entry : entries) {
        if (entry.Get())
            continue;
        // With two living enemies the share is 2/3: priorities of 1 and 0.5 become 0.67 and 0.33
        // and the newcomer gets 1. Without priority the old values stay and the newcomer enters at
        // 0.5 / 3, about 0.17.
        const float fShare = float(n) / float(n + 1);
        if (bSetPriority) {
            // The newest order comes first; the older ones keep their order.
            for (EnemyEntry& other : entries)
                if (const CAbstractInteractiveObject* p = other.Get(); p && !p->IsDead())
                    other.m_fPrioritet *= fShare;
        }
        entry.connRelease.disconnect();
        entry.pObject.Reset(pObject);
        entry.m_dwEnemyObjectID = GetWorldObjectId(pObject);
        entry.m_ePriorWeaponToAttack = eType;
        entry.m_fPrioritet = bSetPriority ? 1.0f : 0.5f / float(n + 1);
        // The handler keeps a reference to this very slot, so the slot must not move in memory
        // while the link stands.
        entry.connRelease = pObject->signalRelease.connect([&entry] { navalaiorders::ResetEntry(entry); });
        return true;
    }
    // A full table refuses the newcomer; nothing is pushed out to make room.
    return false;
}

// The salvo is only ever raised, and the waiting time starts afresh only when it is. A target that
// deserves no torpedoes therefore leaves an earlier order as it was.
void CNavalAI::RaiseTorpedoSalvo(CAbstractInteractiveObject* pTarget)
{
    if (!m_pAttackControl)
        return;
    const int32_t nSalvo = GetTorpedoSalvoSize(pTarget);
    if (nSalvo > m_pAttackControl->GetTorpedoShots()) {
        m_pAttackControl->SetTorpedoShots(nSalvo);
        m_tNavalAIBehaviorParams.m_fTorpedoLaunchWaitingTime = navalaiorders::kTorpedoWait;
    }
}

// Replaces whatever the ship was fighting: the table is emptied and the new target becomes its
// only entry. AddAttackTarget is the counterpart that keeps the existing entries.
void CNavalAI::Attack(CAbstractInteractiveObject* pTarget, int32_t eAttackType)
{
    if (IsOrderDeferred() || !AcceptType(eAttackType, "attack"))
        return;
    if (m_eAIStatus == StatusChild && (IsPlayerVessel() || eAttackType == AttackTorpedo))
        GoOutGroup();
    if (m_eAIStatus == StatusLeader) {
        if (IsPlayerVessel()) {
            // The loop runs over a copy because a child that takes the order may leave the group
            // in its own Attack, which can change m_dChilds in the middle of the loop.
            const std::vector<CNavalAI*> children = m_dChilds;
            for (CNavalAI* pChild : children)
                pChild->Attack(pTarget, eAttackType);
        }
        GoOutGroup();
    }
    // Repeating the order for the target and weapon already at the top changes nothing more, so
    // the attack under way is not started over. The group has been left by then all the same.
    if (m_eAIBattleBehavior == BattleAttackEnemy) {
        const int32_t nTop = GetTopAttackedEntry();
        if (nTop >= 0) {
            const EnemyEntry& top = m_tNavalAIBehaviorParams.m_dAttackedEnemyes[uint32_t(nTop)];
            if (pTarget && top.Get() == pTarget && top.m_ePriorWeaponToAttack == eAttackType)
                return;
        }
    }
    // An unarmed ship's only weapon is its hull: it steers at the target.
    if (pTarget && IsUnarmed())
        if (CNavalBaseControl* pControl = GetActiveControl())
            pControl->AddExcludedObstacle(pTarget);
    // Only an idle or sleeping ship is switched to attacking; any other battle behaviour stays.
    if (m_eAIBattleBehavior == BattleNone || m_eAIBattleBehavior == BattleSleep)
        m_eAIBattleBehavior = BattleAttackEnemy;
    m_tNavalAIBehaviorParams.m_bStart = true;
    ClearAttackedEnemies();
    AddAttackedEnemy(m_tNavalAIBehaviorParams, pTarget, eAttackType, true);
    if (eAttackType == AttackTorpedo)
        RaiseTorpedoSalvo(pTarget);
    if (TakeOrderFromLeader())
        ApplyBehavior(BehaviorGroupAttack);
}

bool CNavalAI::CanAttack(CAbstractInteractiveObject* pTarget, int32_t eAttackType) const
{
    if (!pTarget || !m_pAttackControl || !AcceptType(eAttackType, "attack test"))
        return false;
    if (IsExcludedTarget(pTarget) || !CAttackControl::CanAttackObjectType(pTarget, eAttackType))
        return false;
    // The weapon table is built on the first question, since the ammunition count below is read
    // from the attack control.
    if (!m_pAttackControl->IsWeaponTableBuilt())
        m_pAttackControl->BuildWeaponTable();
    // AttackNone and AttackAll name no single weapon, so they pass here as if one round were left.
    const int32_t nAmmo =
        eAttackType == AttackNone || eAttackType == AttackAll ? 1 : m_pAttackControl->GetAmmoCount(eAttackType);
    if (nAmmo <= 0)
        return false;
    // A base may be attacked without being in sight; any other target must be visible to the
    // filter.
    return (m_pFilter && m_pFilter->IsVisible(pTarget)) || pTarget->GetTypeId() == WorldTypeIds::kBase;
}

bool CNavalAI::AddAttackTarget(CAbstractInteractiveObject* pTarget, int32_t eAttackType, bool bStartNow)
{
    if (!AcceptType(eAttackType, "attack order") || !CanAttack(pTarget, eAttackType))
        return false;
    // For AttackAll the matching row is enabled before the type is ordered; AttackNone leaves the
    // attack control as it is.
    const auto orderType = [this](int32_t eType) {
        if (eType == AttackNone || !m_pAttackControl)
            return;
        if (eType == AttackAll)
            m_pAttackControl->SetRowEnabled(AttackAll, true);
        m_pAttackControl->SetOrderedType(eType);
    };
    orderType(eAttackType);
    // Aircraft join the table; the ship never turns after one at once.
    const bool bStart =
        (bStartNow || CountAliveObjects() == 0) && pTarget->GetObjectType() != navalaiorders::kObjectTypeAirPlane;
    // bStart doubles as the priority flag: a target to be fought now goes to the top with priority
    // 1, while one that merely joins the table enters below and the ship's behaviour does not
    // change.
    if (!AddAttackedEnemy(m_tNavalAIBehaviorParams, pTarget, eAttackType, bStart))
        return false;
    if (m_eAIBattleBehavior == BattleNone || m_eAIBattleBehavior == BattleSleep)
        m_eAIBattleBehavior = BattleAttackEnemy;
    if (bStart) {
        // Without a weapon in the order, the type is chosen by score and then ordered, so the
        // attack control and the salvo test work with the same type.
        const int32_t eType = eAttackType == AttackNone ? ChooseAttackType(pTarget) : eAttackType;
        orderType(eType);
        // No salvo is raised against a submerged submarine.
        if ((eType == AttackTorpedo || eType == AttackAll) && !navalaiorders::IsSubmergedSubmarine(pTarget))
            RaiseTorpedoSalvo(pTarget);
        SetBehavior(BehaviorGroupAttack);
    }
    return true;
}

void CNavalAI::Bomb(float x0, float z0, float x1, float z1, int32_t eAttackType)
{
    // Type and both points are checked before any parameter is written, so a refused order leaves
    // the present one intact.
    if (!AcceptType(eAttackType, "bombing run") || !AcceptPoint(x0, z0, "bombing run") ||
        !AcceptPoint(x1, z1, "bombing run"))
        return;
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    p.m_bStart = true;
    p.m_eTargetAttackType = static_cast<AttackType>(eAttackType);
    // The run is laid between two points, so the first target is cleared.
    SetParamTarget(0, nullptr);
    p.m_vPosition = {x0, z0};
    p.m_vFinalPosition = {x1, z1};
    // Keeps the ammunition at the start of the run; a dead AI or one without an attack control
    // records 0.
    m_tAIBattleBehaviorParams.m_iCurrentAmmoCount =
        m_pAttackControl && !m_bAIDead ? m_pAttackControl->GetAmmoCount(eAttackType) : 0;
    if (TakeOrderFromLeader())
        ApplyBehavior(BehaviorDepthChargeRun);
}

} // namespace NAI
