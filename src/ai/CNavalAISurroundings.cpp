// The look at the surroundings a vessel's AI takes once a second: where the
// nearest enemies are, whether a torpedo boat lays smoke or zigzags in its
// next run, and to which side the ship should rather turn when it must
// avoid something, weighing the ships, islands and land on either beam.
#include "ai/CFilter.h"
#include "ai/CNavalAI.h"
#include "ai/CNavalBaseControl.h"
#include "ai/CNavalGroupControl.h"
#include "ai/ObjectKinds.h"
#include "naval/CNavalObject.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Descs.h"
#include "world/WorldObjectRegistry.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace NAI {

namespace navalaisurroundings {

using namespace objectkind;

// Capacity of the sight list and also the cap on islands weighed in one look.
constexpr uint32_t kSeen = 50;
constexpr float kNearTarget = 800.0f;
constexpr float kHostileWatch = 1500.0f;
constexpr float kIslandWeight = 5.0f;
constexpr float kLandWeight = 10.0f;
constexpr float kSideHold = 5.0f;
// Bit 12 alone; CNavalBaseControl::ProbeLand also strikes bit 26, so the two probes can differ at
// the same spot.
constexpr uint32_t kLandMask = 0x1000;

// What an own ship of a type is worth before others count.
float OwnWeight(int32_t nType)
{
    switch (nType) {
    case kLineCruiser:
    case kCruiser:
    case kAuxiliaryCruiser: return 5.0f;
    case kDestroyer:
    case kSubmarine: return 3.0f;
    case kTrawler: return 2.0f;
    default: return 1.0f;
    }
}

// What another ship counts on its beam; 0 for the kinds left out.
float OtherWeight(int32_t nType)
{
    switch (nType) {
    case kLineCruiser:
    case kCruiser:
    case kAuxiliaryCruiser:
    case kTransport: return 5.0f;
    case kDestroyer:
    case kSubmarine: return 3.0f;
    case kTrawler: return 2.0f;
    case kTorpedoBoat: return 1.0f;
    default: return 0.0f;
    }
}

} // namespace navalaisurroundings

// Subtracting the ship's position and then projecting on the matrix rows undoes its placement: x
// runs across the ship, z along the keel with the stern negative. The rows must be of unit length
// and at right angles; then the length of the result is the true distance, which WeighSurroundings
// relies on.
float3 CNavalAI::ToOwnFrame(const float3& vWorld) const
{
    const float4x3 m = m_pNavalObject->GetWorldMatrix();
    const float3 d = vWorld - m_pNavalObject->GetPosition();
    return {Dot(d, m.Row(0)), Dot(d, m.Row(1)), Dot(d, m.Row(2))};
}

// For velocities and courses: the same projection without subtracting the position, which would
// falsify a pure direction.
float3 CNavalAI::DirectionToOwnFrame(const float3& vWorld) const
{
    const float4x3 m = m_pNavalObject->GetWorldMatrix();
    return {Dot(vWorld, m.Row(0)), Dot(vWorld, m.Row(1)), Dot(vWorld, m.Row(2))};
}

// A ruling from DecideEnemies goes before the relations. Without one, friend against enemy is
// hostile in either direction, and a ship of some other relation has no foes here.
bool CNavalAI::IsHostileVessel(const CAbstractInteractiveObject* pOther) const
{
    bool bEnemies = false;
    if (WorldServices::Get().DecideEnemies(m_pNavalObject, pOther, bEnemies))
        return bEnemies;
    const int32_t nOwn = m_pNavalObject->GetRelation();
    if (nOwn == RELATION_FRIEND)
        return pOther->GetRelation() == RELATION_ENEMY;
    if (nOwn == RELATION_ENEMY)
        return pOther->GetRelation() == RELATION_FRIEND;
    return false;
}

void CNavalAI::RecordNearestEnemies()
{
    std::array<CAbstractInteractiveObject*, navalaisurroundings::kSeen> seen{};
    const uint32_t n = m_pFilter->GetVisibleObjects(WorldTypeIds::kNaval, RELATION_ENEMY, seen.data(), seen.size());
    const float3 P = m_pNavalObject->GetPosition();
    // Just the first n slots are sorted; those behind them are still null and the comparison would
    // dereference them. Squared distances give the same order without a root.
    std::sort(seen.begin(), seen.begin() + n, [&P](const CAbstractInteractiveObject* a, const CAbstractInteractiveObject* b) {
        return LengthSq(a->GetPosition() - P) < LengthSq(b->GetPosition() - P);
    });
    for (uint32_t i = 0; i < std::min<uint32_t>(n, m_dNearestEnemies.size()); ++i) {
        NearestEnemy& record = m_dNearestEnemies[i];
        record.bValid = true;
        record.bSecond = false;
        record.vPosition = seen[i]->GetPosition();
        record.vDirection = seen[i]->GetDirection();
        record.fMaxSpeed = seen[i]->GetMaxPhysicalSpeed();
        record.eObjectType = seen[i]->GetObjectType();
    }
}

