// How a vessel's AI fights: its attack tables from its weapons, the list
// of the enemies it engages (rebuilt every 3 s), the spread of those over
// the ship and its group, the targets an order named, and the free attack.
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/ObjectKinds.h"
#include "core/Matrix.h"
#include "naval/CNavalObject.h"
#include "naval/NavalKinds.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace NAI {

namespace navalaibattle {

// Also passed to the filter as the limit of a query; the loops index these arrays by the count it
// returns, so array size and limit must stay the same number.
constexpr uint32_t kSeen = 50;
constexpr float kRebuild = 3.0f;
constexpr float kHandOverDistance = 10000.0f;
using namespace objectkind;

// The default weapon preferences: object type, then LightGun, FlakGun,
// HeavyGun, Rocket and Torpedo (0: none given).
struct Preference {
    // Picks the row of m_fAttackTypeValueTable the values go to. Attack type t is found at
    // values[t - 1], because AttackNone has no column here.
    int32_t nKind;
    std::array<float, 5> values;
};
constexpr Preference kPreferences[] = {
    {kLineShip, {0, 0, 3, 2, 2}},         {kLineCruiser, {0, 0, 2, 4, 2}}, {kCruiser, {0, 0, 3, 2, 4}},
    {kDestroyer, {0, 2, 4, 0, 3}},        {kAuxiliaryCruiser, {0, 2, 4, 0, 3}},
    {kArmedTransport, {0, 0, 2, 2, 3}},   {kTransport, {0, 0, 2, 2, 3}},   {kTrawler, {0, 2, 4, 0, 3}},
    {kTorpedoBoat, {4, 3, 0, 0, 0}},      {kSkerrow, {2, 3, 0, 0, 0}},     {kAirPlane, {3, 3, 0, 0, 0}},
};

} // namespace navalaibattle

// Fills the tables in two passes: neutral values and weapon distances for each attack type first,
// then the exceptions by own and enemy kind. The exceptions must come last, or the loop would
// overwrite them. Cells of the value table holding 10 or more pass through both passes unchanged.
void CNavalAI::InitAttackTables(float fStep)
{
    (void)fStep;
    bool bReady = false;
    for (int32_t t = AttackNone; t <= AttackBomb; ++t) {
        for (AttackRow& row : m_fAttackTypeValueTable)
            if (row[t] < 10.0f)
                row[t] = 1.0f;
        // A quarter turn in radians: by default the target is kept abeam.
        m_fOptimumAttackAngleTable[t] = 1.5707964f;
        m_fOptimumAttackDistanceTable[t] = kDefaultAttackDistance;
        m_fMaximumAttackDistanceTable[t] = kDefaultMaxDistance;
        m_fMaximumFireDistanceTable[t] = kDefaultMaxDistance;
        // The defaults above stay in force only while the ship has no attack control.
        if (m_pAttackControl) {
            m_fOptimumAttackDistanceTable[t] = m_pAttackControl->GetAttackDistance(t);
            m_fMaximumAttackDistanceTable[t] = m_pAttackControl->GetWeaponDistance(t, false);
            m_fMaximumFireDistanceTable[t] = m_pAttackControl->GetWeaponDistance(t, true);
        }
        // One attack type reaching beyond 300 is enough. Until then UpdateFreeAttack turns back
        // for an armed ship, so it picks no enemy on empty distances.
        bReady = bReady || m_fMaximumAttackDistanceTable[t] > 300.0f;
    }
    m_bAttackTablesReady = bReady;
    // A cutter points its bow at the target for rockets and torpedoes, so the quarter turn set in
    // the loop is replaced by 0.
    if (m_pNavalObject && m_pNavalObject->GetNavalType() == NAVAL_TYPE_CUTTER) {
        m_fOptimumAttackAngleTable[AttackRocket] = 0.0f;
        m_fOptimumAttackAngleTable[AttackTorpedo] = 0.0f;
    }
    m_fOptimumAttackDistanceTable[AttackBomb] = 0.0f;
    for (const navalaibattle::Preference& pref : navalaibattle::kPreferences)
        for (int32_t t = AttackLightGun; t <= AttackTorpedo; ++t) {
            float& f = m_fAttackTypeValueTable[pref.nKind][t];
            // A preference of 0 leaves the neutral 1 from the first pass. Against a destroyer the
            // light gun thus keeps 1, while the heavy gun gets 4.
            if (pref.values[t - 1] > 0.0f && f < 10.0f)
                f = pref.values[t - 1];
        }
    using namespace navalaibattle;
    const int32_t nOwn = m_pNavalObject ? m_pNavalObject->GetObjectType() : 0;
    // Destroyers and cruisers close in to 0.4 of the distance against torpedo boats with light
    // guns and flak; other ships, or an AI without a vessel, use 0.7.
    const float fBoat = nOwn == kDestroyer || nOwn == kCruiser ? 0.4f : 0.7f;
    m_fAttackTypeDistanceFactorTable[kCruiser][AttackRocket] = 1.5f;
    m_fAttackTypeDistanceFactorTable[kTorpedoBoat][AttackLightGun] = fBoat;
    m_fAttackTypeDistanceFactorTable[kTorpedoBoat][AttackFlakGun] = fBoat;
}

