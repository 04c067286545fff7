// The handlers in which a ship fights for or beside another object: the
// ordered attack, covering and defending a ship, and a player's ship under
// the AI's hand; the protection run, the circling of a defended ship, the
// approach to a friend, the search of a free attack without a target, and
// the step by which a ship whose own target is gone takes up its group's
// order again.
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "ai/ObjectKinds.h"
#include "naval/CNavalObject.h"
#include "platform/os/Random.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace NAI {

namespace navalaiescort {

using namespace objectkind;

constexpr uint32_t kSeen = 50;
constexpr float kThinkPeriod = 3.0f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kAtRest = 3.0f;
constexpr float kPlayerRetreat = 1500.0f;

float3 Flat(const float3& v)
{
    return {v.x, 0.0f, v.z};
}

float3 Unit(const float3& v, const float3& vFallback = {0.0f, 0.0f, 1.0f})
{
    const float l = Length(v);
    return l > 1e-6f ? v * (1.0f / l) : vFallback;
}

// The radius of the circle defenders keep around a ship of a type.
float CircleRadius(const CAbstractInteractiveObject& target)
{
    switch (target.GetObjectType()) {
    case kCruiser:
    case kAuxiliaryCruiser: return target.GetBoundingRadius() + 1000.0f;
    case kTransport: return target.GetBoundingRadius() + 800.0f;
    case kTorpedoBoat: return target.GetBoundingRadius() + 400.0f;
    default: return target.GetBoundingRadius() + 500.0f;
    }
}

bool IsGunType(int32_t eType)
{
    return eType == AttackLightGun || eType == AttackFlakGun || eType == AttackHeavyGun;
}

} // namespace navalaiescort

void CNavalAI::InstallEscortHandlers()
{
    m_behaviorHandlers[BehaviorGroupAttack] = &CNavalAI::UpdateAttack;
    m_behaviorHandlers[BehaviorCover] = &CNavalAI::UpdateCover;
    m_behaviorHandlers[BehaviorDefend] = &CNavalAI::UpdateDefend;
    m_behaviorHandlers[BehaviorTorpedoEvasion] = &CNavalAI::UpdateTorpedoEvasion;
    m_behaviorHandlers[BehaviorPlayerAI] = &CNavalAI::UpdateAIControl;
    m_stepSurroundings = &CNavalAI::AssessSurroundings;
    m_stepTorpedoWatch = &CNavalAI::UpdateTorpedoWatch;
    m_stepSearchMovement = &CNavalAI::RunSearchMovement;
    m_orderContinueGroup = &CNavalAI::ContinueGroupOrder;
}

uint32_t CNavalAI::SeenShips(int32_t nRelation, std::array<CAbstractInteractiveObject*, 50>& out) const
{
    return m_pFilter ? m_pFilter->GetVisibleObjects(WorldTypeIds::kNaval, nRelation, out.data(), out.size()) : 0;
}

bool CNavalAI::IsAmongSeenEnemies(const CAbstractInteractiveObject* pObject) const
{
    std::array<CAbstractInteractiveObject*, navalaiescort::kSeen> seen{};
    const uint32_t n = SeenShips(RELATION_ENEMY, seen);
    return std::find(seen.begin(), seen.begin() + n, pObject) != seen.begin() + n;
}

