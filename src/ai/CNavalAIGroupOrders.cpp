// Forming ship groups (the choice of a leader, groups in the shape the
// ships hold or in a numbered formation) and the orders that spread a
// group over several objects or along a line.
#include "ai/CAttackControl.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalGroupControl.h"
#include "core/Logger.h"
#include "core/Matrix.h"
#include "naval/CNavalObject.h"
#include "naval/NavalKinds.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace navalaigrouporders {

constexpr char kLog[] = "NavalAIGroupOrders";
constexpr int32_t kConvoy = static_cast<int32_t>(FormationType::Convoy);
constexpr int32_t kCustom = static_cast<int32_t>(FormationType::Custom);
constexpr int32_t kObjectTypeTorpedoBoat = 9;
// The floor for scores that may be negative. Twice this value lies below the floor and serves as a
// score that cannot win.
constexpr float kLowestScore = -1000000.0f;

bool AcceptFormation(int32_t nFormation)
{
    // Both ends are valid. Casts to FormationType further down rely on this check having passed.
    if (nFormation >= 0 && nFormation <= kCustom)
        return true;
    Logger::Instance().Log(Logger::Warning, kLog, __LINE__, "formation %d refused: formations are 0..%d", nFormation,
                           kCustom);
    return false;
}

// The steps of 100 outweigh the place terms in ChooseLeader at usual spacing: 100 points equal
// 2000 units of distance from the centre.
float KindBonus(NavalType eType)
{
    switch (eType) {
    case NAVAL_TYPE_CRUISER: return 300.0f;
    case NAVAL_TYPE_DESTROYER: return 200.0f;
    case NAVAL_TYPE_CUTTER: return 0.0f;
    case NAVAL_TYPE_TRANSPORT: return 400.0f;
    default: return 100.0f;
    }
}

// The height is dropped, and the y of the result holds the world's z.
float2 Flat(const float3& v)
{
    return {v.x, v.z};
}

