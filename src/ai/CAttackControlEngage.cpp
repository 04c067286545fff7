// The engagement of an attack control: the enemies its owner's filter
// reports, ranked, and the weapons given to them.
#include "ai/CAttackControl.h"
#include "ai/CFilter.h"

#include "naval/CNavalObject.h"
#include "naval/CSubmarine.h"
#include "naval/NavalKinds.h"
#include "naval/NavalServices.h"
#include "physics/PhysicsAPI.h"
#include "scene/GeometryQueries.h"
#include "weapons/CWeaponObject.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/CGameObject.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace {

constexpr int32_t kKindCruiser = 3;
constexpr int32_t kKindDestroyer = 4;
constexpr int32_t kKindAuxiliaryCruiser = 5;
constexpr int32_t kKindTransport = 7;
// Used by CanHit for its line-of-sight test against bases: the land group and group bit 26 stop
// the view.
constexpr uint32_t kEngageBlockers = (1u << PhysicsAPI::GROUP_LAND) | (1u << 26);

bool IsVesselObject(const CAbstractInteractiveObject& o) { return o.GetTypeId() == WorldTypeIds::kNaval; }

// The cast makes this false for an object of another class, so callers need no type test first.
bool IsSubmergedObject(const CAbstractInteractiveObject& o)
{
    const auto* p = dynamic_cast<const CSubmarine*>(&o);
    return p && p->IsSubmerged();
}

// A weapon without a mesh yields the world origin, and range and direction are then measured from
// there.
float3 EngageFirePosition(const CWeaponObject& weapon)
{
    const CGameObject* pMesh = weapon.GetCurrentMesh();
    return pMesh ? pMesh->GetWorldMatrix().Translation() : float3{0.0f, 0.0f, 0.0f};
}

// Light and flak guns count as one row when orders are matched.
bool RowMatches(int32_t eRow, int32_t eType)
{
    // An order for everything covers the real weapon rows except bombs, which have to be ordered
    // by name.
    if (eType == AttackAll)
        return eRow != AttackNone && eRow != AttackBomb;
    const auto gun = [](int32_t e) { return e == AttackLightGun || e == AttackFlakGun; };
    // A flak order therefore also accepts the light gun row, and the reverse, while a heavy gun
    // order accepts just its own row.
    return eRow == eType || (gun(eRow) && gun(eType));
}

// A spotter whose report lets a weapon fire at what its owner does not see.
bool IsSpotter(const CAbstractInteractiveObject& looker)
{
    const int32_t nKind = looker.GetObjectType();
    if (nKind == kKindCruiser || nKind == kKindDestroyer || nKind == kKindAuxiliaryCruiser ||
        nKind == kKindIslandBase)
        return true;
    if (nKind != CAttackControl::kKindTorpedoBoat)
        return false;
    // A torpedo boat counts as a spotter unless its AI reports it unarmed. One that is not a
    // CNavalObject, or has no AI, has nothing to say otherwise and still counts.
    const auto* pVessel = dynamic_cast<const CNavalObject*>(&looker);
    return !pVessel || !pVessel->GetAI() || !pVessel->GetAI()->IsUnarmed();
}

} // namespace