void CNavalAI::UpdateAttack(float fStep)
{
    (void)fStep;
    const int32_t nTop = GetTopAttackedEntry();
    const EnemyEntry* pEntry = nTop >= 0 ? &m_tNavalAIBehaviorParams.m_dAttackedEnemyes[uint32_t(nTop)] : nullptr;
    CAbstractInteractiveObject* pObject = pEntry ? LiveObject(pEntry->Get()) : nullptr;
    const bool bBase = pObject && pObject->GetTypeId() == WorldTypeIds::kBase;
    CAbstractInteractiveObject* pTarget = pObject && (bBase || IsAmongSeenEnemies(pObject)) ? pObject : nullptr;
    int32_t t = pEntry ? pEntry->m_ePriorWeaponToAttack : AttackNone;
    if (t == AttackNone && pTarget)
        t = ChooseAttackType(pTarget);
    int32_t a = GetAmmoCount(t);
    if (t == AttackLightGun)
        a += GetAmmoCount(AttackFlakGun);
    else if (t == AttackFlakGun)
        a += GetAmmoCount(AttackLightGun);
    if (a == 0 && t == AttackAll)
        a = 1;
    const bool bGiveUp = !pTarget || (a == 0 && !IsUnarmed()) || (t == AttackBomb && bBase);
    if (!bGiveUp) {
        if (IsUnarmed())
            RamTarget(pTarget);
        else
            AttackManoeuvre(pTarget, t);
        return;
    }
    if (pEntry)
        RemoveAttackedEnemy(pEntry->Get());
    if (CountAliveObjects() > 0 || ContinueGroupOrder())
        return;
    m_signalEndAttack.emit();
    ReleaseHandedTargets(0);
    RestoreBehaviorFromMind();
    if (IsPlayerVessel())
        RetreatFrom(navalaiescort::kPlayerRetreat);
}

// Cover and defend share everything but what they do beside the target.
CAbstractInteractiveObject* CNavalAI::GuardedTargetOrFallBack()
{
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    if (p.m_pTarget.Get() && !LiveObject(p.m_pTarget.Get()))
        SetParamTarget(0, nullptr);
    auto* pTarget = static_cast<CAbstractInteractiveObject*>(p.m_pTarget.Get());
    if (!pTarget && !ContinueGroupOrder())
        RestoreBehaviorFromMind();
    return pTarget;
}

void CNavalAI::UpdateCover(float fStep)
{
    if (!m_pFilter)
        return;
    m_fBehaviorThinkTimer += fStep;
    if (CAbstractInteractiveObject* pTarget = GuardedTargetOrFallBack())
        ProtectFrom(pTarget);
}

void CNavalAI::UpdateDefend(float fStep)
{
    if (!m_pFilter)
        return;
    m_fBehaviorThinkTimer += fStep;
    m_tNavalAIBehaviorParams.m_fTimer += fStep;
    CAbstractInteractiveObject* pTarget = GuardedTargetOrFallBack();
    if (!pTarget)
        return;
    if (pTarget->HasHostileTarget())
        ProtectFrom(pTarget);
    else
        CircleTarget();
}

void CNavalAI::UpdateAIControl(float fStep)
{
    if (m_pFilter && m_pFilter->GetAIObjectCount(RELATION_ENEMY) > 0) {
        UpdateFreeAttack(fStep);
        return;
    }
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    p.m_fTimer += fStep;
    if (p.m_fTimer < navalaiescort::kThinkPeriod)
        return;
    p.m_fTimer = 0.0f;
    CAbstractInteractiveObject* pFriend = m_pFilter ? m_pFilter->GetNearestObject(RELATION_FRIEND, objectkind::kTransport) : nullptr;
    auto* pTarget = static_cast<CAbstractInteractiveObject*>(p.m_pTarget.Get());
    if (!pFriend)
        ApproachFriend();
    else if (!pTarget)
        return;
    else if (pFriend->HasHostileTarget())
        ProtectFrom(pTarget);
    else
        CircleTarget();
}