float FlatDistance(const float3& a, const float3& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The index of the highest score above the floor (the first on equal
// scores), -1 when none.
template <class Score>
int32_t BestOf(size_t n, float fFloor, Score score)
{
    int32_t nBest = -1;
    for (size_t j = 0; j < n; ++j) {
        const float fScore = score(j);
        // The comparison is strict, so a score equal to the floor does not count. With floor 0 and
        // scores 5, 9, 9 the answer is index 1. A NaN compares false and is passed over.
        if (fScore > fFloor) {
            fFloor = fScore;
            nBest = static_cast<int32_t>(j);
        }
    }
    return nBest;
}

ARRAY<float2> ToArray(const std::vector<float2>& points)
{
    ARRAY<float2> out;
    for (const float2& p : points)
        out.Add(p);
    return out;
}

} // namespace navalaigrouporders

// Scores each vessel by its place in the pack, its past as leader and its kind, and answers the
// highest. On equal scores the earlier vessel wins; with no vessel at all the answer is null.
CNavalObject* CNavalAI::ChooseLeader(const std::vector<CNavalObject*>& vessels, int32_t nFormation)
{
    float3 c(0.0f, 0.0f, 0.0f);
    uint32_t n = 0;
    for (const CNavalObject* pVessel : vessels)
        if (pVessel) {
            c = c + pVessel->GetPosition();
            ++n;
        }
    // Without this the mean below would divide by zero for a list of nulls.
    if (n == 0)
        return nullptr;
    c = c * (1.0f / float(n));
    CNavalObject* pBest = nullptr;
    // Starts far below any usual score, so the first vessel is taken even if its own score is
    // negative.
    float fBest = 2.0f * navalaigrouporders::kLowestScore;
    for (CNavalObject* pVessel : vessels) {
        if (!pVessel)
            continue;
        // Ships ahead of it would sail in its way.
        const float4x3 inverse = InverseAdjugate(pVessel->GetWorldMatrix());
        uint32_t nAhead = 0;
        for (const CNavalObject* pOther : vessels) {
            if (!pOther || pOther == pVessel)
                continue;
            // The other ship's position in this vessel's own frame, where z points ahead and x to
            // the side.
            const float3 q = TransformPoint(pOther->GetPosition(), inverse);
            // A ship counts as ahead within a cone of about 27 degrees to either side. At 100
            // ahead, 40 aside counts (80 < 100) and 60 aside does not (120).
            nAhead += 2.0f * std::fabs(q.x) < q.z ? 1u : 0u;
        }
        const CNavalAI* pAI = AIOf(pVessel);
        const NavalType eType = pVessel->GetNavalType();
        // A clear way ahead is worth 10 points and one ship in the way halves that to 5. Being 100
        // units off the centre costs 5 as well.
        float fScore = 10.0f / float(nAhead + 1) - 0.05f * navalaigrouporders::FlatDistance(pVessel->GetPosition(), c);
        // More than the highest kind bonus of 400, so a former leader tends to lead again.
        fScore += pAI && pAI->m_bWasLeader ? 500.0f : 0.0f;
        fScore += navalaigrouporders::KindBonus(eType);
        // In a convoy a transport reaches 1400 from its kind alone, which beats a cruiser that led
        // before at 800.
        fScore += nFormation == navalaigrouporders::kConvoy && eType == NAVAL_TYPE_TRANSPORT ? 1000.0f : 0.0f;
        if (fScore > fBest) {
            fBest = fScore;
            pBest = pVessel;
        }
    }
    return pBest;
}

// Keeps the shape the ships hold now: each offset is the ship's present place in the leader's
// frame, and SetGroupMembers turns the offsets into a custom formation.
void CNavalAI::MakeGroup(CNavalAI* pLeader, const std::vector<CNavalObject*>& vessels, float fDistance)
{
    if (!pLeader || !pLeader->m_pNavalObject)
        return;
    const float4x3 inverse = InverseAdjugate(pLeader->m_pNavalObject->GetWorldMatrix());
    std::vector<CNavalObject*> members;
    std::vector<float2> offsets;
    for (CNavalObject* pVessel : vessels) {
        if (!pVessel || pVessel == pLeader->m_pNavalObject)
            continue;
        // The two lists grow together, because SetGroupMembers matches ship and offset by index.
        members.push_back(pVessel);
        offsets.push_back(navalaigrouporders::Flat(TransformPoint(pVessel->GetPosition(), inverse)));
    }
    // The old group is dissolved without a successor, so none of its children stay on beside the
    // new members.
    if (pLeader->m_eAIStatus == StatusLeader)
        pLeader->FreeGroup();
    pLeader->SetGroupMembers(members, offsets, fDistance);
}

void CNavalAI::SetGroupMembers(const std::vector<CNavalObject*>& vessels, const std::vector<float2>& offsets,
                               float fDistance)
{
    BecomeLeader();
    std::vector<std::pair<const CNavalAI*, float2>> given;
    for (size_t i = 0; i < vessels.size(); ++i) {
        CNavalAI* pAI = AIOf(vessels[i]);
        if (!pAI || pAI == this)
            continue;
        // AddChild takes common ships only. A listed ship that leads another group passes its
        // remaining children to a successor here.
        if (pAI->m_eAIStatus != StatusCommon)
            pAI->GoOutGroup();
        AddChild(pAI);
        // A missing offset, or one that is not finite, becomes zero, so the formation receives
        // usable numbers.
        const float2 offset = i < offsets.size() ? offsets[i] : float2(0.0f, 0.0f);
        given.emplace_back(pAI, std::isfinite(offset.x) && std::isfinite(offset.y) ? offset : float2(0.0f, 0.0f));
    }
    // Asked again because the group can have ended in the loop: if a listed ship was this leader's
    // last member, its leaving made the leader common.
    if (m_eAIStatus != StatusLeader || !m_pNavalGroupControl)
        return;
    CNavalGroupControl& group = *m_pNavalGroupControl;
    group.SetFormationRelativeSize(0.0f);
    group.SetFormationAngle(0.0f);
    group.SetFormationDistance(fDistance);
    group.SetFormationWayPointMode(false);
    // Members are brought back before their order is read below, since the points have to match
    // that order.
    RestoreFormation();
    // One point per member, in the group control's order of members.
    std::vector<float2> points;
    for (uint32_t k = 0; k < group.GetMemberCount(); ++k) {
        float2 point(0.0f, 0.0f);
        // Ships that AddChild refused also stand in this list, but no member's control matches
        // theirs, so their offsets go unused.
        for (const auto& [pAI, offset] : given)
            if (pAI->m_pNavalCommonControl.get() == group.GetMember(k))
                point = offset;
        points.push_back(point);
    }
    group.SetCustomFormation(navalaigrouporders::ToArray(points));
}

CNavalObject* CNavalAI::MakeCustomGroup(const std::vector<CNavalObject*>& vessels)
{
    std::vector<CNavalObject*> others;
    for (CNavalObject* pVessel : vessels)
        if (AIOf(pVessel))
            others.push_back(pVessel);
    // The leader is chosen by the convoy rule, so a transport among the ships is strongly
    // preferred although the shape is a custom one.
    CNavalObject* pLeader = ChooseLeader(others, navalaigrouporders::kConvoy);
    if (!pLeader)
        return nullptr;
    std::erase(others, pLeader);
    MakeGroup(AIOf(pLeader), others, 0.0f);
    return pLeader;
}

// Gathers the ships, takes them out of their old groups, chooses a leader and hands it the rest.
// The answer is the leading vessel, or null for a refused formation or when no ship is left to
// group.
CNavalObject* CNavalAI::MakeGroupWithFormation(const std::vector<CNavalObject*>& vessels, CNavalAI* pCaller,
                                               int32_t nFormation)
{
    if (!navalaigrouporders::AcceptFormation(nFormation))
        return nullptr;
    std::vector<CNavalObject*> list;
    // Vessels without an AI and repeated entries are dropped here, so the size tests below count
    // distinct ships.
    for (CNavalObject* pVessel : vessels)
        if (AIOf(pVessel) && std::find(list.begin(), list.end(), pVessel) == list.end())
            list.push_back(pVessel);
    CNavalObject* pCallerVessel = pCaller ? pCaller->m_pNavalObject : nullptr;
    if (pCallerVessel && std::find(list.begin(), list.end(), pCallerVessel) == list.end())
        list.push_back(pCallerVessel);
    if (list.empty())
        return nullptr;
    // All ships leave their groups before a leader is chosen, because AddChild accepts common
    // ships only. Leaving may form a successor group for a while, and ships listed later then
    // leave that one in turn.
    for (CNavalObject* pVessel : list)
        if (CNavalAI* pAI = AIOf(pVessel))
            pAI->GoOutGroup();
    // A single ship forms no group, but it is still answered as the vessel in charge.
    if (list.size() == 1)
        return pCallerVessel ? pCallerVessel : list.front();
    if (nFormation == navalaigrouporders::kCustom)
        return MakeCustomGroup(list);
    CNavalObject* pLeaderVessel = ChooseLeader(list, nFormation);
    CNavalAI* pLeader = AIOf(pLeaderVessel);
    if (!pLeader)
        return pLeaderVessel;
    pLeader->BecomeLeader();
    // The list still holds the leader itself, which AddChild refuses.
    for (CNavalObject* pVessel : list)
        pLeader->AddChild(AIOf(pVessel));
    if (CNavalGroupControl* pGroup = pLeader->m_pNavalGroupControl.get()) {
        pGroup->SetFormationRelativeSize(0.0f);
        pGroup->SetFormationAngle(0.0f);
        pGroup->SetFormationDistance(0.0f);
        pGroup->SetFormationWayPointMode(false);
        // The members return before the formation is set, so that it is applied to the whole
        // group.
        pLeader->RestoreFormation();
        pGroup->SetFormation(static_cast<FormationType>(nFormation));
    }
    return pLeaderVessel;
}

CNavalObject* CNavalAI::MakeGroupAsLeader(const std::vector<CNavalObject*>& vessels, CNavalAI* pCaller,
                                          int32_t nFormation)
{
    CNavalObject* pLeader = MakeGroupWithFormation(vessels, pCaller, nFormation);
    // The mark goes to the ship that was chosen, which need not be the caller. It is worth 500
    // points the next time ChooseLeader runs.
    if (CNavalAI* pAI = AIOf(pLeader))
        pAI->m_bWasLeader = true;
    return pLeader;
}

void CNavalAI::SetFormation(int32_t nFormation)
{
    // The formation number is tested last, so a ship that does not lead is turned away without a
    // warning in the log.
    if (m_eAIStatus != StatusLeader || !m_pNavalGroupControl || !navalaigrouporders::AcceptFormation(nFormation))
        return;
    RestoreFormation();
    m_pNavalGroupControl->SetFormation(static_cast<FormationType>(nFormation));
}

// The offsets are taken in the group control's order of members, the order SetGroupMembers builds
// its points in.
void CNavalAI::SetCustomFormation(const std::vector<float2>& offsets)
{
    if (m_eAIStatus != StatusLeader || !m_pNavalGroupControl)
        return;
    RestoreFormation();
    m_pNavalGroupControl->SetCustomFormation(navalaigrouporders::ToArray(offsets));
}

// Each ship covers the nearest object that has the fewest ships already.
void CNavalAI::GroupCover(const std::vector<CAbstractInteractiveObject*>& objects)
{
    if (m_eAIStatus != StatusLeader)
        return;
    // The leader chooses first, then the children in list order. The copy keeps the loop steady
    // should an order change m_dChilds.
    std::vector<CNavalAI*> ships{this};
    ships.insert(ships.end(), m_dChilds.begin(), m_dChilds.end());
    std::vector<int32_t> counters(objects.size(), 0);
    for (CNavalAI* pShip : ships) {
        if (!pShip->m_pNavalObject)
            continue;
        const float3 p = pShip->m_pNavalObject->GetPosition();
        const int32_t nBest = navalaigrouporders::BestOf(objects.size(), navalaigrouporders::kLowestScore, [&](size_t j) {
            // Below the floor given to BestOf, so a null entry is not chosen and is not
            // dereferenced.
            if (!objects[j])
                return 2.0f * navalaigrouporders::kLowestScore;
            const float d = Length(objects[j]->GetPosition() - p);
            // Distance gives at most 10 points while each ship already assigned costs 100. With
            // one object at 0 and one at 900, the first ship takes the near one (10 against 1) and
            // the second the far one (1 against -90).
            return 1000.0f / (d + 100.0f) - 100.0f * float(counters[j]);
        });
        if (nBest < 0)
            continue;
        ++counters[size_t(nBest)];
        pShip->Cover(objects[size_t(nBest)]);
    }
    // Set after the loop, so the leader's own order, given inside it, cannot overwrite the mark.
    m_tNavalAIBehaviorParams.m_bGroupBehavior = true;
}

// Each ship attacks what is near, what it has weapons for and what nobody
// attacks yet; the targets the ships already fight come first.
void CNavalAI::GroupAttack(const std::vector<CAbstractInteractiveObject*>& targets)
{
    if (m_eAIStatus != StatusLeader)
        return;
    std::vector<CNavalAI*> ships{this};
    ships.insert(ships.end(), m_dChilds.begin(), m_dChilds.end());
    std::vector<CAbstractInteractiveObject*> candidates;
    // Null and repeated targets are filtered out, which allows the scoring below to use each
    // candidate directly.
    const auto addCandidate = [&candidates](CAbstractInteractiveObject* p) {
        if (p && std::find(candidates.begin(), candidates.end(), p) == candidates.end())
            candidates.push_back(p);
    };
    for (const CNavalAI* pShip : ships)
        addCandidate(pShip->GetTopAttackedObject());
    for (CAbstractInteractiveObject* p : targets)
        addCandidate(p);
    const auto weaponsOf = [](const CNavalAI* pAI, int32_t eType) {
        uint32_t n = 0;
        if (!pAI || !pAI->m_pAttackControl || eType == AttackNone)
            return n;
        if (eType != AttackAll)
            return pAI->m_pAttackControl->GetWeaponCount(eType);
        // For AttackAll the weapons of the kinds from AttackLightGun to AttackBomb are added up,
        // so the sum depends on the order of that enumeration.
        for (int32_t t = AttackLightGun; t <= AttackBomb; ++t)
            n += pAI->m_pAttackControl->GetWeaponCount(t);
        return n;
    };
    std::vector<int32_t> counters(candidates.size(), 0);
    for (CNavalAI* pShip : ships) {
        if (!pShip->m_pNavalObject)
            continue;
        const float3 p = pShip->m_pNavalObject->GetPosition();
        // The distance term is above zero, so with the floor at 0 a ship finds a target whenever
        // there are candidates.
        const int32_t nBest = navalaigrouporders::BestOf(candidates.size(), 0.0f, [&](size_t j) {
            const float d = Length(candidates[j]->GetPosition() - p);
            // The kind of attack is chosen by the leader for all ships, while the weapons are
            // counted on the ship being assigned.
            const int32_t eType = ChooseEnemyAttackType(candidates[j], false);
            const bool bOwn = pShip != this && m_eAIStatus == StatusLeader;
            const uint32_t nWeapons = weaponsOf(bOwn ? pShip : this, eType);
            // A target nobody has taken gives 200, fitting weapons 100 and nearness at most 10. A
            // free target 900 away without weapons for it scores 201 and beats a taken one
            // alongside at 110.
            return 1000.0f / (d + 100.0f) + (nWeapons > 0 ? 100.0f : 0.0f) + (counters[j] == 0 ? 200.0f : 0.0f);
        });
        if (nBest < 0)
            continue;
        ++counters[size_t(nBest)];
        pShip->Attack(candidates[size_t(nBest)], AttackNone);
    }
    m_tNavalAIBehaviorParams.m_bGroupBehavior = true;
}

// The ships stand in line abreast across the approach to the point, the
// nearest to the approach line on each side closest to it.
bool CNavalAI::GroupMoveTo(const std::vector<CNavalObject*>& vessels, float x, float z)
{
    if (!AcceptPoint(x, z, "a group move"))
        return false;
    std::vector<CNavalObject*> list;
    for (CNavalObject* pVessel : vessels)
        if (AIOf(pVessel))
            list.push_back(pVessel);
    if (list.empty())
        return false;
    if (list.size() == 1)
        return AIOf(list.front())->Retreat(-1.0f, x, z);
    float3 c(0.0f, 0.0f, 0.0f);
    for (const CNavalObject* pVessel : list)
        c = c + pVessel->GetPosition();
    c = c * (1.0f / float(list.size()));
    // The angle is measured from the z axis, so the approach runs along (sin a, cos a) and the
    // lateral vector stands square to it. For an approach straight along z, a is 0 and the ships
    // spread along x.
    const float a = std::atan2(x - c.x, z - c.z);
    const float2 lateral(std::cos(a), -std::sin(a));
    std::vector<std::pair<float, CNavalObject*>> across;
    for (CNavalObject* pVessel : list) {
        const float3 d = pVessel->GetPosition() - c;
        // The signed distance from the approach line. Its sign decides the side a ship takes, so
        // ships need not cross the line.
        across.emplace_back(d.x * lateral.x + d.z * lateral.y, pVessel);
    }
    std::stable_sort(across.begin(), across.end(),
                     [](const auto& l, const auto& r) { return std::fabs(l.first) < std::fabs(r.first); });
    bool bAny = false;
    for (const float fSide : {-1.0f, 1.0f}) {
        float fOffset = 0.0f, fPrevious = 0.0f;
        for (const auto& [fAcross, pVessel] : across) {
            // A ship exactly on the line counts to the positive side, so each ship is placed once.
            if ((fAcross < 0.0f) != (fSide < 0.0f))
                continue;
            const bool bBoat = pVessel->GetObjectType() == navalaigrouporders::kObjectTypeTorpedoBoat;
            const float h = 0.5f * pVessel->GetBoundingRadius() * (bBoat ? 1.5f : 1.0f);
            // Neighbours are spaced by the sum of their half widths. Ships with h 50 and then 30
            // stand at 50 and 130 from the point.
            fOffset += fPrevious + h;
            fPrevious = h;
            const float px = x + fSide * fOffset * lateral.x;
            const float pz = z + fSide * fOffset * lateral.y;
            // The order comes before bAny in the expression. Reversed, one accepted order would
            // keep the later ships from getting theirs.
            bAny = AIOf(pVessel)->Retreat(-1.0f, px, pz) || bAny;
        }
    }
    return bAny;
}

} // namespace NAI