// Scores how well a weapon type suits a target, from 0 (no use) to 4 (best). GetBestAttackType
// takes the highest score, and CollectUsableWeapons asks for at least 2 below priority 3. A null
// object or a type outside light gun to bomb scores 0.
int32_t CAttackControl::GetAttackTypeSuitability(const CAbstractInteractiveObject* pObject, int32_t eType)
{
    if (!pObject)
        return 0;
    const bool bAircraft = pObject->GetTypeId() == WorldTypeIds::kAirPlane;
    if (eType == AttackNone)
        return bAircraft ? 0 : 1;
    if (eType < AttackLightGun || eType > AttackBomb)
        return 0;
    // The tables have no column for AttackNone, so the type is shifted down by one. Their six
    // columns follow the enum from light gun to bomb, and a change to that order has to be made in
    // each table too.
    const int i = eType - 1;
    static constexpr int kAircraft[6] = {0, 4, 0, 0, 0, 0};
    static constexpr int kWarship[6] = {1, 0, 3, 2, 4, 1};
    static constexpr int kTransport[6] = {1, 0, 3, 1, 4, 1};
    static constexpr int kTrawler[6] = {2, 2, 2, 1, 1, 1};
    static constexpr int kCutter[6] = {3, 3, 1, 1, 1, 1};
    static constexpr int kOtherVessel[6] = {1, 0, 1, 1, 1, 1};
    static constexpr int kBase[6] = {1, 1, 3, 4, 1, 1};
    if (bAircraft)
        return kAircraft[i];
    if (pObject->GetTypeId() == WorldTypeIds::kBase)
        return kBase[i];
    // Both the class and the type id must say vessel before the naval type is trusted to pick a
    // table.
    if (const auto* pVessel = dynamic_cast<const CNavalObject*>(pObject); pVessel && IsVesselObject(*pObject)) {
        switch (pVessel->GetNavalType()) {
        case NAVAL_TYPE_CRUISER:
        case NAVAL_TYPE_DESTROYER: return kWarship[i];
        case NAVAL_TYPE_TRANSPORT:
        case NAVAL_TYPE_SUBMARINE: return kTransport[i];
        case NAVAL_TYPE_TRAWLER: return kTrawler[i];
        case NAVAL_TYPE_CUTTER: return kCutter[i];
        default: return kOtherVessel[i];
        }
    }
    // An object that is no aircraft, base or vessel gets the neutral score, which is too low to
    // beat AttackNone in GetBestAttackType.
    return 1;
}

// Walks the types from AttackNone up and keeps the first with the highest score. AttackNone scores
// 1 for anything but aircraft, so a weapon needs at least 2 to replace it: a vessel rated by
// kOtherVessel ends as AttackNone, a trawler (2, 2, 2, 1, 1, 1) as light gun. For null nothing
// scores and the flak gun stands.
AttackType CAttackControl::GetBestAttackType(const CAbstractInteractiveObject* pObject)
{
    int32_t eBest = AttackFlakGun;
    int32_t nBest = 0;
    for (int32_t e = AttackNone; e <= AttackBomb; ++e) {
        const int32_t n = GetAttackTypeSuitability(pObject, e);
        if (n > nBest) {
            nBest = n;
            eBest = e;
        }
    }
    return static_cast<AttackType>(eBest);
}

// A null object refuses nothing, so callers that need a real target must test for it themselves.
bool CAttackControl::CanAttackObjectType(const CAbstractInteractiveObject* pObject, int32_t eType)
{
    if (!pObject)
        return true;
    // A submerged submarine is open to torpedoes, bombs and the order for everything. These still
    // go through the rules by kind below.
    if (IsSubmergedObject(*pObject) && eType != AttackTorpedo && eType != AttackBomb && eType != AttackAll)
        return false;
    return CanAttackKind(CFilter::KindOf(*pObject), eType);
}

// A list of refusals by kind: a pairing that no test here names is allowed. It looks at neither
// range nor sight, which are left to CanEngage and CanHit.
bool CAttackControl::CanAttackKind(int32_t nKind, int32_t eType)
{
    const bool bGun = eType == AttackLightGun || eType == AttackFlakGun;
    if (bGun && (nKind == kKindCruiser || nKind == kKindDestroyer || nKind == kKindTransport ||
                 nKind == kKindIslandBase))
        return false;
    if ((eType == AttackTorpedo || eType == AttackBomb) && nKind == kKindIslandBase)
        return false;
    if (eType == AttackBomb && nKind != kKindSubmarine)
        return false;
    if (eType == AttackTorpedo && nKind == kKindTorpedoBoat)
        return false;
    // Aircraft are left to light and flak guns. AttackAll passes as well, because it stands for an
    // order and not for a single row.
    if (nKind == kKindAirPlane && !bGun && eType != AttackAll)
        return false;
    return true;
}

