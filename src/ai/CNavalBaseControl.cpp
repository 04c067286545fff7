/*
 * Holds the state common to the steering controls and turns their wishes into engine and rudder
 * orders for the vessel. Update sets the speed limit for the frame and clears the obstacle
 * influence; ApplyToVessel later bounds the powers and rudder angle and hands them to the owner.
 * The setters keep the speed limits consistent, and the lists hold linked controls, excluded
 * obstacles and way nodes. An obstacle map and a path finder are shared by all instances and live
 * from the first control to the last.
 */
#include "ai/CNavalBaseControl.h"

#include "ai/CObstacleMap.h"
#include "ai/CWavePathFinder.h"
#include "config/FrameValues.h"
#include "naval/CNavalObject.h"
#include "naval/CNavalRoolSection.h"
#include "physics/PhysicsAPI.h"
#include "view/CCamera.h"
#include "view/CCameraDynamicObject.h"
#include "world/IslandTriangles.h"
#include "world/WorldObjectRegistry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace NAI {

namespace {

// What all steering controls share: the island map and the path finder,
// built with the first control and freed with the last.
struct SharedSteering {
    // Decides the lifetime of the two pointers below, which this struct owns.
    uint32_t dwInstances = 0;
    AI::CWavePathFinder* pFinder = nullptr;
    AI::CObstacleMap* pMap = nullptr;
    ARRAY<DebugObstacleShape> debugShapes;
};

SharedSteering& Shared()
{
    static SharedSteering shared;
    return shared;
}

// Land and group 26: what the land probes strike.
constexpr uint32_t kLandProbeMask = (1u << 12) | (1u << 26);

// NaN becomes 0; anything else is held within [lo, hi].
float ClampFinite(float f, float lo, float hi)
{
    // Tested first because every comparison with NaN is false and std::clamp would let it through.
    // Infinities are caught by the clamp.
    if (std::isnan(f))
        return 0.0f;
    return std::clamp(f, lo, hi);
}

} // namespace

// The sensitivity matches the full angle: 20 degrees are pi/9, and times 9/pi that makes 1. The
// finder is created before the map, whose Init takes it.
CNavalBaseControl::CNavalBaseControl(CNavalObject* pOwner)
    : m_fMaximumMoveRotationAngle(std::numbers::pi_v<float>), m_pOwner(pOwner),
      m_fRuddersSensebility(9.0f / std::numbers::pi_v<float>), m_fRudderDeadAngle(5.0f * kDegree),
      m_fRudderFullAngle(20.0f * kDegree)
{
    SharedSteering& shared = Shared();
    ++shared.dwInstances;
    if (!shared.pFinder)
        shared.pFinder = new AI::CWavePathFinder();
    if (!shared.pMap) {
        shared.pMap = new AI::CObstacleMap();
        shared.pMap->Init(shared.pFinder);
        shared.pMap->Build();
    }
}

CNavalBaseControl::~CNavalBaseControl()
{
    SharedSteering& shared = Shared();
    // The test for zero comes first so that the unsigned count cannot wrap round.
    if (shared.dwInstances > 0 && --shared.dwInstances == 0) {
        delete shared.pFinder;
        shared.pFinder = nullptr;
        delete shared.pMap;
        shared.pMap = nullptr;
        shared.debugShapes.SetSize(0);
    }
}

uint32_t CNavalBaseControl::GetInstanceCount() { return Shared().dwInstances; }
// Null before the first control exists and again after the last is gone, so the pointer must not
// be kept beyond that.
AI::CObstacleMap* CNavalBaseControl::GetObstacleMap() { return Shared().pMap; }
AI::CWavePathFinder* CNavalBaseControl::GetPathFinder() { return Shared().pFinder; }
ARRAY<DebugObstacleShape>& CNavalBaseControl::DebugShapes() { return Shared().debugShapes; }

bool CNavalBaseControl::EnvironmentHasIslands() { return !IslandTriangles::IsEmpty(); }

bool CNavalBaseControl::IslandsOrIcebergsRegistered()
{
    return GetWorldObjectCount(WorldTypeIds::kIsland) + GetWorldObjectCount(WorldTypeIds::kIceberg) > 0;
}

// The distance is written on a hit alone and may be null; after a miss the caller's value is
// unchanged.
bool CNavalBaseControl::ProbeLand(const float3& vOrigin, const float3& vDirection, float fLength, float* pDistance)
{
    rigid::RaycastHit hit;
    if (!PhysicsAPI::Instance().RaycastClosest(vOrigin, vDirection, fLength, kLandProbeMask, hit))
        return false;
    if (pDistance)
        *pDistance = hit.distance;
    return true;
}