CAbstractInteractiveObject* CNavalAI::ChooseThreat(const CAbstractInteractiveObject& protectedObject)
{
    std::array<CAbstractInteractiveObject*, navalaiescort::kSeen> enemies{}, friends{};
    const uint32_t nEnemies = SeenShips(RELATION_ENEMY, enemies);
    const uint32_t nFriends = SeenShips(RELATION_FRIEND, friends);
    const float3 P = m_pNavalObject->GetPosition();
    const float3 O = protectedObject.GetPosition();
    CAbstractInteractiveObject* pBest = nullptr;
    float fBest = -1000000.0f;
    for (uint32_t i = 0; i < nEnemies; ++i) {
        const float3 E = enemies[i]->GetPosition();
        const float fOwn = Length(E - P);
        float f = 100.0f - 0.01f * Length(E - O);
        for (uint32_t j = 0; j < nFriends; ++j)
            if (Length(E - friends[j]->GetPosition()) < fOwn)
                f -= 100.0f;
        if (f > fBest) {
            fBest = f;
            pBest = enemies[i];
        }
    }
    return pBest;
}

void CNavalAI::ProtectFrom(CAbstractInteractiveObject* pProtected)
{
    using namespace navalaiescort;
    if (!pProtected || !m_pNavalObject)
        return;
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    if (p.m_pSecondaryTarget.Get() && !LiveObject(p.m_pSecondaryTarget.Get()))
        SetParamTarget(1, nullptr);
    if (!p.m_pSecondaryTarget.Get() || (!p.m_bBehaviorFlag && m_fBehaviorThinkTimer >= kThinkPeriod)) {
        if (CAbstractInteractiveObject* pThreat = ChooseThreat(*pProtected))
            SetParamTarget(1, pThreat);
        else
            p.m_cSecondaryTargetConnection.disconnect();
        m_fBehaviorThinkTimer = 0.0f;
    }
    const float3 P = Flat(m_pNavalObject->GetPosition());
    const float3 O = Flat(pProtected->GetPosition());
    const float rs = m_pNavalObject->GetBoundingRadius();
    const float S = m_pNavalObject->stop_distance;
    const float3 u = Unit(O - P);
    float3 W = O - u * (3.0f * pProtected->GetBoundingRadius() + rs);
    if (Length(P - W) < 50.0f)
        W = W - u * 100.0f;
    const auto* pThreat = static_cast<const CAbstractInteractiveObject*>(LiveObject(p.m_pSecondaryTarget.Get()));
    float3 G = W, vTowards = P, De(0.0f, 0.0f, 0.0f);
    if (pThreat) {
        const float3 E = Flat(pThreat->GetPosition());
        De = Unit(Flat(pThreat->GetDirection()), float3(0.0f, 0.0f, 0.0f));
        const bool bFast = pThreat->GetMaxPhysicalSpeed() > 1.2f * m_pNavalObject->GetMaxPhysicalSpeed();
        const int32_t t = ChooseAttackType(pThreat);
        const float deo = Length(O - E);
        const float R = GetMaxAttackDistance(0, t);
        if (IsGunType(t) && !IsOutclassedBy(pThreat)) {
            float3 n = Unit(O - E);
            if (bFast)
                n = Unit(n + De);
            G = E + n * (0.9f * std::min(0.9f * R, 0.5f * deo));
        } else {
            G = (E + O) * 0.5f;
            if (bFast && deo > 2.0f * R)
                G = G + De * (0.3f * deo);
        }
        if (!p.m_bOperationFlag)
            G = G + Unit(G - P, float3(0.0f, 0.0f, 0.0f)) * (2.0f * rs);
        vTowards = E;
    }
    const float d = Length(P - G);
    if (d < 1.5f * S)
        p.m_bOperationFlag = true;
    else if (d > 3.0f * S)
        p.m_bOperationFlag = false;
    float fSpeed = 0.0f;
    if (pThreat && p.m_bOperationFlag) {
        G = P + De * 50.0f;
        fSpeed = Length(pThreat->GetVelocity());
    }
    const float3 F = FindFreePoint(G, vTowards, false);
    MoveToPoint(F.x, F.z, fSpeed);
}

