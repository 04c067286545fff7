// The choice of targets: ships and aircraft in a box around the base,
// ranked by the battle behaviour, become orders of the attack control.
#include "ambient/CBase.h"

#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "naval/CNavalObject.h"

#include <algorithm>
#include <cmath>

namespace {

// The flat priorities serve the behaviours that admit one kind of target. The bonuses serve
// BehaviorAttackEnemy, where they add up on top of a nearness score of at most 20, so a script
// target outranks a defended ship's attacker, and that one outranks the base's own.
constexpr float kScriptTargetPriority = 100000.0f;
constexpr float kDefendPriority = 40000.0f;
constexpr float kReturnPriority = 30000.0f;
constexpr float kScriptTargetBonus = 10000.0f;
constexpr float kDefendBonus = 4000.0f;
constexpr float kReturnBonus = 3000.0f;
// Thresholds that turn a priority into an order mode in ApplyCandidates. A script target scores
// 10000 plus its nearness, so it passes the first one only through that small extra part.
constexpr float kOrderedAbove = 10000.0f;
constexpr float kPressedAbove = 3000.0f;
constexpr float kAirPriorityScale = 500.0f;

// The side a base of this side fights; -1 for a neutral base.
int32_t EnemySideOf(int32_t nSide)
{
    if (nSide == RELATION_FRIEND)
        return RELATION_ENEMY;
    if (nSide == RELATION_ENEMY)
        return RELATION_FRIEND;
    return -1;
}

} // namespace

void CBase::SetLookDistance(float fDistance)
{
    SetLookDistanceFor(fDistance, 0);
}

// Object type 0 is what the plain SetLookDistance passes. Without a filter the type is ignored and
// the distance goes to the base class.
void CBase::SetLookDistanceFor(float fDistance, int32_t nObjectType)
{
    if (!m_pFilter) {
        CArmedInteractiveObject::SetLookDistance(fDistance);
        return;
    }
    NAI::SDetectParams params;
    // Near and far limits are the same distance, with probability 1 at the near end and 0 at the
    // far end, so no band of partial detection lies between them.
    params.m_fMinDetectDistance = fDistance;
    params.m_fMaxDetectDistance = fDistance;
    params.m_fMinDetectVelocity = 0.0f;
    params.m_fMaxDetectVelocity = 0.0f;
    params.m_fPDetectRminVmin = 1.0f;
    params.m_fPDetectRminVmax = 1.0f;
    params.m_fPDetectRmaxVmin = 0.0f;
    params.m_fPDetectRmaxVmax = 0.0f;
    m_pFilter->SetLookingParams(nObjectType, params);
}

void CBase::SetNightLookDistance(float fDistance, int32_t nIndex)
{
    if (!m_pFilter)
        return;
    if (nIndex == 0)
        m_pFilter->SetNightLookDistance(fDistance);
    else
        m_pFilter->SetNightLookDistance(nIndex, fDistance);
}

// Sets how one object type is detected, not how a weapon acts. The eight values fill SDetectParams
// by position, so the array must follow the declaration order of its fields.
void CBase::OnWeaponEvent(const std::array<float, 8>& p, int32_t nObjectType)
{
    if (!m_pFilter)
        return;
    NAI::SDetectParams params{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]};
    m_pFilter->SetLookingParams(nObjectType, params);
}

void CBase::SetAIWeaponAccuracyFactor(int32_t eAttackType, float fFactor, int32_t nObjectType)
{
    if (m_pAttackControl)
        m_pAttackControl->SetWeaponAccuracyFactor(eAttackType, nObjectType, fFactor);
}

// Undoes the end of ApplyCandidates: all rows are disabled, weapon states are reset and the
// behaviour is cleared. It leaves m_candidates and m_orders alone.
void CBase::StopAttack()
{
    if (!m_pAttackControl)
        return;
    for (int32_t eRow = 0; eRow < NAI::CAttackControl::kRows; ++eRow)
        m_pAttackControl->SetRowEnabled(eRow, false);
    m_pAttackControl->ResetWeaponStates(NAI::AttackAll, true);
    m_pAttackControl->SetBattleBehavior(NAI::CAttackControl::BehaviorNone, nullptr);
}

bool CBase::AllowsAirTargets() const
{
    return m_pAttackControl && m_pAttackControl->AllowsAirTargets();
}