// Since CanAttackKind refuses aircraft to the heavier types, a filled light or flak row is what
// normally makes this true. Whether the row is enabled or has ammunition is not asked.
bool CAttackControl::AllowsAirTargets() const
{
    for (int32_t eRow = AttackLightGun; eRow < kRows; ++eRow)
        if (!m_dWeaponList[size_t(eRow)].empty() && CanAttackKind(kKindAirPlane, eRow))
            return true;
    return false;
}

// A coarse test from a given point: one filled row that may attack the target and reaches it is
// enough. Turret angle, sight and ammunition are left to CanHit, so a true result does not promise
// a shot.
bool CAttackControl::CanEngage(const CAbstractInteractiveObject& target, const float3& vFrom) const
{
    // A row held back for the moment still counts: the order that follows
    // the test enables it again.
    const float fDistanceSq = LengthSq(target.GetPosition() - vFrom);
    for (int32_t eRow = AttackLightGun; eRow < kRows; ++eRow) {
        if (m_dWeaponList[size_t(eRow)].empty() || !CanAttackObjectType(&target, eRow))
            continue;
        // Both sides are compared squared, which saves the root. A target exactly at the limit
        // counts as reached.
        const float fReach = GetWeaponDistance(eRow, true);
        if (fDistanceSq <= fReach * fReach)
            return true;
    }
    return false;
}

// Decides whether this one weapon can fire at the object now, as a chain of refusals.
// CollectUsableWeapons and ChooseTarget both rely on it as their last word before a weapon is
// offered a target.
bool CAttackControl::CanHit(const CWeaponState& state, const CAbstractInteractiveObject* pObject, bool bVisible) const
{
    CWeaponObject* pWeapon = state.GetWeapon();
    if (!pWeapon || !pObject)
        return false;
    const AttackType eType = state.GetAttackType();
    // A target the owner does not see can still be fired at when a spotter of another relation
    // than the target's is looking at it. Light and flak guns get no such help and need the
    // owner's own sight.
    if (!bVisible) {
        bool bSpotted = false;
        for (uint32_t i = 0; i < pObject->GetLookerCount() && !bSpotted; ++i) {
            const CAbstractInteractiveObject* pLooker = pObject->GetLooker(i);
            bSpotted = pLooker && pLooker->GetRelation() != pObject->GetRelation() && IsSpotter(*pLooker);
        }
        if (!bSpotted || eType == AttackLightGun || eType == AttackFlakGun)
            return false;
    }
    const float3 vFrom = EngageFirePosition(*pWeapon);
    float3 v = pObject->GetPosition() - vFrom;
    // Range is taken from the full distance, before the height is dropped for vessels below.
    if (LengthSq(v) > GetEffectiveDistance(state) * GetEffectiveDistance(state))
        return false;
    // Against vessels the direction is levelled, so the height of the gun above the target does
    // not tilt what the torpedo and turret tests receive.
    if (IsVesselObject(*pObject))
        v.y = 0.0f;
    const float fLength = std::sqrt(LengthSq(v));
    // A target straight above or below, or at the same point, leaves no length to divide by. The
    // forward axis stands in.
    const float3 vDirection = fLength > 0.0f ? v / fLength : float3{0.0f, 0.0f, 1.0f};
    // Torpedoes depend on the angle of the whole vessel as well as the launcher's, so without an
    // owner they are refused.
    if (eType == AttackTorpedo && (!m_pOwner || !m_pOwner->IsInTorpedoAngleRange(vDirection)))
        return false;
    if (!pWeapon->GetTurret()->CanFireAt(vDirection))
        return false;
    const int32_t nKind = CFilter::KindOf(*pObject);
    if (eType == AttackHeavyGun && (nKind == kKindTorpedoBoat || nKind == kKindSkerrow))
        return false;
    // Sight is traced for bases alone. Vessels hidden behind other vessels have already been
    // dropped by Engage.
    if (pObject->GetTypeId() == WorldTypeIds::kBase && !pWeapon->HasLineOfSight(pObject->GetPosition(), kEngageBlockers))
        return false;
    return state.IsUsable();
}