// Ordered targets come first and are served on each step; the ship's own list is used only when
// none of them is alive. The timer runs on during an order, so once the ordered targets are gone a
// list more than 3 s old is rebuilt without further delay.
void CNavalAI::BattleStep(float fStep)
{
    m_fEnemyFilterTimer += fStep;
    if (CountAliveObjects() > 0) {
        AssignOrderedTargets(fStep);
        return;
    }
    if (m_fEnemyFilterTimer < navalaibattle::kRebuild)
        return;
    // The order matters: AssignTargets deals out the list that BuildEnemyList has just filled and
    // sorted.
    BuildEnemyList();
    AssignTargets();
    m_fEnemyFilterTimer = 0.0f;
}

// The enemies a ship engages, the most pressing first.
void CNavalAI::BuildEnemyList()
{
    using namespace navalaibattle;
    // Without a filter or a vessel the old list is left as it was, since ReleaseEnemyList comes
    // further down.
    if (!m_pFilter || !m_pNavalObject)
        return;
    AIBattleBehaviorParams& b = m_tAIBattleBehaviorParams;
    // Falls back to attacking enemies in general when the named target is no longer live or
    // visible. In a different battle behaviour the pointer is left alone, and a prior target then
    // only earns a bonus.
    const auto dropIfGone = [this](ObjectPtr& ptr, AIBattleBehavior e) {
        if (m_eAIBattleBehavior != e)
            return;
        CAbstractInteractiveObject* p = LiveObject(ptr.Get());
        if (!p || !m_pFilter->IsVisible(p)) {
            ptr.Reset();
            m_eAIBattleBehavior = BattleAttackEnemy;
        }
    };
    dropIfGone(b.m_pPriorTarget, BattleAttackTarget);
    // A defended ship need only be live; losing sight of it does not end the defence.
    if (m_eAIBattleBehavior == BattleDefendNaval && !LiveObject(b.m_pDefendedTarget.Get())) {
        ClearDefendedTarget();
        m_eAIBattleBehavior = BattleAttackEnemy;
    }
    ReleaseEnemyList();
    const float3 P = m_pNavalObject->GetPosition();
    const int32_t nOwn = m_pNavalObject->GetObjectType();
    const CAbstractInteractiveObject* pPrior = LiveObject(b.m_pPriorTarget.Get());
    const CAbstractInteractiveObject* pDefended = LiveObject(b.m_pDefendedTarget.Get());
    const CAbstract3DObject* pDefendedAttacker = pDefended ? LiveObject(pDefended->GetLastAttacker()) : nullptr;
    // For a leader, whoever last hit one of its children counts as its own attacker too, so the
    // whole group answers.
    const auto isOwnAttacker = [this](const CAbstractInteractiveObject* e) {
        if (LiveObject(m_pNavalObject->GetLastAttacker()) == e)
            return true;
        if (m_eAIStatus == StatusLeader)
            for (const CNavalAI* pChild : m_dChilds)
                if (pChild->m_pNavalObject && LiveObject(pChild->m_pNavalObject->GetLastAttacker()) == e)
                    return true;
        return false;
    };
    std::array<CAbstractInteractiveObject*, kSeen> seen{};
    uint32_t n = m_pFilter->GetVisibleObjects(WorldTypeIds::kNaval, RELATION_ENEMY, seen.data(), kSeen);
    for (uint32_t i = 0; i < n; ++i) {
        CAbstractInteractiveObject* e = seen[i];
        const float d = Length(e->GetPosition() - P);
        const int32_t nKind = e->GetObjectType();
        // The null test comes first because there may be no defended ship, or nobody may have
        // attacked it.
        const bool bPrior = e == pPrior, bDefence = pDefendedAttacker && e == pDefendedAttacker;
        const bool bAttacker = isOwnAttacker(e);
        float f = 0.0f;
        // The battle behaviour sets both who is listed and the scale of the priority. A continue
        // in here skips the enemy altogether, so behaviours without a case list no ships at all.
        switch (m_eAIBattleBehavior) {
        case BattleAttackTarget:
            if (!bPrior)
                continue;
            f = 150000.0f;
            break;
        case BattleDefendNaval:
            // Under the defend order every visible enemy ship is listed with 0, which leaves the
            // choice to the distance and weapon terms in AssignTargets.
            if (m_eNavalAIBehavior == BehaviorDefend)
                f = 0.0f;
            else if (bDefence)
                f = 90000.0f;
            else
                continue;
            break;
        case BattleReturnAttack:
            if (!bAttacker)
                continue;
            f = 80000.0f;
            break;
        case BattleAttackEnemy:
            // Nearness sets the base, the rest are bonuses in the same unit. A cruiser that sees
            // another cruiser at 3000 gets 50000 - 3000 + 1000 = 48000; were it the prior target
            // too, 58000.
            f = 50000.0f - d;
            if (nOwn == kTorpedoBoat && nKind != kTorpedoBoat && nKind != kAirPlane)
                f -= 800.0f;
            if (nOwn == kCruiser && (nKind == kCruiser || (nKind == kDestroyer && d < 1000.0f)))
                f += 1000.0f;
            f += bPrior ? 10000.0f : 0.0f;
            // With the defend order the 90000 replaces the sum so far, including the prior bonus.
            // The attacker bonus is added afterwards, so a ship that hit both the defended vessel
            // and this one reaches 93000.
            if (bDefence)
                f = m_eNavalAIBehavior == BehaviorDefend ? 90000.0f : f + 4000.0f;
            f += bAttacker ? 3000.0f : 0.0f;
            break;
        default: continue;
        }
        AttackType eType = ChooseEnemyAttackType(e, true);
        const bool bRecognized = m_pFilter->IsRecognizedObject(e);
        // Light guns and flak are not planned against a contact that is not recognized; it is
        // given to the heavy guns.
        if (!bRecognized && (eType == AttackLightGun || eType == AttackFlakGun))
            eType = AttackHeavyGun;
        // A contact the ship has not recognized itself is listed only while its radio works.
        if (!bRecognized && !m_pNavalObject->IsRadioEnabled())
            continue;
        // ListEnemy has to append its entry, because the next line writes to the last one.
        ListEnemy(e, f, eType);
        m_dAttackedEnemyes.back().bRecognized = bRecognized;
    }
    // Aircraft, for the flak the ship and its group carry.
    uint32_t nFlak = 0, nLight = 0;
    // Index 0 is the ship itself and the children follow; a ship that leads nobody counts only its
    // own guns.
    const uint32_t nGroup = m_eAIStatus == StatusLeader ? 1u + uint32_t(m_dChilds.size()) : 1u;
    for (uint32_t k = 0; k < nGroup; ++k) {
        nFlak += GetWeaponCount(k, AttackFlakGun);
        nLight += GetWeaponCount(k, AttackLightGun);
    }
    // A torpedo boat without flak in its group uses light guns against aircraft, and AssignTargets
    // makes the same exception.
    if (nFlak == 0 && nOwn == kTorpedoBoat)
        nFlak = nLight;
    if (nFlak > 0 && m_bAirAttackingMode) {
        n = m_pFilter->GetVisibleObjects(WorldTypeIds::kAirPlane, RELATION_ENEMY, seen.data(), kSeen);
        for (uint32_t i = 0; i < n; ++i) {
            CAbstractInteractiveObject* e = seen[i];
            const float3 E = e->GetPosition();
            // The height term is the sine of the elevation times 500: level with the ship gives
            // 50000, 30 degrees up 50250, straight overhead about 50500. Distance plays no part
            // until AssignTargets. The 0.001 avoids a division by zero.
            const float f = 50000.0f + 500.0f * (E.y - P.y) / (Length(E - P) + 0.001f);
            ListEnemy(e, f, ChooseEnemyAttackType(e, true));
            // Aircraft are marked as recognized outright, so the tests for unknown contacts in
            // AssignTargets do not drop them.
            m_dAttackedEnemyes.back().bRecognized = true;
        }
    }
    // AssignTargets replaces its best only on a higher score, so on a tie the entry sorted further
    // forward wins.
    std::sort(m_dAttackedEnemyes.begin(), m_dAttackedEnemyes.end(),
              [](const EnemyEntry& a, const EnemyEntry& b) { return a.m_fPrioritet > b.m_fPrioritet; });
}