NAI::AttackType CBase::AttackTypeFor(const CAbstractInteractiveObject& target, float fDistance) const
{
    // Aircraft are settled before the cast, since the tables below are indexed by naval type only.
    if (target.GetTypeId() == WorldTypeIds::kAirPlane)
        return NAI::AttackFlakGun;
    const auto* pShip = dynamic_cast<const CNavalObject*>(&target);
    if (!pShip)
        return NAI::AttackNone;
    // The unsigned cast turns a negative type into a huge number, so the single bound check
    // rejects both ends.
    const auto nKind = static_cast<uint32_t>(pShip->GetNavalType());
    if (nKind >= m_attackTypes.near.size())
        return NAI::AttackNone;
    const NAI::AttackType eNear = m_attackTypes.near[nKind];
    const float fReach = m_pAttackControl ? m_pAttackControl->GetAttackDistance(eNear) : 0.0f;
    // The far weapon takes over beyond twice the reach of the near one: with a reach of 500, a
    // ship at 900 gets the near type and one at 1100 the far type. Without an attack control the
    // reach is 0, so any positive distance selects the far type.
    return fDistance > 2.0f * fReach ? m_attackTypes.far[nKind] : eNear;
}

void CBase::ChooseTargets()
{
    GatherCandidates();
    ApplyCandidates();
}

// Connections are cut before their entries go, because destroying a plain sigc connection leaves
// its slot connected, and a ship no longer listed could then wipe a later choice.
void CBase::ClearCandidates()
{
    for (Candidate& candidate : m_candidates)
        candidate.released.disconnect();
    m_candidates.clear();
}

// Candidates and orders hold raw pointers, so the release of one target drops both lists whole
// instead of searching them for the entry.
void CBase::OnCandidateReleased()
{
    ClearCandidates();
    m_orders.clear();
    m_fRetargetTimer = kRetargetSeconds;
}

void CBase::GatherCandidates()
{
    // Clearing comes before the side check, so a base that has turned neutral ends with an empty
    // list, and ApplyCandidates then stops its attack.
    ClearCandidates();
    const float3 vcCentre = GetPosition();
    const float fMargin = GetBaseRadius() + (m_bCentreFixed ? kFixedSearchMargin : kSearchMargin);
    // The search volume is a cube with half-side fMargin, so its corners reach about 1.7 times as
    // far. ApplyCandidates later tests the true distance.
    const float3 vcMin = vcCentre - float3{fMargin, fMargin, fMargin};
    const float3 vcMax = vcCentre + float3{fMargin, fMargin, fMargin};
    const int32_t nSide = EnemySideOf(GetRelation());
    if (nSide < 0)
        return;
    GatherShips(vcMin, vcMax, nSide);
    if (AllowsAirTargets())
        GatherAircraft(vcMin, vcMax, nSide);
    // Highest priority first; the orders and the target list keep this sequence.
    std::sort(m_candidates.begin(), m_candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.fPriority > b.fPriority; });
    // The slot is bound to the base and not to the entry, so it does not depend on where the entry
    // sits in the vector.
    for (Candidate& candidate : m_candidates)
        candidate.released =
            candidate.pTarget->signalRelease.connect(sigc::mem_fun(*this, &CBase::OnCandidateReleased));
}

void CBase::GatherShips(const float3& vcMin, const float3& vcMax, int32_t nSide)
{
    // m_found is a shared buffer that GatherAircraft refills, so its contents are valid only
    // within one gathering method.
    m_found.clear();
    CollectObjectsInBox(WorldTypeIds::kNaval, vcMin, vcMax, m_found, kMaxCandidates);
    const float3 vcCentre = GetPosition();
    const float r = GetBoundingRadius();
    // Script target and attackers may be null. They are used only for pointer comparison, and a
    // null one matches no ship.
    CAbstract3DObject* pScriptTarget = m_scriptTarget.Get();
    auto* pDefended = dynamic_cast<CAbstractInteractiveObject*>(m_defendedNaval.Get());
    CAbstract3DObject* pDefendedAttacker = pDefended ? pDefended->GetLastAttacker() : nullptr;
    CAbstract3DObject* pOwnAttacker = GetLastAttacker();
    for (CAbstractInteractiveObject* pShip : m_found) {
        if (pShip->GetRelation() != nSide || !IsObjectVisible(pShip))
            continue;
        const float d = Length(pShip->GetPosition() - vcCentre);
        const bool bScript = pShip == pScriptTarget;
        const bool bDefend = pDefendedAttacker && pShip == pDefendedAttacker;
        const bool bReturn = pOwnAttacker && pShip == pOwnAttacker;
        float fPriority = 0.0f;
        // A continue inside this switch skips to the next ship, so the three single-target
        // behaviours list only the ship they are about. Behaviours without a case keep every
        // visible enemy at priority 0.
        switch (m_eBehavior) {
        case BehaviorAttackTarget:
            if (!bScript)
                continue;
            fPriority = kScriptTargetPriority;
            break;
        case BehaviorDefendNaval:
            if (!bDefend)
                continue;
            fPriority = kDefendPriority;
            break;
        case BehaviorReturnAttack:
            if (!bReturn)
                continue;
            fPriority = kReturnPriority;
            break;
        case BehaviorAttackEnemy:
            // Nearness falls from 20 at the centre towards 0. With r = 50 and d = 150 it is 20 *
            // 50 / 200 = 5; if that ship last attacked the base, the sum is 3005.
            fPriority = 20.0f * r / (r + d);
            fPriority += bScript ? kScriptTargetBonus : 0.0f;
            fPriority += bDefend ? kDefendBonus : 0.0f;
            fPriority += bReturn ? kReturnBonus : 0.0f;
            break;
        default:
            break;
        }
        Candidate candidate;
        candidate.pTarget = pShip;
        // With r and d both zero the score is 0 / 0. A NaN would break the ordering that std::sort
        // requires, so it becomes 0.
        candidate.fPriority = std::isfinite(fPriority) ? fPriority : 0.0f;
        candidate.eAttackType = AttackTypeFor(*pShip, d);
        m_candidates.push_back(std::move(candidate));
    }
}