// Fills the list that both line-of-fire tests read. The count is reset first, so a missing filter
// or owner leaves an empty list and nothing blocks. The entries are plain pointers to what is
// visible now, so the list has to be gathered again for each step.
void CAttackControl::GatherLineOfFireVessels()
{
    m_dwLineOfFireCount = 0;
    if (!m_pFilter || !m_pOwner)
        return;
    CAbstractInteractiveObject* found[kMaxVessels];
    // Relation 0 is taken before relation 2, so its vessels get the places first when the list
    // reaches kLineOfFireVessels.
    for (int32_t nRelation : {0, 2}) {
        const uint32_t n = m_pFilter->GetVisibleObjects(WorldTypeIds::kNaval, nRelation, found, kMaxVessels);
        for (uint32_t i = 0; i < n && m_dwLineOfFireCount < kLineOfFireVessels; ++i)
            if (found[i] != m_pOwner)
                m_lineOfFire[m_dwLineOfFireCount++] = found[i];
    }
}

// Tests the centre line from owner to target against the gathered vessels. It needs an owner and a
// fresh GatherLineOfFireVessels, both of which Engage provides.
bool CAttackControl::IsLineOfFireBlocked(const CAbstractInteractiveObject& target) const
{
    // The owner's size widens the obstacles, up to a cap: a radius of 200 counts as 150 and adds
    // 75 at each end of the box along its z axis, a radius of 100 adds 50.
    const float r = std::min(m_pOwner->GetBoundingRadius(), 150.0f);
    for (uint32_t i = 0; i < m_dwLineOfFireCount; ++i) {
        const CAbstractInteractiveObject* pOther = m_lineOfFire[i];
        if (pOther == &target)
            continue;
        AABB box = pOther->GetPhysicsBounds();
        box.m_vcMin.z -= r * 0.5f;
        box.m_vcMax.z += r * 0.5f;
        if (SegmentIntersectsBox(m_pOwner->GetPosition(), target.GetPosition(), box, pOther->GetWorldMatrixRelative()))
            return true;
    }
    return false;
}

// The test for a free line between two points. It gathers the vessels itself, so it needs no
// earlier call, but it replaces the list Engage uses. The margin grows the boxes up and down, and
// no target is exempt: an end point inside a gathered vessel's box is not clear.
bool CAttackControl::IsLineOfFireClear(const float3& vFrom, const float3& vTo, float fMargin)
{
    GatherLineOfFireVessels();
    for (uint32_t i = 0; i < m_dwLineOfFireCount; ++i) {
        AABB box = m_lineOfFire[i]->GetPhysicsBounds();
        box.m_vcMin.y -= fMargin;
        box.m_vcMax.y += fMargin;
        if (SegmentIntersectsBox(vFrom, vTo, box, m_lineOfFire[i]->GetWorldMatrixRelative()))
            return false;
    }
    return true;
}