// Passes the records gathered in m_handOver to the attack control of the given ship, which may be
// a child. The caller fills the targets first; the type here is AttackNone because each record
// carries its own.
void CNavalAI::HandOverRecords(uint32_t dwShip)
{
    CNavalAI* pShip = ShipAt(dwShip);
    if (!pShip || !pShip->m_pAttackControl)
        return;
    m_handOver.m_eAttackType = AttackNone;
    m_handOver.m_fAttackDistance = navalaibattle::kHandOverDistance;
    pShip->m_pAttackControl->SetBattleBehavior(CAttackControl::BehaviorAttack, &m_handOver);
}

// Appends to the shared m_handOver, so the caller must clear its targets before starting on the
// next ship.
void CNavalAI::AddRecord(CAbstractInteractiveObject* pTarget, AttackType eType, int32_t nMode, float fPriority,
                         bool bRecognized)
{
    STargetInfo& info = m_handOver.targets.emplace_back();
    info.pTarget.Reset(pTarget);
    info.m_dwAttackTargetID = 0;
    info.m_eAttackType = eType;
    info.m_eAttackPriority = nMode;
    info.fScore = fPriority;
    info.bVisible = bRecognized;
}

// Every ship of the group takes its share of the list; a ship alone never
// takes one enemy twice.
void CNavalAI::AssignTargets()
{
    using namespace navalaibattle;
    if (!m_pNavalObject)
        return;
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    // Adds 3 per call, matching the 3 s between rebuilds, and stops at 80 or above. Starting from
    // 0 it takes 27 calls to reach 81, which TorpedoDecision accepts as more than 80.
    if (!m_pNavalObject->IsDead() && !IsUnarmed() && p.m_fTorpedoLaunchWaitingTime < 80.0f)
        p.m_fTorpedoLaunchWaitingTime += 3.0f;
    // A leader under a player's control assigns targets to itself alone.
    const uint32_t nShips = m_eAIStatus == StatusLeader && !IsPlayerVessel() ? 1u + uint32_t(m_dChilds.size()) : 1u;
    // One penalty per list entry, kept across the ships of the group, so what an earlier ship took
    // weighs on the choice of the later ones.
    m_penalties.assign(m_dAttackedEnemyes.size(), 0.0f);
    for (uint32_t s = 0; s < nShips; ++s) {
        CNavalAI* pShip = ShipAt(s);
        if (!pShip || !pShip->m_pNavalObject)
            continue;
        const float3 Q = pShip->m_pNavalObject->GetPosition();
        // Seven enemies among three ships give two each; two enemies among three ships still give
        // one each. The capacity of the ship then caps the share, and a negative capacity is
        // raised to 0 before the cast, which would otherwise turn it into a huge number.
        uint32_t k = std::max<uint32_t>(1u, uint32_t(m_dAttackedEnemyes.size()) / nShips);
        k = std::min<uint32_t>(k, uint32_t(std::max(0, GetTargetCapacity(s))));
        std::array<uint32_t, kAttackTypes + 1> given{};
        const uint32_t nFlak = GetWeaponCount(s, AttackFlakGun);
        const bool bAir = nFlak > 0 || (pShip->m_pNavalObject->GetObjectType() == kTorpedoBoat &&
                                        GetWeaponCount(s, AttackLightGun) > 0);
        m_handOver.targets.clear();
        for (uint32_t c = 0; c < k; ++c) {
            int32_t nBest = -1;
            float fBest = 0.0f;
            for (size_t i = 0; i < m_dAttackedEnemyes.size(); ++i) {
                const EnemyEntry& entry = m_dAttackedEnemyes[i];
                const CAbstractInteractiveObject* e = entry.Get();
                if (!e || e->IsDead())
                    continue;
                const int32_t nKind = e->GetObjectType();
                if (nKind == kAirPlane && !bAir)
                    continue;
                const float3 E = e->GetPosition();
                // A submarine is passed over when it lies too far above or below the ship: with
                // bounds 10 high, more than 4 of height difference rules it out.
                if (nKind == kSubmarine && std::fabs(E.y - Q.y) > 0.4f * (e->GetPhysicsBounds().m_vcMax.y - e->GetPhysicsBounds().m_vcMin.y))
                    continue;
                if (!entry.bRecognized && (m_pNavalObject->GetObjectType() == kTorpedoBoat || nKind == kTorpedoBoat))
                    continue;
                const float d = Length(E - Q);
                if (d > pShip->GetMaxFireDistance(AttackAll) || !IsLineOfFireClear(s, Q, E))
                    continue;
                const int32_t t = entry.m_ePriorWeaponToAttack;
                uint32_t nWeapons = GetWeaponCount(s, t);
                // Flak guns can stand in for light guns, so the larger of the two counts is used.
                if (t == AttackLightGun)
                    nWeapons = std::max(nWeapons, nFlak);
                // The bonus holds while the enemy is in reach of its planned weapon and the ship
                // has such weapons left. With two heavy guns, the first two heavy gun targets earn
                // it and the third does not.
                const float fBonus = d <= GetMaxAttackDistance(s, t) && nWeapons > given[t] ? 2500.0f : 0.0f;
                // Distance counts again, now from the ship that is choosing. An entry of 48000 at
                // 2000 with the bonus scores 2500 + 48000 + 48000 = 98500.
                const float fScore = m_penalties[i] + fBonus + (50000.0f - d) + entry.m_fPrioritet;
                if (fScore > fBest) {
                    fBest = fScore;
                    nBest = static_cast<int32_t>(i);
                }
            }
            // Nothing scored above 0, and further rounds would find nothing either.
            if (nBest < 0)
                break;
            const EnemyEntry& winner = m_dAttackedEnemyes[size_t(nBest)];
            // A lone ship's penalty outweighs the highest score of about 200000, so the entry
            // stays below 0 and cannot win again. In a group 1000 only nudges the next ship to
            // another enemy, which it may still ignore if this one is far better.
            m_penalties[size_t(nBest)] -= nShips == 1 ? 10000000.0f : 1000.0f;
            TorpedoDecision(winner);
            // The priority decides the mode. A prior target at 1000 has 59000 and gets 1; if it
            // also attacked the ship it has 62000 and gets 2.
            int32_t nMode = m_eAIBattleBehavior == BattleAttackEnemy ? 1 : 0;
            if (winner.m_fPrioritet > 60000.0f)
                nMode = 2;
            else if (winner.m_fPrioritet > 53000.0f)
                nMode = 1;
            AddRecord(winner.Get(), winner.m_ePriorWeaponToAttack, nMode, winner.m_fPrioritet, winner.bRecognized);
            ++given[winner.m_ePriorWeaponToAttack];
        }
        // Done even with no records, so that a ship left without targets is given an empty list.
        HandOverRecords(s);
    }
}