void CNavalAI::PlanStation(const CAbstractInteractiveObject& target)
{
    using namespace navalaiescort;
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    std::array<CAbstractInteractiveObject*, kSeen> friends{};
    const uint32_t nFriends = SeenShips(RELATION_FRIEND, friends);
    uint32_t n = 0, k = 0;
    for (uint32_t i = 0; i < nFriends; ++i) {
        const CNavalAI* pOther = AIOf(dynamic_cast<const CNavalObject*>(friends[i]));
        if (!pOther || pOther == this || pOther->GetDefendedTarget() != &target)
            continue;
        ++n;
        k += pOther->m_iInstanceIndex < m_iInstanceIndex;
    }
    const float Rc = CircleRadius(target);
    if (n > 0) {
        p.m_fPhase = static_cast<float>(k) / static_cast<float>(n + 1) * kTwoPi;
    } else {
        const float fSpeed = Length(m_pNavalObject->GetVelocity());
        const float fStepTime = 0.1f * kTwoPi * Rc / (m_pNavalObject->GetMaxPhysicalSpeed() + 0.1f);
        if (fSpeed < kAtRest && p.m_fTimer > fStepTime) {
            p.m_fPhase += kTwoPi / 10.0f;
            if (p.m_fPhase > kTwoPi)
                p.m_fPhase -= kTwoPi;
            p.m_fTimer = 0.0f;
        }
    }
    p.m_vPosition = {std::sin(p.m_fPhase) * Rc, std::cos(p.m_fPhase) * Rc};
    m_fBehaviorThinkTimer = 0.0f;
    p.m_bStart = false;
}

void CNavalAI::CircleTarget()
{
    using namespace navalaiescort;
    NavalAIBehaviorParams& p = m_tNavalAIBehaviorParams;
    CAbstractInteractiveObject* pTarget = LiveObject(p.m_pTarget.Get());
    if (!pTarget || !m_pNavalObject)
        return;
    if (p.m_bStart || m_fBehaviorThinkTimer >= kThinkPeriod)
        PlanStation(*pTarget);
    const float3 T = Flat(pTarget->GetPosition());
    const float3 G = T + float3(p.m_vPosition.x, 0.0f, p.m_vPosition.y);
    const float3 F = FindFreePoint(G, T, false);
    const float3 P = Flat(m_pNavalObject->GetPosition());
    if (Length(P - F) > m_pNavalObject->GetBoundingRadius()) {
        MoveToPoint(F.x, F.z, 0.0f);
        return;
    }
    const float fSpeed = Length(pTarget->GetVelocity());
    if (fSpeed > kAtRest) {
        const float3 A = F + Flat(pTarget->GetDirection()) * m_pNavalObject->stop_distance;
        MoveToPoint(A.x, A.z, fSpeed);
    }
}

void CNavalAI::ApproachFriend()
{
    std::array<CAbstractInteractiveObject*, navalaiescort::kSeen> friends{};
    const uint32_t n = SeenShips(RELATION_FRIEND, friends);
    const float3 P = navalaiescort::Flat(m_pNavalObject->GetPosition());
    CAbstractInteractiveObject* pBest = nullptr;
    float fBest = 0.0f, fDistance = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const float d = Length(navalaiescort::Flat(friends[i]->GetPosition()) - P);
        const CNavalAI* pOther = AIOf(dynamic_cast<const CNavalObject*>(friends[i]));
        const bool bSteered = friends[i]->IsPlayerControllable() && pOther && pOther->GetBehaviour() != BehaviorPlayerAI;
        const float f = 1.0f / (d + 1.0f) + (bSteered ? 1000.0f : 0.0f);
        if (!pBest || f > fBest) {
            pBest = friends[i];
            fBest = f;
            fDistance = d;
        }
    }
    CNavalBaseControl* pControl = GetActiveControl();
    if (!pBest || !pControl)
        return;
    const float thr = 3.0f * (pBest->GetBoundingRadius() + m_pNavalObject->GetBoundingRadius());
    if (fDistance <= thr)
        return;
    const float3 u = navalaiescort::Unit(navalaiescort::Flat(pBest->GetPosition()) - P);
    StopControl();
    pControl->AddWayNode(P + u * (fDistance - 0.75f * thr), float3(0.0f, 0.0f, 0.0f), 20.0f, 0.0f);
}