// One step of the fight: gather the visible enemies, drop those that can't be fought, rank the
// rest in m_dTargets and pass them to AttackTargets. The list is rebuilt on each call, so changes
// made to it do not outlast the step.
void CAttackControl::Engage()
{
    if (!m_pOwner || !m_pFilter)
        return;
    if (!m_bAlarmed)
        Alarm();
    // The buffer has room for the three limits together, because each query appends behind the
    // results of the one before.
    CAbstractInteractiveObject* found[kMaxVessels + kMaxAirPlanes + kMaxBases];
    uint32_t n = m_pFilter->GetVisibleObjects(WorldTypeIds::kNaval, 1, found, kMaxVessels);
    n += m_pFilter->GetVisibleObjects(WorldTypeIds::kAirPlane, 1, found + n, kMaxAirPlanes);
    n += m_pFilter->GetVisibleObjects(WorldTypeIds::kBase, 1, found + n, kMaxBases);
    const AttackType eOrder = m_tBattleBehaviorParams.m_eAttackType;
    const bool bTorpedoBoat = m_pOwner->GetObjectType() == kKindTorpedoBoat && m_iNeedShotsCount[AttackTorpedo] > 0;
    // The friendly and neutral vessels a line of fire may cross, once per step.
    GatherLineOfFireVessels();
    m_dTargets.clear();
    for (uint32_t i = 0; i < n; ++i) {
        CAbstractInteractiveObject* pObject = found[i];
        if (IsVesselObject(*pObject) && IsLineOfFireBlocked(*pObject))
            continue;
        // An aircraft is dropped once its centre is deeper than its own radius below height zero:
        // with a radius of 10 it stays at -5 and goes at -11.
        if (pObject->GetTypeId() == WorldTypeIds::kAirPlane &&
            (pObject->GetPosition().y < -pObject->GetBoundingRadius() || pObject->IsExcludedFromEnemySearch()))
            continue;
        STargetInfo info;
        info.pTarget.Reset(pObject);
        const AttackType eBest = eOrder == AttackNone ? GetBestAttackType(pObject) : eOrder;
        info.m_eAttackType = eBest;
        // Priority 1 marks a target for which no weapon type stood out and no type was ordered.
        // Ordered targets are raised to 2 or 3 below.
        info.m_eAttackPriority = eOrder == AttackNone && eBest == AttackNone ? 1 : 0;
        // Nearer targets score higher: one 3000 away gets 47000.
        info.fScore = 50000.0f - std::sqrt(LengthSq(pObject->GetPosition() - m_pOwner->GetPosition()));
        info.bVisible = m_pFilter->IsVisible(pObject);
        for (const STargetInfo& ordered : m_tBattleBehaviorParams.targets) {
            if (ordered.Get() == pObject) {
                info.m_eAttackType = ordered.m_eAttackType;
                info.fScore = ordered.fScore;
                // A target named in the battle order takes the order's type and score, and ranks
                // above those merely found, whatever priority it was given.
                info.m_eAttackPriority = std::max(ordered.m_eAttackPriority, 2);
                break;
            }
        }
        // Vessels left at priority 0 are not taken up unordered, except by a torpedo boat that
        // still has torpedo shots to fire. Aircraft and bases stay in at priority 0.
        if (IsVesselObject(*pObject) && info.m_eAttackPriority == 0 && !bTorpedoBoat)
            continue;
        m_dTargets.push_back(info);
    }
    // The stable sort keeps equal targets in the order found: vessels, aircraft, bases. The
    // position matters later, as ShareLimit gives earlier targets more.
    std::stable_sort(m_dTargets.begin(), m_dTargets.end(), [](const STargetInfo& a, const STargetInfo& b) {
        if (a.m_eAttackPriority != b.m_eAttackPriority)
            return a.m_eAttackPriority > b.m_eAttackPriority;
        return a.fScore > b.fScore;
    });
    // At level 0 the fight is limited to the best target, which then has a share limit of 1.
    if (m_eAIAttackAgressionLevel == 0 && m_dTargets.size() > 1)
        m_dTargets.resize(1);
    // A row stays marked as used until its weapons are all ready again. An empty row passes the
    // test and is cleared too.
    for (int32_t i = 0; i < kRows; ++i)
        if (std::all_of(m_dWeaponList[i].begin(), m_dWeaponList[i].end(),
                        [](const auto& p) { return p->GetFireStatus() == Ready; }))
            m_bRowUsed[i] = false;
    AttackTargets(m_dTargets);
}

// Splits a row among n targets in falling parts, 1/(i+1) over the sum of 1/k, so the parts add up
// to 1. For three targets the sum is 1.833 and the limits are about 0.545, 0.273 and 0.182. With
// no targets the limit is 1.
float CAttackControl::ShareLimit(uint32_t i, uint32_t n)
{
    float H = 0.0f;
    for (uint32_t k = 1; k <= n; ++k)
        H += 1.0f / float(k);
    return H > 0.0f ? 1.0f / (float(i + 1) * H) : 1.0f;
}

// AttackNone and types without a row of their own, which an order may carry, count as nobody
// firing.
uint32_t CAttackControl::FiringAt(int32_t eType, const CAbstractInteractiveObject* pTarget) const
{
    if (eType <= AttackNone || eType >= kRows)
        return 0;
    return static_cast<uint32_t>(std::count_if(m_dWeaponList[eType].begin(), m_dWeaponList[eType].end(),
                                               [pTarget](const auto& p) {
                                                   return p->GetFireStatus() == Firing && p->GetTarget() == pTarget;
                                               }));
}