// Fills the weights of the two beams and, on the way, sets the torpedo boat's smoke and zigzag
// flags from the same pass over the visible ships. The caller must have checked the vessel and the
// filter for null.
CNavalAI::SideWeights CNavalAI::WeighSurroundings()
{
    using namespace navalaisurroundings;
    SideWeights sums;
    const int32_t nOwn = m_pNavalObject->GetObjectType();
    // With a stop distance of 100, L is 200: ships weigh out to 400 and count double nearer than
    // 200.
    const float L = 2.0f * m_pNavalObject->stop_distance;
    float W = OwnWeight(nOwn);
    const bool bUnarmed = IsUnarmed();
    // Hostile ships near by: astern or abeam, torpedo boats apart.
    bool bBoatAstern = false, bBoatAbeam = false, bShipAstern = false, bShipAbeam = false;
    std::array<CAbstractInteractiveObject*, kSeen> seen{};
    const uint32_t n = m_pFilter->GetVisibleObjects(WorldTypeIds::kNaval, 3, seen.data(), seen.size());
    for (uint32_t i = 0; i < n; ++i) {
        CAbstractInteractiveObject* pOther = seen[i];
        if (pOther == m_pNavalObject)
            continue;
        const float3 q = ToOwnFrame(pOther->GetPosition());
        const float e = Length(q);
        // The lower bound on e keeps the division below from running into zero when both positions
        // coincide.
        if (IsHostileVessel(pOther) && e < kHostileWatch && e > 1e-6f) {
            // This is the cosine of the angle off the bow. Below -0.7 lies more than about 134
            // degrees from ahead, and -0.5 to 0.5 spans 60 to 120 degrees; ships between these
            // sectors set no flag.
            const float k = q.z / e;
            const bool bBoat = pOther->GetObjectType() == kTorpedoBoat;
            if (k < -0.7f)
                (bBoat ? bBoatAstern : bShipAstern) = true;
            else if (k > -0.5f && k < 0.5f)
                (bBoat ? bBoatAbeam : bShipAbeam) = true;
        }
        const CNavalAI* pOtherAI = AIOf(dynamic_cast<const CNavalObject*>(pOther));
        // Ships that follow this one do not push it aside, though the hostile check above has
        // already looked at them.
        if (pOtherAI && pOtherAI->m_pLeader == this)
            continue;
        float w = OtherWeight(pOther->GetObjectType());
        if (w <= 0.0f)
            continue;
        // This compares relations directly, so neutrals fall under it as well, unlike in
        // IsHostileVessel.
        if (pOther->GetRelation() != m_pNavalObject->GetRelation()) {
            if (bUnarmed)
                continue;
            // An armed ship stands up to its own worth of others first.
            if (W > 0.0f) {
                // A cruiser starts with W = 5. A first foreign destroyer takes it to 2, a foreign
                // cruiser then to -3, and neither weighs; the next foreign ship counts in full.
                // The order in which the filter lists ships therefore decides which are absorbed,
                // even those too far away to weigh.
                W -= w;
                w = 0.0f;
            }
        }
        if (e > 2.0f * L)
            continue;
        if (e < L)
            w *= 2.0f;
        (q.x > 0.0f ? sums.fPositive : sums.fNegative) += w;
    }
    const bool bBoat = nOwn == kTorpedoBoat;
    m_bSmokeInAttack = bBoat && bShipAstern;
    // Hostile torpedo boats astern or abeam rule the zigzag out, while the smoke flag does not
    // depend on them.
    m_bZigZagInAttack = bBoat && !bBoatAstern && !bBoatAbeam && bShipAbeam;
    // Islands: the map knows them all, whoever sees them.
    const auto& islands = WorldObjectRegistry::GetList(WorldObjectRegistry::kIslands);
    for (uint32_t i = 0; i < std::min<uint32_t>(islands.GetSize(), kSeen); ++i) {
        const CAbstractInteractiveObject* pIsland = islands[i];
        if (!pIsland)
            continue;
        const float3 q = ToOwnFrame(pIsland->GetPosition());
        // The bounding radius is taken off so that a large island counts from its shore rather
        // than from its centre.
        if (Length(q) - pIsland->GetBoundingRadius() < 2.0f * L)
            (q.x > 0.0f ? sums.fPositive : sums.fNegative) += kIslandWeight;
    }
    return sums;
}