bool CNavalAI::SearchMovement()
{
    if (!m_pNavalObject)
        return true;
    const float3 P = navalaiescort::Flat(m_pNavalObject->GetPosition());
    const float fReach = m_pNavalObject->GetBoundingRadius() + 50.0f;
    float3 G(0.0f, 0.0f, 0.0f);
    bool bAny = false;
    for (NearestEnemy& record : m_dNearestEnemies) {
        if (!record.bValid)
            continue;
        bAny = true;
        if (!record.bSecond) {
            G = navalaiescort::Flat(record.vPosition);
            if (Length(P - G) < fReach)
                record.bSecond = true;
        } else {
            G = float3(record.vPosition.x + 2000.0f * record.vDirection.x, 0.0f,
                       record.vPosition.z + 2000.0f * record.vDirection.z);
            if (Length(P - G) < fReach)
                record.bValid = false;
        }
    }
    if (!bAny) {
        const float r = 10.0f * m_pNavalObject->GetBoundingRadius();
        const auto xi = [] { return -1.0f + 2.0f * static_cast<float>(os::Random::Next()) / float(os::Random::kMax); };
        const float fX = xi();
        const float fZ = xi();
        G = P + float3(fX * r, 0.0f, fZ * r);
    }
    const float3 F = FindFreePoint(G, P, false);
    MoveToPoint(F.x, F.z, 0.0f);
    return true;
}

void CNavalAI::RunSearchMovement(float fStep)
{
    (void)fStep;
    SearchMovement();
}

bool CNavalAI::ContinueGroupOrder()
{
    if (IsPlayerVessel())
        return false;
    if (m_eAIStatus == StatusChild && m_pLeader) {
        const CNavalAI& leader = *m_pLeader;
        CAbstractInteractiveObject* pCovered = LiveObject(leader.m_tNavalAIBehaviorParams.m_pTarget.Get());
        if (leader.m_eNavalAIBehavior == BehaviorCover && pCovered) {
            Cover(pCovered);
            return true;
        }
        const int32_t nTop = leader.GetTopAttackedEntry();
        if (nTop >= 0) {
            if (CAbstractInteractiveObject* pObject = leader.m_tNavalAIBehaviorParams.m_dAttackedEnemyes[uint32_t(nTop)].Get()) {
                Attack(pObject, AttackNone);
                return true;
            }
        }
        return false;
    }
    if (m_eAIStatus != StatusLeader || !m_tNavalAIBehaviorParams.m_bGroupBehavior)
        return false;
    std::vector<CAbstractInteractiveObject*> objects;
    if (m_eNavalAIBehavior == BehaviorGroupAttack) {
        for (const CNavalAI* pChild : m_dChilds) {
            const int32_t nTop = pChild ? pChild->GetTopAttackedEntry() : -1;
            CAbstractInteractiveObject* pObject =
                nTop >= 0 ? pChild->m_tNavalAIBehaviorParams.m_dAttackedEnemyes[uint32_t(nTop)].Get() : nullptr;
            if (dynamic_cast<CNavalObject*>(pObject))
                objects.push_back(pObject);
        }
        if (objects.empty())
            return false;
        GroupAttack(objects);
        return true;
    }
    if (m_eNavalAIBehavior == BehaviorCover) {
        for (const CNavalAI* pChild : m_dChilds)
            if (pChild && pChild->m_eNavalAIBehavior == BehaviorCover)
                if (auto* pObject = static_cast<CAbstractInteractiveObject*>(pChild->m_tNavalAIBehaviorParams.m_pTarget.Get()))
                    objects.push_back(pObject);
        if (objects.empty())
            return false;
        GroupCover(objects);
        return true;
    }
    return false;
}

} // namespace NAI