void CBase::GatherAircraft(const float3& vcMin, const float3& vcMax, int32_t nSide)
{
    m_found.clear();
    CollectObjectsInBox(WorldTypeIds::kAirPlane, vcMin, vcMax, m_found, kMaxCandidates);
    const float3 vcCentre = GetPosition();
    for (CAbstractInteractiveObject* pPlane : m_found) {
        if (pPlane->GetRelation() != nSide || !IsObjectVisible(pPlane))
            continue;
        const float3 vcPlane = pPlane->GetPosition();
        const float d = Length(vcPlane - vcCentre);
        Candidate candidate;
        candidate.pTarget = pPlane;
        // Scores the sine of the elevation angle, so steep targets come first: a plane 400 above
        // and 300 to the side has d = 500 and scores about 0.8 * 500 = 400. One below the centre
        // scores negative. The small term avoids dividing by zero.
        candidate.fPriority = (vcPlane.y - vcCentre.y) / (d + 0.001f) * kAirPriorityScale;
        candidate.eAttackType = NAI::AttackFlakGun;
        m_candidates.push_back(std::move(candidate));
    }
}

void CBase::ApplyCandidates()
{
    m_orders.clear();
    if (!m_pAttackControl)
        return;
    // The longest reach among the rows from AttackLightGun on, widened by the base radius because
    // distances are measured from the centre while weapons may stand at the rim.
    float fReach = 0.0f;
    for (int32_t eRow = NAI::AttackLightGun; eRow < NAI::CAttackControl::kRows; ++eRow)
        fReach = std::max(fReach, m_pAttackControl->GetAttackDistance(eRow));
    fReach += GetBaseRadius();
    const float3 vcCentre = GetPosition();
    const bool bAir = AllowsAirTargets();
    // Kept between choices, so that its list keeps its room.
    NAI::SBattleBehaviorParams& params = m_orderParams;
    params.targets.clear();
    params.m_fAttackDistance = kOrderDistance;
    for (const Candidate& candidate : m_candidates) {
        CAbstractInteractiveObject* pTarget = candidate.pTarget;
        if (pTarget->GetTypeId() == WorldTypeIds::kAirPlane && !bAir)
            continue;
        if (Length(pTarget->GetPosition() - vcCentre) > fReach || !m_pAttackControl->CanEngage(*pTarget, vcCentre))
            continue;
        // Mode 2 is for priorities above 10000, mode 1 for those above 3000 and for every other
        // target under BehaviorAttackEnemy. A plane scores at most about 500, so under the other
        // behaviours it stays at mode 0.
        int32_t nMode = 0;
        if (candidate.fPriority > kOrderedAbove)
            nMode = 2;
        else if (m_eBehavior == BehaviorAttackEnemy || candidate.fPriority > kPressedAbove)
            nMode = 1;
        m_orders.push_back({pTarget, candidate.eAttackType, nMode});
        NAI::STargetInfo& info = params.targets.emplace_back();
        info.pTarget.Reset(pTarget);
        info.m_eAttackType = candidate.eAttackType;
        info.m_eAttackPriority = nMode;
        info.fScore = candidate.fPriority;
    }
    // Candidates may exist and still yield no order, for instance when all are out of reach; the
    // attack is then stopped rather than left on old targets.
    if (m_orders.empty()) {
        StopAttack();
        return;
    }
    // StopAttack may have disabled the rows earlier, so they are enabled again before the
    // behaviour is handed its targets.
    for (int32_t eRow = 0; eRow < NAI::CAttackControl::kRows; ++eRow)
        m_pAttackControl->SetRowEnabled(eRow, true);
    m_pAttackControl->SetBattleBehavior(NAI::CAttackControl::BehaviorAttack, &params);
}