// A torpedo goes only abeam, within twice the optimum range, after a wait.
void CNavalAI::TorpedoDecision(const EnemyEntry& winner)
{
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    const CAbstractInteractiveObject* e = winner.Get();
    // Cutters are left out; they aim torpedoes over the bow, and the test below wants the target
    // abeam.
    if (!e || winner.m_ePriorWeaponToAttack != AttackTorpedo || !m_pAttackControl || !m_pNavalObject ||
        m_pNavalObject->GetNavalType() == NAVAL_TYPE_CUTTER || p.m_fTorpedoLaunchWaitingTime <= 80.0f)
        return;
    // Brings the enemy into the ship's own axes, where x runs sideways and z along the hull. An
    // enemy at x 800, z 500 is abeam; at x 500, z 800 it is not.
    const float3 q = TransformPoint(e->GetPosition(), InverseAdjugate(m_pNavalObject->GetWorldMatrix()));
    const float fRange = 2.0f * GetOptimumAttackDistance(AttackTorpedo) * GetOptimumAttackDistanceFactor(AttackTorpedo);
    if (Length(q) < fRange && std::fabs(q.x) > std::fabs(q.z)) {
        m_pAttackControl->SetTorpedoShots(GetTorpedoSalvoSize(e));
        // The wait starts again from 0, and AssignTargets counts it up.
        p.m_fTorpedoLaunchWaitingTime = 0.0f;
    }
}