void CNavalBaseControl::Update(float fStep)
{
    InitTypeParameters();
    m_fRotatingTimeLast += fStep;
    const float fPhysical = m_pOwner ? m_pOwner->GetMaxPhysicalSpeed() : m_fMaximumSpeed;
    // The lowest limit wins: 20 allowed, 30 physical and 12 needed give 12. Without an owner the
    // allowed speed stands in for the physical one.
    m_fCurrMaximumSpeed = std::max(0.0f, std::min({m_fMaximumSpeed, fPhysical, m_fNeededSpeed}));
    // Starts from zero each frame, so that influences of the last one do not add up.
    m_vObstaclesInfluence = float3(0.0f, 0.0f, 0.0f);
    if (m_bDebugDraw)
        DebugDraw();
}

// Small craft keep one radius, others two, and nobody less than 60: a radius of 50 gives 60 for a
// trawler but 100 for a larger ship.
float CNavalBaseControl::GetSafeDistance() const
{
    if (!m_pOwner)
        return 60.0f;
    const float r = m_pOwner->GetBoundingRadius();
    switch (m_pOwner->GetObjectType()) {
    case kObjectTypeTrawler:
    case kObjectTypeTorpedoBoat:
    case kObjectTypeSkerrow: return std::max(60.0f, r);
    default: return std::max(60.0f, 2.0f * r);
    }
}

bool CNavalBaseControl::IgnoresPassDistanceFor(const CAbstractInteractiveObject* pObject) const
{
    (void)pObject;
    return true;
}

void CNavalBaseControl::SetMaximumSpeed(float fValue)
{
    // A negative value stands for 100; the small tolerance keeps a rounding error just below zero
    // from being taken for it.
    if (fValue < -0.000001f)
        fValue = 100.0f;
    m_fMaximumSpeed = fValue;
    // Overwrites the needed speed too, so SetNeededSpeed has to be called after this, not before.
    m_fNeededSpeed = std::max(fValue, 0.0f);
}

void CNavalBaseControl::SetNeededSpeed(float fValue)
{
    // The upper bound is raised to zero because std::clamp requires its bounds in order.
    m_fNeededSpeed = std::clamp(fValue, 0.0f, std::max(0.0f, m_fMaximumSpeed));
}

void CNavalBaseControl::SetEnemyAvoidDistance(int32_t nType, float fDistance)
{
    // Keeps the largest distance ever given; a later smaller one changes the table but not this.
    if (fDistance > m_fEnemyAvoidingDist)
        m_fEnemyAvoidingDist = fDistance;
    // Type 0 addresses the whole table except coast artillery, which has to be set by its own
    // number.
    if (nType == 0) {
        for (uint32_t i = 0; i < kObjectTypeCount; ++i)
            if (i != OBJECT_TYPE_COAST_ARTILLERY)
                m_fEnemyAvoidDistanceTable[i] = fDistance;
    } else if (nType > 0 && static_cast<uint32_t>(nType) < kObjectTypeCount) {
        m_fEnemyAvoidDistanceTable[nType] = fDistance;
    }
}

// Bounded from above alone; ApplyToVessel deals with negative values and NaN.
void CNavalBaseControl::SetMaxRuddersDeviation(float fValue) { m_fMaxRuddersDeviation = std::min(fValue, 1.0f); }

int32_t CNavalBaseControl::GetNavalType() const { return m_pOwner ? m_pOwner->GetNavalType() : NAVAL_TYPE_ALL; }

void CNavalBaseControl::InitNavalMaximumSpeed()
{
    if (!m_pOwner)
        return;
    m_fNavalMaximumSpeed = m_pOwner->GetMaxPhysicalSpeed();
    m_bNavalMaximumSpeedInited = true;
}

float CNavalBaseControl::GetClampedResultSpeed() const
{
    return std::clamp(m_fResultTargetSpeed, 0.0f, std::max(0.0f, m_fNavalMaximumSpeed));
}

// Takes out one entry per call and stops, as the indices are no longer valid after RemoveAt. An
// unknown control changes nothing.
void CNavalBaseControl::RemoveRefControl(CNavalBaseControl* pControl)
{
    for (uint32_t i = 0; i < m_dRefControls.GetSize(); ++i) {
        if (m_dRefControls[i] == pControl) {
            m_dRefControls.RemoveAt(i);
            return;
        }
    }
}

CNavalBaseControl* CNavalBaseControl::GetRefControl(uint32_t dwIndex) const
{
    return dwIndex < m_dRefControls.GetSize() ? m_dRefControls[dwIndex] : nullptr;
}

void CNavalBaseControl::RemoveExcludedObstacle(CAbstractInteractiveObject* pObject)
{
    for (uint32_t i = 0; i < m_dExcludedObstacles.GetSize(); ++i) {
        if (m_dExcludedObstacles[i] == pObject) {
            m_dExcludedObstacles.RemoveAt(i);
            return;
        }
    }
}

