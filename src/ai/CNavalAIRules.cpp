// The naval AI's small rules: the tests between two vessels (docking, right
// of way), the choice of attack type, torpedo salvo and engagement range,
// and the hand-over of targets to the attack control.
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "ai/ObjectKinds.h"
#include "core/Logger.h"
#include "core/Matrix.h"
#include "naval/CNavalObject.h"
#include "naval/NavalKinds.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace NAI {

namespace navalairules {

constexpr char kLog[] = "NavalAIRules";

using namespace objectkind;

constexpr float kTorpedoDraught = 1.9f;
constexpr float kHandOverDistance = 10000.0f;

int32_t KindOf(const CAbstractInteractiveObject* p)
{
    return p ? p->GetObjectType() : 0;
}

const CNavalObject* VesselOf(const CAbstractInteractiveObject* p)
{
    return dynamic_cast<const CNavalObject*>(p);
}

float2 Flat(const float3& v)
{
    return {v.x, v.z};
}

float Length2(const float2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Where segment a0-a1 meets segment b0-b1 ahead of both starts and within
// both lengths; false when they do not (or one is shorter than 0.000001).
bool Crossing(const float2& a0, const float2& a1, const float2& b0, const float2& b1, float2& out)
{
    const float2 da{a1.x - a0.x, a1.y - a0.y};
    const float2 db{b1.x - b0.x, b1.y - b0.y};
    if (Length2(da) < 0.000001f || Length2(db) < 0.000001f)
        return false;
    // The cross product of the two directions is near zero for parallel lines, which are treated
    // as not meeting. Otherwise s and t are the fractions along each segment: (0,0)-(10,0) and
    // (5,-5)-(5,5) give 0.5 for both and meet at (5,0). When the answer is false, out is left
    // alone.
    const float fDenom = da.x * db.y - da.y * db.x;
    if (std::fabs(fDenom) < 1e-12f)
        return false;
    const float2 d{b0.x - a0.x, b0.y - a0.y};
    const float s = (d.x * db.y - d.y * db.x) / fDenom;
    const float t = (d.x * da.y - d.y * da.x) / fDenom;
    if (s < 0.0f || t < 0.0f || s > 1.0f || t > 1.0f)
        return false;
    out = {a0.x + s * da.x, a0.y + s * da.y};
    return true;
}

// The time to cover a distance at a speed: a standing ship never arrives.
float TimeTo(float fDistance, float fSpeed)
{
    if (fSpeed > 0.0f)
        return fDistance / fSpeed;
    return std::numeric_limits<float>::max();
}

// The object kinds a naval type names in the value table.
struct KindsOfNavalType {
    int32_t kinds[3];
    uint32_t count;
};
// The rows are indexed by naval type, so their order must match its values. Only the first count
// entries of a row are valid; the zeros are filler.
constexpr KindsOfNavalType kKindsOfNavalType[] = {
    {{0, 0, 0}, 0},
    {{kLineShip, kLineCruiser, kCruiser}, 3},
    {{kDestroyer, 0, 0}, 1},
    {{kTrawler, 0, 0}, 1},
    {{kTorpedoBoat, 0, 0}, 1},
    {{kTransport, kArmedTransport, 0}, 2},
    {{0, 0, 0}, 0},
};

} // namespace navalairules

CNavalAI* CNavalAI::AIOf(const CNavalObject* pVessel)
{
    return pVessel ? dynamic_cast<CNavalAI*>(pVessel->GetAI()) : nullptr;
}

// Index 0 is the ship itself and 1 upwards are a leader's children. A ship that leads nobody
// answers with itself for any index, and a leader answers null beyond its last child.
const CNavalAI* CNavalAI::ShipAt(uint32_t dwShip) const
{
    if (dwShip == 0 || m_eAIStatus != StatusLeader)
        return this;
    return dwShip <= m_dChilds.size() ? m_dChilds[dwShip - 1] : nullptr;
}

CNavalAI* CNavalAI::ShipAt(uint32_t dwShip)
{
    return const_cast<CNavalAI*>(static_cast<const CNavalAI*>(this)->ShipAt(dwShip));
}

bool CNavalAI::IsDockingTo(const CNavalObject* pOther, float fTolerance) const
{
    if (!pOther || !m_pNavalObject)
        return false;
    const AABB other = pOther->GetPhysicsBounds();
    const AABB own = m_pNavalObject->GetPhysicsBounds();
    const float wo = 0.5f * (other.m_vcMax.x - other.m_vcMin.x);
    const float lo = 0.5f * (other.m_vcMax.z - other.m_vcMin.z);
    const float ws = 0.5f * (own.m_vcMax.x - own.m_vcMin.x);
    // In the other vessel's frame x is the distance abeam and z the distance along its hull. Half
    // widths of 5 here and 8 there allow 5.5 + 12 = 17.5 plus the tolerance abeam, while this
    // ship's centre must lie between the other's ends.
    const float3 local = TransformPoint(m_pNavalObject->GetPosition(), Inverse(pOther->GetWorldMatrixRelative()));
    return std::fabs(local.x) < 1.1f * ws + 1.5f * wo + fTolerance && std::fabs(local.z) < lo;
}

// True means this ship may hold its course. The tests run from special cases through the time to
// the crossing point down to tie-breaks, and the first that applies decides, so their order is
// part of the rule.
bool CNavalAI::KeepsRightOfWay(const CNavalObject* pOther) const
{
    using namespace navalairules;
    const CNavalAI* pOtherAI = AIOf(pOther);
    if (!pOtherAI || !m_pNavalObject)
        return false;
    if (pOtherAI->m_eNavalAIBehavior == BehaviorDefend && pOtherAI->GetDefendedTarget() == m_pNavalObject)
        return false;
    const CNavalObject& own = *m_pNavalObject;
    const float2 P = Flat(own.GetPosition()), Q = Flat(pOther->GetPosition());
    const float3 D3 = own.GetDirection(), E3 = pOther->GetDirection();
    const float2 D = Flat(D3), E = Flat(E3);
    const float rs = own.GetBoundingRadius(), ro = pOther->GetBoundingRadius();
    const float vs = Length(own.GetVelocity()), vo = Length(pOther->GetVelocity());
    const float S = std::max(own.stop_distance, pOther->stop_distance);
    const float c = Dot(D3, E3);
    const float dist = Length2({P.x - Q.x, P.y - Q.y});
    // The room needed grows as the headings oppose: with radii that sum to 100 it is 40 on the
    // same heading, 100 at right angles and 160 head-on.
    const float limit = ((1.0f - c) * 0.6f + 0.4f) * (rs + ro);
    const float2 T = GetTargetPos(), U = pOtherAI->GetTargetPos();
    const float2 toT{T.x - P.x, T.y - P.y};
    // A ship less than 1 from its target point has no course to defend.
    if (toT.x * toT.x + toT.y * toT.y < 1.0f)
        return false;
    float2 heading{}, course{};
    // Two crossings are sought: one of the present headings, begun a radius astern of this ship
    // and reaching 1000 ahead, and one of the straight lines to both target points. If both exist,
    // the one nearer this ship counts.
    const bool bHeading = Crossing({P.x - rs * D.x, P.y - rs * D.y}, {P.x + 1000.0f * D.x, P.y + 1000.0f * D.y}, Q,
                                   {Q.x + 1000.0f * E.x, Q.y + 1000.0f * E.y}, heading);
    const bool bCourse = Crossing(P, T, Q, U, course);
    float2 X{0.0f, 0.0f};
    if (bHeading && bCourse) {
        const float a = Length2({heading.x - P.x, heading.y - P.y});
        const float b = Length2({course.x - P.x, course.y - P.y});
        X = a <= b ? heading : course;
    } else if (bHeading || bCourse) {
        X = bHeading ? heading : course;
    } else if (c > 0.0f && dist > limit) {
        return false;
    }
    // A child gives way to its own leader.
    if (pOtherAI->m_eAIStatus == StatusLeader && m_pLeader && pOther == m_pLeader->m_pNavalObject)
        return false;
    const float ds = Length2({X.x - P.x, X.y - P.y});
    const float dO = Length2({X.x - Q.x, X.y - Q.y});
    // A ship in a group holds its course against a single one. Only a torpedo boat at no more than
    // half this ship's distance from the crossing goes on to the timing below.
    if (pOtherAI->m_eAIStatus == StatusCommon && m_eAIStatus != StatusCommon) {
        if (2.0f * dO > ds)
            return true;
        if (pOther->GetObjectType() != kTorpedoBoat)
            return true;
    }
    if (dO > 1.5f * S && c > 0.0f && dist > limit)
        return false;
    // Each radius is taken off, so the times are those of the hulls and not of the centres. A
    // standing ship gets the largest float and so fails the limit of 40 below.
    const float ts = TimeTo(std::max(ds - rs, 0.0f), vs);
    const float to = TimeTo(std::max(dO - ro, 0.0f), vo);
    if (ts > 40.0f)
        return false;
    // Whoever arrives clearly first goes first, with a margin of 20 percent: 10 against 13 holds
    // its course, 13 against 10 gives way, and 10 against 11 is left to size and then speed.
    if (to > 1.2f * ts)
        return true;
    if (ts > 1.2f * to)
        return false;
    if (ro > 0.0f && rs / ro > 1.01f)
        return true;
    if (ro > 0.0f && rs / ro <= 0.99f)
        return false;
    if (std::fabs(vs - vo) > 0.5f)
        return vs > vo;
    // The last tie-break compares addresses. The other ship's AI makes the same comparison the
    // other way round, so exactly one of the two holds its course.
    return reinterpret_cast<uintptr_t>(pOther) < reinterpret_cast<uintptr_t>(m_pNavalObject);
}

int32_t CNavalAI::GetTargetCapacity(uint32_t dwShip) const
{
    const CNavalAI* pShip = ShipAt(dwShip);
    const CNavalObject* pVessel = pShip ? pShip->m_pNavalObject : nullptr;
    // A missing ship gets the same capacity as a vessel other than a cutter. For a cutter the
    // behaviour and top target consulted are those of this AI, even when dwShip names a child.
    if (!pVessel || pVessel->GetNavalType() != NAVAL_TYPE_CUTTER)
        return 5;
    const CAbstractInteractiveObject* pTop = GetTopAttackedObject();
    if (m_eNavalAIBehavior == BehaviorGroupAttack && pTop && pTop->GetObjectType() != navalairules::kTorpedoBoat)
        return 2;
    return 1;
}

int32_t CNavalAI::GetTorpedoSalvoSize(const CAbstractInteractiveObject* pTarget) const
{
    using namespace navalairules;
    if (!pTarget)
        return 0;
    int32_t nAmmo = GetAmmoCount(AttackTorpedo);
    // A torpedo boat spends two at most: with four aboard and a cruiser worth six, its salvo is
    // two. A target of its own kind is worth none.
    if (KindOf(m_pNavalObject) == kTorpedoBoat)
        nAmmo = std::min(nAmmo, 2);
    int32_t n = 1;
    switch (KindOf(pTarget)) {
    case kLineShip:
    case kLineCruiser:
    case kCruiser:
        n = 6;
        break;
    case kDestroyer:
        n = pTarget->GetWaterDisplacement() < 1500.0f ? 1 : 2;
        break;
    case kAuxiliaryCruiser:
        n = 3;
        break;
    case kTorpedoBoat:
        n = 0;
        break;
    default:
        break;
    }
    return std::min(n, nAmmo);
}

// Scores each loaded weapon type by its weapon count plus ten times its value against the kind of
// target. Four guns of value 1 score 14, a single weapon of value 10 scores 101. On equal scores
// the lower type wins, and a score of zero or less is never chosen.
AttackType CNavalAI::ChooseAttackType(const CAbstractInteractiveObject* pTarget) const
{
    if (!pTarget || !m_pAttackControl)
        return AttackNone;
    const CNavalObject* pVessel = navalairules::VesselOf(pTarget);
    const int32_t nKind = pTarget->GetObjectType();
    AttackType eBest = AttackNone;
    float fBest = 0.0f;
    for (int32_t t = AttackLightGun; t <= AttackBomb; ++t) {
        const uint32_t w = m_pAttackControl->GetWeaponCount(t);
        if (w == 0 || m_pAttackControl->GetAmmoCount(t) < 1)
            continue;
        // Torpedoes are passed over for vessels drawing less than 1.9; a target that is no vessel
        // is not tested for draught.
        if (t == AttackTorpedo && pVessel && pVessel->water_draft < navalairules::kTorpedoDraught)
            continue;
        const float fScore = static_cast<float>(w) + 10.0f * GetAttackTypeValue(nKind, t);
        if (fScore > fBest) {
            fBest = fScore;
            eBest = static_cast<AttackType>(t);
        }
    }
    return eBest;
}

// Takes the first match in a fixed order: rocket, torpedo, heavy gun, light gun. A null target
// counts as fit for torpedoes but not for rockets or heavy guns. The light gun is the fallback and
// is returned without a look at its ammunition.
AttackType CNavalAI::ChooseBestAttackType(const CAbstractInteractiveObject* pTarget) const
{
    using namespace navalairules;
    const int32_t aT = GetAmmoCount(AttackTorpedo), aR = GetAmmoCount(AttackRocket), aH = GetAmmoCount(AttackHeavyGun);
    const int32_t nKind = KindOf(pTarget);
    const bool bOwnTorpedoBoat = KindOf(m_pNavalObject) == kTorpedoBoat;
    if (aR > 0 && (nKind == kIslandBase || nKind == kCruiser || nKind == kAuxiliaryCruiser ||
                   (nKind == kDestroyer && bOwnTorpedoBoat)))
        return AttackRocket;
    const CNavalObject* pVessel = VesselOf(pTarget);
    if (aT > 0 && (!pTarget || (pVessel && pVessel->water_draft > kTorpedoDraught)))
        return AttackTorpedo;
    if (aH > 0 && pTarget && nKind != kTorpedoBoat && nKind != kAirPlane)
        return AttackHeavyGun;
    return AttackLightGun;
}

AttackType CNavalAI::ChooseEnemyAttackType(const CAbstractInteractiveObject* pEnemy, bool bUseFar) const
{
    if (!pEnemy || !m_pNavalObject)
        return AttackNone;
    const float d = Length(pEnemy->GetPosition() - m_pNavalObject->GetPosition());
    const CNavalObject* pVessel = navalairules::VesselOf(pEnemy);
    AttackType t = AttackNone;
    int32_t nNavalType = 0;
    if (pEnemy->GetTypeId() == WorldTypeIds::kAirPlane) {
        t = AttackFlakGun;
    } else if (pVessel) {
        // The clamp ends one short of the last table entry, so no vessel ever reads that one.
        nNavalType = std::clamp<int32_t>(pVessel->GetNavalType(), 0, int32_t(kPriorityEntries) - 2);
        t = m_tAIBattleBehaviorParams.m_dPrioritetsTable[nNavalType];
    } else {
        return AttackNone;
    }
    // AttackAll has no range of its own, so a single type is chosen for measuring, while t itself
    // is still what is returned.
    const AttackType tRange = t == AttackAll ? ChooseBestAttackType(nullptr) : t;
    // Far begins 30 percent beyond the optimum distance: 5000 with a factor of 1 gives 6500.
    // Aircraft never use the far table.
    const float fFar = GetOptimumAttackDistance(tRange) * GetOptimumAttackDistanceFactor(tRange) * 1.3f;
    if (d > fFar && bUseFar && pVessel)
        return m_tAIBattleBehaviorParams.m_dFarAttackPrioritetsTable[nNavalType];
    return t;
}

float CNavalAI::GetEngagementRange(int32_t eType, int32_t nObjectType) const
{
    if (IsUnarmed())
        return 0.0f;
    if (eType == AttackAll)
        eType = ChooseBestAttackType(nullptr);
    if (!IsAttackTypeIndex(eType))
        return 0.0f;
    float R = GetAttackTypeDistanceFactor(nObjectType, eType) * m_fOptimumAttackDistanceTable[eType] *
              m_fOptimumAttackDistanceFactorTable[eType];
    // Apart from torpedoes, the range is held to 70 percent of the distance at which this kind is
    // detected: 8000 caps it at 5600, so the ship does not plan to fight beyond its sight.
    if (eType != AttackTorpedo && m_pFilter)
        R = std::min(R, 0.7f * m_pFilter->GetDetectRange(nObjectType));
    return R;
}

bool CNavalAI::IsLineOfFireClear(uint32_t dwShip, const float3& vFrom, const float3& vTo) const
{
    const CNavalAI* pShip = ShipAt(dwShip);
    if (!pShip || !pShip->m_pAttackControl)
        return false;
    return pShip->m_pAttackControl->IsLineOfFireClear(vFrom, vTo, 0.0f);
}

// Passes the table on in its own order, with each entry's priority as the score. Empty slots go
// along with a null target.
void CNavalAI::HandOverTargets(const std::vector<EnemyEntry>& entries, uint32_t dwShip)
{
    CNavalAI* pShip = ShipAt(dwShip);
    if (!pShip || !pShip->m_pAttackControl)
        return;
    SBattleBehaviorParams params;
    params.m_fAttackDistance = navalairules::kHandOverDistance;
    params.targets.reserve(entries.size());
    for (const EnemyEntry& entry : entries) {
        STargetInfo info;
        info.pTarget.Reset(entry.Get());
        info.m_dwAttackTargetID = entry.m_dwEnemyObjectID;
        info.m_eAttackType = entry.m_ePriorWeaponToAttack;
        info.fScore = entry.m_fPrioritet;
        info.m_eAttackPriority = 2;
        params.targets.push_back(info);
    }
    pShip->m_pAttackControl->SetBattleBehavior(CAttackControl::BehaviorAttack, &params);
}

void CNavalAI::ReleaseHandedTargets(uint32_t dwShip)
{
    CNavalAI* pShip = ShipAt(dwShip);
    if (!pShip || !pShip->m_pAttackControl)
        return;
    // An empty record with BehaviorNone takes the targets back, and the weapon states of all types
    // are reset afterwards.
    SBattleBehaviorParams none;
    pShip->m_pAttackControl->SetBattleBehavior(CAttackControl::BehaviorNone, &none);
    pShip->m_pAttackControl->ResetWeaponStates(AttackAll, true);
}

int32_t CNavalAI::GetAmmoCount(int32_t eType) const
{
    if (m_bAIDead || !m_pAttackControl)
        return 0;
    return m_pAttackControl->GetAmmoCount(eType);
}

// Sets the preference in two places: the table read by ChooseEnemyAttackType and, for naval types
// 1 to 5, the value table behind ChooseAttackType. There the value of 10 is worth 100 points,
// which normally outweighs the number of weapons.
bool CNavalAI::SetPriorWeaponForType(int32_t eNavalType, int32_t eAttackType)
{
    if (eNavalType < 0 || eNavalType > int32_t(kPriorityEntries) - 1 || eAttackType < AttackNone ||
        eAttackType > AttackAll) {
        Logger::Instance().Log(Logger::Warning, navalairules::kLog, __LINE__,
                               "Weapon preference refused: naval type %d, attack type %d", eNavalType, eAttackType);
        return false;
    }
    m_tAIBattleBehaviorParams.m_dPrioritetsTable[eNavalType] = static_cast<AttackType>(eAttackType);
    if (eNavalType < 1 || eNavalType > 5 || !IsAttackTypeIndex(eAttackType))
        return true;
    const auto& kinds = navalairules::kKindsOfNavalType[eNavalType];
    // One naval type can stand for several object kinds, so each of them gets the value; type 1
    // covers three.
    for (uint32_t i = 0; i < kinds.count; ++i)
        m_fAttackTypeValueTable[kinds.kinds[i]][eAttackType] = 10.0f;
    return true;
}

// Changes just the one table entry, near or far. Unlike SetPriorWeaponForType it leaves the value
// table alone, so ChooseAttackType does not notice it.
bool CNavalAI::SetPriorityTableEntry(uint32_t dwEntry, int32_t eAttackType, bool bFar)
{
    if (dwEntry >= kPriorityEntries || eAttackType < AttackNone || eAttackType > AttackAll) {
        Logger::Instance().Log(Logger::Warning, navalairules::kLog, __LINE__,
                               "Priority entry refused: entry %u, attack type %d", dwEntry, eAttackType);
        return false;
    }
    auto& table = bFar ? m_tAIBattleBehaviorParams.m_dFarAttackPrioritetsTable
                       : m_tAIBattleBehaviorParams.m_dPrioritetsTable;
    table[dwEntry] = static_cast<AttackType>(eAttackType);
    return true;
}

} // namespace NAI