// The targets an order named, in the behaviour's table.
void CNavalAI::AssignOrderedTargets(float fStep)
{
    using namespace navalaibattle;
    if (!m_pNavalObject || !m_pAttackControl)
        return;
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    const float3 P = m_pNavalObject->GetPosition();
    const int32_t nTop = GetTopAttackedEntry();
    const bool bOwnBoat = m_pNavalObject->GetObjectType() == kTorpedoBoat;
    const float I = m_pNavalObject->GetInitialHP();
    // A vessel with no initial hit points counts as undamaged, which avoids dividing by zero.
    const float fHealth = I > 0.0f ? m_pNavalObject->GetHP() / I : 1.0f;
    int32_t nSalvo = 0;
    m_handOver.targets.clear();
    for (uint32_t i = 0; i < NavalAIBehaviorParams::kTableSize; ++i) {
        EnemyEntry& entry = p.m_dAttackedEnemyes[i];
        CAbstractInteractiveObject* e = LiveObject(entry.Get());
        if (!e)
            continue;
        const bool bBase = e->GetTypeId() == WorldTypeIds::kBase;
        const bool bRecognized = m_pFilter && m_pFilter->IsRecognizedObject(e);
        // With communication a ship relies on what its side sees; cut off, it must have recognized
        // the target itself.
        const bool bSeen = m_pNavalObject->CanCommunicate() ? e->GetSideVisibility(m_pNavalObject->GetRelation()) == 2
                                                              : bRecognized;
        // A target out of sight is struck from the order for good, but a base stays in the table
        // whether seen or not.
        if (!bBase && !bSeen) {
            RemoveAttackedEnemy(e);
            continue;
        }
        // A blocked line of fire only skips the target for this step; the order keeps it.
        if (!m_pAttackControl->IsLineOfFireClear(P, e->GetPosition(), 0.0f))
            continue;
        AttackType eType = entry.m_ePriorWeaponToAttack;
        if (eType == AttackNone)
            eType = ChooseAttackType(e);
        if (eType == AttackAll && ChooseBestAttackType(e) == AttackRocket)
            eType = AttackRocket;
        if (!bRecognized && (bOwnBoat || e->GetObjectType() == kTorpedoBoat))
            continue;
        int32_t nMode = int32_t(i) == nTop ? 3 : 2;
        if (eType == AttackTorpedo || eType == AttackAll) {
            nSalvo = std::max(nSalvo, GetTorpedoSalvoSize(e));
            // A ship below 0.4 of its health accepts twice the torpedo distance: with a range of
            // 1000 the limit is 1300, or 2600 when damaged. Beyond it guns take over.
            const float f = fHealth < 0.4f ? 2.0f : 1.0f;
            if (Length(e->GetPosition() - P) > 1.3f * f * GetEngagementRange(eType, e->GetObjectType())) {
                if (m_pNavalObject->GetNavalType() != NAVAL_TYPE_CUTTER) {
                    eType = AttackHeavyGun;
                } else {
                    eType = AttackLightGun;
                    nMode = 0;
                }
            }
        }
        // Lifts the order's priority onto the scale of the automatic list: an entry of 1 becomes
        // 60000.
        AddRecord(e, eType, nMode, entry.m_fPrioritet * 10000.0f + 50000.0f, bRecognized);
    }
    // Here the wait runs down, whereas AssignTargets runs the same field up. A new salvo is set
    // only once the last has no shots left, and the next one waits 40 s.
    if (nSalvo > 0 && m_pAttackControl->GetTorpedoShots() == 0) {
        p.m_fTorpedoLaunchWaitingTime -= fStep;
        if (p.m_fTorpedoLaunchWaitingTime <= fStep) {
            m_pAttackControl->SetTorpedoShots(nSalvo);
            p.m_fTorpedoLaunchWaitingTime = 40.0f;
        }
    }
    if (!m_handOver.targets.empty())
        HandOverRecords(0);
}