// Compares addresses in both lists. RemoveExcludedObstacle touches the first list alone, so a
// mission's exclusion outlasts it.
bool CNavalBaseControl::IsExcludedObstacle(const CAbstractInteractiveObject* pObject) const
{
    const auto holds = [pObject](const ARRAY<CAbstractInteractiveObject*>& list) {
        return std::find(list.begin(), list.end(), pObject) != list.end();
    };
    return holds(m_dExcludedObstacles) || holds(m_dMissionExcludedObstacles);
}

void CNavalBaseControl::RemoveFirstWayNode()
{
    if (!m_dWayNodes.IsEmpty())
        m_dWayNodes.RemoveAt(0);
}

void CNavalBaseControl::ApplyToVessel()
{
    if (m_bControlLocked || !m_pOwner)
        return;
    m_fPowerEngineLeft = ClampFinite(m_fPowerEngineLeft, -1.0f, 1.0f);
    m_fPowerEngineRight = ClampFinite(m_fPowerEngineRight, -1.0f, 1.0f);
    // Powers closer than 0.01 count as equal, and the left one then serves for both.
    if (std::fabs(m_fPowerEngineLeft - m_fPowerEngineRight) > 0.01f)
        m_pOwner->SetSpeedPair(m_fPowerEngineLeft, m_fPowerEngineRight);
    else
        m_pOwner->SetSpeed(m_fPowerEngineLeft);
    // A limit restored from a damaged state may be NaN or negative.
    const float fLimit = ClampFinite(m_fMaxRuddersDeviation, 0.0f, 1.0f);
    // With a limit of 0.5 a wish of 0.8 becomes 0.5; a NaN limit has become 0 and holds the rudder
    // amidships.
    m_fRuddersAngle = ClampFinite(m_fRuddersAngle, -fLimit, fLimit);
    auto* pSection = static_cast<CNavalRoolSection*>(
        m_pOwner->GetComponent(NavalKind::FromCode(NavalKind::kRoolSection), 0));
    // A fast ship going astern does not first sweep its rudder back through
    // amidships.
    if (pSection && m_pOwner->GetMaxPhysicalSpeed() > 27.0f && IsMovingBackwards() &&
        m_fRuddersAngle * pSection->GetAngle() < -0.001f)
        pSection->ResetAngle();
    m_pOwner->SetRudder(m_fRuddersAngle);
}

void CNavalBaseControl::DebugDraw()
{
    auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera);
    if (!pCamera || !m_pOwner)
        return;
    constexpr uint32_t kRouteColour = 0xFF00FF00u, kTargetColour = 0xFFFFFF00u, kShapeColour = 0xFFFF4040u;
    std::vector<LineVertex> lines;
    const auto line = [&lines](const float3& a, const float3& b, uint32_t dwColour) {
        lines.push_back({a, dwColour});
        lines.push_back({b, dwColour});
    };
    const float3 p = m_pOwner->GetPosition();
    line(p, p + m_vResultTargetDirection * 300.0f, kTargetColour);
    float3 prev = p;
    for (const WayNode& node : m_dWayNodes) {
        line(prev, node.m_vPosition, kRouteColour);
        line(node.m_vPosition, node.m_vPosition + node.m_vDirection * 20.0f, kRouteColour);
        prev = node.m_vPosition;
    }
    for (const DebugObstacleShape& shape : DebugShapes()) {
        // Shapes are given in their own plane around the origin; the placement carries them into
        // the world.
        const auto placed = [&shape](float x, float z) { return TransformPoint(float3(x, 0.0f, z), shape.mPlacement); };
        if (shape.eKind == DebugObstacleShape::kRectangle) {
            const float w = shape.vSize.x, l = shape.vSize.y;
            const float3 c[4] = {placed(-w, -l), placed(w, -l), placed(w, l), placed(-w, l)};
            for (int i = 0; i < 4; ++i)
                line(c[i], c[(i + 1) % 4], kShapeColour);
        } else {
            // Sixteen steps of 22.5 degrees close the ellipse.
            for (int i = 0; i < 16; ++i) {
                const float a0 = float(i) * 22.5f * kDegree, a1 = float(i + 1) * 22.5f * kDegree;
                line(placed(shape.vSize.x * std::cos(a0), shape.vSize.y * std::sin(a0)),
                     placed(shape.vSize.x * std::cos(a1), shape.vSize.y * std::sin(a1)), kShapeColour);
            }
        }
    }
    // The list is shared, so the first control to draw shows the shapes of all and empties it.
    // Without a camera or owner it is left as it is.
    DebugShapes().SetSize(0);
    // The count passed on is 16 bits wide. 0xFFFE is the largest even number that fits, so no
    // batch splits the two ends of a line.
    for (size_t i = 0; i < lines.size(); i += 0xFFFE)
        pCamera->DrawLineList(lines.data() + i, nullptr, uint16_t(std::min<size_t>(0xFFFE, lines.size() - i)));
}

} // namespace NAI
