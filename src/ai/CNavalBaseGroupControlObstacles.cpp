// What lies in the formation's way: ships inside its footprint that a
// member or the leader would meet, islands ahead of a member, and land
// along each ship's heading.
#include "ai/CNavalBaseGroupControl.h"

#include "naval/CNavalObject.h"
#include "physics/PhysicsAPI.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>

namespace NAI {

namespace {

constexpr uint32_t kGroupMostCollected = 50;
constexpr uint32_t kGroupLandRayMask = 1u << 12;
constexpr float kGroupMeetingTime = 5.0f;

// Casts one level ray from the ship and reports whether it hits. The heading's vertical part is
// dropped and the rest brought to unit length, so (3, 4, 0) becomes (1, 0, 0).
bool GroupLandAlong(const CNavalObject& ship, const float3& vHeading, float fRange)
{
    const float3 flat(vHeading.x, 0.0f, vHeading.z);
    const float l = Length(flat);
    // Written as negated comparisons so that NaN is turned away too; a heading that points
    // straight up or down has no level part and counts as no land.
    if (!(l > 1e-6f) || !(fRange > 0.0f))
        return false;
    float3 origin = ship.GetPosition();
    // The ray starts at height 0.1 whatever the ship's own height is, so pitch and heave do not
    // move it.
    origin.y = 0.1f;
    rigid::RaycastHit hit;
    return PhysicsAPI::Instance().RaycastClosest(origin, flat * (1.0f / l), fRange, kGroupLandRayMask, hit) != nullptr;
}

} // namespace

// Returns 0 for a free way, 1 for an island, land or a slow ship to be met, and 2 for a ship to be
// met that is under way or is a member out of formation. A 1 outranks a 2: the search goes on
// after a 2, and the land rays at the end can still replace it.
int32_t CNavalBaseGroupControl::CheckObstacles(bool bCheckAhead)
{
    if (!m_pLeader)
        return 0;
    float fMinX = 0.0f, fMaxX = 0.0f, fMinZ = 0.0f;
    bool bAny = false;
    for (uint32_t i = 0; i < GetMemberCount(); ++i) {
        const CNavalControl* pMember = GetMember(i);
        if (!pMember || !pMember->GetOwner())
            continue;
        const float3 L = ToFormation(pMember->GetOwner()->GetPosition());
        // The first member seeds the bounds. Without bAny the starting zeros would count as a
        // position, and members at x 100 and 300 would span 0 to 300.
        fMinX = bAny ? std::min(fMinX, L.x) : L.x;
        fMaxX = bAny ? std::max(fMaxX, L.x) : L.x;
        fMinZ = bAny ? std::min(fMinZ, L.z) : L.z;
        bAny = true;
    }
    // A radius of 400 widens the footprint by 100 on both sides and at the low z end. There is no
    // upper z limit, so ships far along positive z are bounded by the collecting box alone.
    const float e = 0.25f * m_fFormationRadius;
    fMinX -= e;
    fMaxX += e;
    fMinZ -= e;

    thread_local WorldObjectRegistry::ObjectArray objects;
    objects.clear();
    const float3 P = m_pLeader->GetPosition();
    const float h = 2.0f * m_fFormationRadius, hi = h + 500.0f;
    CollectObjectsInBox(WorldTypeIds::kNaval, P - float3(h, h, h), P + float3(h, h, h), objects, kGroupMostCollected);
    // Ships fill the front of the array and islands are added behind them, so this count is what
    // tells the two kinds apart below. The two collecting calls must keep this order.
    const size_t nShips = objects.size();
    CollectObjectsInBox(WorldTypeIds::kIsland, P - float3(hi, hi, hi), P + float3(hi, hi, hi), objects, kGroupMostCollected);
    const bool bIslandFound = objects.size() > nShips;

    int32_t result = 0;
    for (size_t k = 0; k < objects.size(); ++k) {
        CAbstractInteractiveObject* pObject = objects[k];
        auto* pShip = k < nShips ? dynamic_cast<CNavalObject*>(pObject) : nullptr;
        const bool bIsland = k >= nShips && pObject;
        if ((!pShip && !bIsland) || pObject == m_pLeader)
            continue;
        const float R = pObject->GetBoundingRadius();
        if (pShip) {
            const float3 L = ToFormation(pShip->GetPosition());
            if (L.x < fMinX || L.x > fMaxX || L.z < fMinZ)
                continue;
        }
        bool bMemberMeets = false, bOwnMember = false, bOutside = false, bReturning = false, bSkip = false;
        // A member that is in formation is no obstacle to its own group, so finding it ends the
        // loop and drops the object.
        for (uint32_t i = 0; i < GetMemberCount() && !bSkip; ++i) {
            const CNavalControl* pMember = GetMember(i);
            const CNavalObject* pMemberShip = pMember ? pMember->GetOwner() : nullptr;
            if (!pMemberShip)
                continue;
            const MemberState eState = GetMemberState(i);
            if (pObject == pMemberShip) {
                bOwnMember = true;
                bOutside = eState != MemberState::InFormation;
                bReturning = eState == MemberState::Returning;
                bSkip = eState == MemberState::InFormation;
            } else if (pShip) {
                bMemberMeets = bMemberMeets || pMember->PredictEncounter(pShip, 1.0f, false).fTime < kGroupMeetingTime;
            } else {
                const float3 v = pObject->GetPosition() - pMemberShip->GetPosition();
                const float d = Length(v);
                // The member is inside the island's bounding radius and the island's centre lies
                // ahead. With R 300 and a centre 200 away dead ahead this returns 1; with the
                // centre astern the dot product is negative and the search goes on. The lower
                // limit on d avoids a division by zero.
                if (d < R && d > 1e-6f && Dot(pMemberShip->GetDirection(), v * (1.0f / d)) > 0.0f)
                    return 1;
            }
        }
        if (bSkip || !pShip)
            continue;
        const bool bLeaderMeets = PredictEncounter(pShip, 1.0f, false).fTime < kGroupMeetingTime;
        if (bMemberMeets || bLeaderMeets || bReturning) {
            // A ship at speed 4 gives 1 and ends the search, one at speed 8 gives 2. An own member
            // out of formation gives 2 even when stopped.
            if (Length(pShip->GetVelocity()) < 5.0f && !(bOwnMember && bOutside)) {
                result = 1;
                break;
            }
            result = 2;
        }
    }

    if (EnvironmentHasIslands() || bIslandFound) {
        const float fSafe = GetSafeDistance();
        const auto blocked = [&](const CNavalObject& ship) {
            // A stop distance of 150 with a safe distance of 200 gives a range of 300; a stop
            // distance of 80 gives 200.
            const float fRange = std::max(2.0f * ship.stop_distance, fSafe);
            return GroupLandAlong(ship, ship.GetDirection(), fRange) ||
                   (bCheckAhead && GroupLandAlong(ship, m_pLeader->GetDirection(), fRange));
        };
        bool bHit = blocked(*m_pLeader);
        for (uint32_t i = 0; i < GetMemberCount() && !bHit; ++i)
            if (const CNavalControl* pMember = GetMember(i); pMember && pMember->GetOwner())
                bHit = blocked(*pMember->GetOwner());
        if (bHit) {
            // Set here and not cleared when the rays find nothing. The early return for an island
            // ahead of a member does not set it.
            m_bIslandDetour = true;
            return 1;
        }
    }
    return result;
}

} // namespace NAI