// Hands out weapons in two passes. The first serves ordered targets, priority 2 and up, within
// their share limits; the second offers guns that are still ready to the best target ChooseTarget
// finds.
void CAttackControl::AttackTargets(std::vector<STargetInfo>& targets)
{
    const auto n = static_cast<uint32_t>(targets.size());
    std::vector<CWeaponState*> usable;
    for (uint32_t i = 0; i < n; ++i) {
        const STargetInfo& t = targets[i];
        CAbstractInteractiveObject* pTarget = t.Get();
        if (!pTarget || t.m_eAttackPriority < 2 || IsExcludedTarget(pTarget))
            continue;
        // A torpedo order of priority 3 is not held to a share and may use the whole row.
        const float fLimit =
            t.m_eAttackPriority == 3 && t.m_eAttackType == AttackTorpedo ? 1.0f : ShareLimit(i, n);
        const int32_t eRow = t.m_eAttackType;
        const size_t dwRowSize = eRow > AttackNone && eRow < kRows ? m_dWeaponList[eRow].size() : 0;
        // With three of four guns already firing the share is 0.75, above the 0.545 of the first
        // of three targets, so it gets no more now. A type without a row gives a share of 0 and is
        // not held back.
        const float fShare = dwRowSize ? float(FiringAt(eRow, pTarget)) / float(dwRowSize) : 0.0f;
        if (fShare > fLimit)
            continue;
        usable.clear();
        CollectUsableWeapons(t, usable);
        for (size_t k = 0; k < usable.size(); ++k) {
            // The third value rises along the list: four weapons under a limit of 0.545 get about
            // 0, 0.136, 0.273 and 0.409. A weapon may collect offers from several targets before
            // one is taken.
            usable[k]->AddCandidate({pTarget, float3{0.0f, 0.0f, 0.0f}, fLimit * float(k) / float(usable.size())});
            m_bRowUsed[usable[k]->GetAttackType()] = true;
        }
    }
    // The offers of the first pass are settled here, before the second pass reads the fire status.
    for (auto& row : m_dWeaponList)
        for (auto& pState : row)
            pState->TakeBestCandidate();

    // From here on the type says what suits the target best and no longer what was ordered, and
    // ChooseTarget matches rows against it. The battle order keeps its own entries unchanged.
    for (STargetInfo& t : targets)
        t.m_eAttackType = GetBestAttackType(t.Get());
    // This pass ends with the heavy guns, while CollectUsableWeapons goes on to torpedoes.
    for (int32_t eRow = AttackLightGun; eRow <= AttackHeavyGun; ++eRow) {
        if (!m_bRowEnabled[eRow] || m_iNeedShotsCount[eRow] < 1)
            continue;
        for (uint32_t j = 0; j < m_dWeaponList[eRow].size(); ++j) {
            CWeaponState& state = *m_dWeaponList[eRow][j];
            if (state.GetFireStatus() != Ready || float(GetAmmoPercent(eRow, j)) < m_fCriticalAmmoProc)
                continue;
            const int32_t nChosen = ChooseTarget(eRow, state, targets);
            if (nChosen < 0)
                continue;
            state.AddCandidate({targets[size_t(nChosen)].Get(), float3{0.0f, 0.0f, 0.0f}, 1.0f});
            m_bRowUsed[eRow] = true;
        }
    }
    for (auto& row : m_dWeaponList)
        for (auto& pState : row)
            pState->TakeBestCandidate();
}