// Four rays along the diagonals of the ship's frame; land struck within
// their length weighs on its side. The land-ahead flag holds only while the
// movement target is near, land was struck and no ray points at the target.
bool CNavalAI::ProbeSurroundingLand(SideWeights& sums, const float3& vToTarget, bool bTargetNear) const
{
    // Spares four raycasts where there is neither island nor iceberg; the sums then stay as they
    // were.
    if (!CNavalBaseControl::EnvironmentHasIslands() && !CNavalBaseControl::IslandsOrIcebergsRegistered())
        return false;
    const float4x3 m = m_pNavalObject->GetWorldMatrix();
    const float3 X = m.Row(0), Z = m.Row(2);
    float fLength = 4.0f * m_pNavalObject->stop_distance;
    // A leader looks further ahead by the size of its formation, since the ships behind it need
    // room too.
    if (m_eAIStatus == StatusLeader && m_pNavalGroupControl)
        fLength += 3.0f * m_pNavalGroupControl->GetFormationRadius();
    const float3 P = m_pNavalObject->GetPosition();
    bool bHit = false, bTowardsTarget = false;
    for (const float sx : {1.0f, -1.0f}) {
        for (const float sz : {1.0f, -1.0f}) {
            float3 dir = X * sx + Z * sz;
            // The sum of two unit axes is about 1.41 long, so it is normalised to make fLength a
            // true distance and the dot product below a cosine.
            dir = dir * (1.0f / std::max(Length(dir), 1e-6f));
            rigid::RaycastHit hit;
            if (fLength > 0.0f &&
                PhysicsAPI::Instance().RaycastClosest(P, dir, fLength, navalaisurroundings::kLandMask, hit) &&
                hit.distance <= fLength) {
                (sx > 0.0f ? sums.fPositive : sums.fNegative) += navalaisurroundings::kLandWeight;
                bHit = true;
            }
            if (Dot(dir, vToTarget) > 0.5f)
                bTowardsTarget = true;
        }
    }
    return bTargetNear && bHit && !bTowardsTarget;
}

// Compares the beams and passes the side on to the active control. Because the comparison is
// strict, one island of weight 5 does not move a large ship, while one ray on land with 10 does;
// for a torpedo boat a destroyer's 3 is enough.
void CNavalAI::ChooseAvoidSide(const SideWeights& sums, bool bLandAhead, float fStep)
{
    CNavalBaseControl* pControl = GetActiveControl();
    if (!pControl)
        return;
    const float fThreshold = m_pNavalObject->GetObjectType() == objectkind::kTorpedoBoat ? 1.5f : 5.0f;
    const float D = sums.fNegative - sums.fPositive;
    int32_t eSide = CNavalBaseControl::kTurnSideNone;
    if (D > fThreshold)
        eSide = CNavalBaseControl::kTurnSideNegative;
    else if (D < -fThreshold)
        eSide = CNavalBaseControl::kTurnSidePositive;
    const int32_t eHeld = pControl->GetForcedTurnSide();
    // Applies to a change to no side as well. As long as the timer runs, the control keeps both
    // its old side and its old land-ahead flag. A look that agrees with the held side falls
    // through and zeroes the timer, so the wish to change must last without a break.
    if (eHeld != CNavalBaseControl::kTurnSideNone && eSide != eHeld) {
        // A change of mind waits until it has been held long enough.
        if (m_fAvoidSideHoldTimer < navalaisurroundings::kSideHold) {
            m_fAvoidSideHoldTimer += fStep;
            return;
        }
    }
    pControl->SetForcedTurnSide(eSide, bLandAhead);
    m_fAvoidSideHoldTimer = 0.0f;
}

// The order matters: the ships and islands fill the sums, the land rays add to them, and only then
// are they stored and compared.
void CNavalAI::AssessSurroundings(float fStep)
{
    if (!m_pNavalObject || !m_pFilter || m_bAIDead)
        return;
    const float3 P = m_pNavalObject->GetPosition();
    const float2 target = GetTargetPos();
    // The target is a point in the plane, so its y is the world's z; height is left out.
    float3 vToTarget(target.x - P.x, 0.0f, target.y - P.z);
    const float fTarget = Length(vToTarget);
    // On top of the target there is no direction, and a zero vector stands in for a division by
    // zero.
    vToTarget = fTarget > 1e-6f ? vToTarget * (1.0f / fTarget) : float3(0.0f, 0.0f, 0.0f);
    RecordNearestEnemies();
    SideWeights sums = WeighSurroundings();
    const bool bLandAhead = ProbeSurroundingLand(sums, vToTarget, fTarget < navalaisurroundings::kNearTarget);
    m_lastSideWeights = sums;
    ChooseAvoidSide(sums, bLandAhead, fStep);
}

} // namespace NAI