// Behaviour 14: the best enemy in sight, by the preferred kind, nearness
// and how many friends already fight it.
void CNavalAI::UpdateFreeAttack(float fStep)
{
    using namespace navalaibattle;
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    // An unarmed ship goes on without the tables, since it only rams.
    if ((!IsUnarmed() && !m_bAttackTablesReady) || !m_pNavalObject || !m_pFilter)
        return;
    p.m_fTimer += fStep;
    if (p.m_fTimer < 3.0f && !p.m_bStart)
        return;
    p.m_fTimer = 0.0f;
    p.m_bStart = true;
    const bool bCutter = m_pNavalObject->GetNavalType() == NAVAL_TYPE_CUTTER;
    const bool bNoTorpedoes = bCutter && GetAmmoCount(AttackTorpedo) <= 0;
    // A cutter out of torpedoes gives up its preferred kind, unless that kind is cutters.
    if (bNoTorpedoes && p.m_ePriorAttackTargetsType != NAVAL_TYPE_CUTTER)
        p.m_ePriorAttackTargetsType = 0;
    std::array<CAbstractInteractiveObject*, kSeen> enemies{}, friends{};
    const uint32_t nEnemies = m_pFilter->GetVisibleObjects(WorldTypeIds::kNaval, RELATION_ENEMY, enemies.data(), kSeen);
    const uint32_t nFriends = m_pFilter->GetVisibleObjects(WorldTypeIds::kNaval, RELATION_FRIEND, friends.data(), kSeen);
    const float3 P = m_pNavalObject->GetPosition();
    CAbstractInteractiveObject* pBest = nullptr;
    // Below any score that can occur: 50 friends on a target and the cruiser penalty still leave
    // 100 - 500 - 500 = -900.
    float fBest = -1000.0f;
    for (uint32_t i = 0; i < nEnemies; ++i) {
        CAbstractInteractiveObject* e = enemies[i];
        const float3 v = e->GetPosition() - P;
        const float d2 = Dot(v, v);
        // Keeps 1000 / d2 at 10000 or less and free of a division by zero.
        if (d2 < 0.1f)
            continue;
        float f = 100.0f;
        for (uint32_t j = 0; j < nFriends; ++j)
            if (const CNavalAI* pFriend = AIOf(dynamic_cast<CNavalObject*>(friends[j]));
                pFriend && pFriend != this && pFriend->GetTopAttackedObject() == e)
                f -= 10.0f;
        const auto* pVessel = dynamic_cast<const CNavalObject*>(e);
        const int32_t eNaval = pVessel ? pVessel->GetNavalType() : -1;
        if (eNaval == p.m_ePriorAttackTargetsType)
            f += 500.0f;
        else if (bNoTorpedoes && (eNaval == NAVAL_TYPE_CRUISER || eNaval == NAVAL_TYPE_DESTROYER))
            f -= 500.0f;
        // Nearness falls off with the square: 10 points at a distance of 10, which offsets one
        // friend, but only 0.1 at 100. At range the kind and the friends decide.
        f += 1000.0f / d2;
        if (f > fBest) {
            fBest = f;
            pBest = e;
        }
    }
    // Must be read before SetParamTarget stores the new choice, or no target would ever look new.
    const bool bNew = pBest && pBest != p.m_pSecondaryTarget.Get();
    SetParamTarget(1, pBest);
    if (!pBest) {
        if (const Step search = m_stepSearchMovement; search != nullptr)
            (this->*search)(fStep);
        return;
    }
    const int32_t eType = IsUnarmed() ? AttackAll : ChooseAttackType(pBest);
    ClearAttackedEnemies();
    // The behaviour's table now holds this one enemy, and that is the table AssignOrderedTargets
    // works from.
    AddAttackedEnemy(p, pBest, eType, true);
    if (eType == AttackTorpedo && bNew && m_pAttackControl) {
        // Only a new target sets a salvo, and a larger one still pending is not cut down. The 40 s
        // keep AssignOrderedTargets from adding another right away.
        m_pAttackControl->SetTorpedoShots(std::max(m_pAttackControl->GetTorpedoShots(), GetTorpedoSalvoSize(pBest)));
        p.m_fTorpedoLaunchWaitingTime = 40.0f;
    }
    if (IsUnarmed())
        RamTarget(pBest);
    else if (eType != AttackNone)
        AttackManoeuvre(pBest, eType);
}

} // namespace NAI