// Appends the weapons that may fire at the target, with stricter rules the lower its priority. The
// caller clears the list. The pointers belong to m_dWeaponList and last no longer than the table.
void CAttackControl::CollectUsableWeapons(const STargetInfo& target, std::vector<CWeaponState*>& out) const
{
    const CAbstractInteractiveObject* pTarget = target.Get();
    const int32_t p = target.m_eAttackPriority;
    const bool bAircraft = pTarget && pTarget->GetTypeId() == WorldTypeIds::kAirPlane;
    for (int32_t eRow = AttackLightGun; eRow <= AttackTorpedo; ++eRow) {
        if (bAircraft && eRow != AttackFlakGun)
            continue;
        if (eRow != target.m_eAttackType && p == 0)
            continue;
        if (!m_bRowEnabled[eRow] || m_iNeedShotsCount[eRow] < 1)
            continue;
        // Priority 3 binds the choice to the ordered type, while priority 2 may draw on other rows
        // that suit the target.
        if (p == 3 && !RowMatches(eRow, target.m_eAttackType))
            continue;
        // Below priority 3 a row must score at least 2, so against a trawler the first three types
        // qualify. Priority 3 overrides a poor score.
        const int32_t nSuits = GetAttackTypeSuitability(pTarget, eRow);
        if (nSuits < 2 && p < 3)
            continue;
        // A vessel the player can control does not spend torpedoes on its own account: that takes
        // a priority 3 target.
        if (eRow == AttackTorpedo && p < 3 && (nSuits < 2 || (m_pOwner && m_pOwner->IsPlayerControllable())))
            continue;
        for (uint32_t j = 0; j < m_dWeaponList[eRow].size(); ++j) {
            CWeaponState* pState = m_dWeaponList[eRow][j].get();
            if (pState->GetFireStatus() != Ready)
                continue;
            // The ammunition reserve is kept from targets below priority 2. An ordered target may
            // use it up.
            if (float(GetAmmoPercent(eRow, j)) < m_fCriticalAmmoProc && p < 2)
                continue;
            if (!CanAttackObjectType(pTarget, eRow) || !CanHit(*pState, pTarget, target.bVisible))
                continue;
            out.push_back(pState);
            // One launcher per target.
            if (eRow == AttackTorpedo)
                return;
        }
    }
}

// Returns the index of the best target this weapon can hit, or -1 when it has no weapon object or
// nothing qualifies.
int32_t CAttackControl::ChooseTarget(int32_t eRow, const CWeaponState& state,
                                     const std::vector<STargetInfo>& targets) const
{
    const CWeaponObject* pWeapon = state.GetWeapon();
    if (!pWeapon)
        return -1;
    const float3 vFrom = EngageFirePosition(*pWeapon);
    int32_t nBest = -1;
    float fBest = 0.0f;
    for (size_t i = 0; i < targets.size(); ++i) {
        const STargetInfo& t = targets[i];
        const CAbstractInteractiveObject* pTarget = t.Get();
        if (!pTarget || IsExcludedTarget(pTarget) || !CanAttackObjectType(pTarget, eRow))
            continue;
        const float d = std::sqrt(LengthSq(pTarget->GetPosition() - vFrom));
        const float fBonus = t.m_eAttackPriority == 3 ? 1000.0f : t.m_eAttackPriority == 2 ? 500.0f : 0.0f;
        const bool bMatch = RowMatches(eRow, t.m_eAttackType) && t.m_eAttackType != AttackNone;
        const bool bGun = eRow == AttackLightGun || eRow == AttackFlakGun;
        // Light and flak guns ignore targets better suited to other weapons once these are beyond
        // 1.3 times the row's attack distance.
        if (bGun && !bMatch && d > 1.3f * GetAttackDistance(eRow))
            continue;
        // A matching type is worth 2500 units of distance: a match at 6000 gives 46500 and beats a
        // mismatch at 4000 with 46000. Priority 2 adds 500 and priority 3 adds 1000.
        const float fValue = 50000.0f - d + (bMatch ? 2500.0f : 0.0f) + fBonus;
        // CanHit comes last, so it runs just for targets that would take the lead. On equal values
        // the earlier, higher ranked target stays.
        if (fValue > 0.0f && fValue > fBest && CanHit(state, pTarget, t.bVisible)) {
            fBest = fValue;
            nBest = static_cast<int32_t>(i);
        }
    }
    return nBest;
}

} // namespace NAI
