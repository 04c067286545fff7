#pragma once
#include "ai/WayNode.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Saveable.h"
#include "core/Vector.h"

#include <cstdint>

class CAbstractInteractiveObject;
class CNavalObject;

namespace AI {
class CObstacleMap;
class CWavePathFinder;
} // namespace AI

namespace NAI {

// A route never holds more nodes than this; further nodes are dropped.
inline constexpr uint32_t kMaxWayNodes = 500;

class CFilter;

// A shape the obstacle avoidance records for the debug drawing.
struct DebugObstacleShape {
    enum Kind : int32_t { kEllipse = 0, kRectangle = 1 };
    int32_t eKind = kEllipse;
    float3 vCenter{0.0f, 0.0f, 0.0f};
    float2 vSize{0.0f, 0.0f};
    float4x3 mPlacement{};
    float2 vExtra{0.0f, 0.0f};
};

// Turns what the naval AI wants (a route of way nodes, a speed) into the two
// engine powers and the rudder the ship understands, keeping clear of land.
// Every ship the computer sails owns one; the single-ship and group controls
// derive from it. Split by concern: this file pair holds the data, the
// setters, the base update and the hand-over; CNavalBaseControlLaw.cpp the
// steering law of one step; CNavalBaseControlRoute.cpp the route;
// CNavalBaseControlSave.cpp the saved state.
class CNavalBaseControl : public SaveLoadSystem::Saveable {
public:
    // Move types.
    enum MoveType : int32_t { kMoveNormal = 0, kMoveSnake = 1, kMoveTurnOnSpot = 2, kMoveAstern = 3, kMoveArrived = 4 };
    enum ForcedTurnSide : int32_t { kTurnSideNone = 0, kTurnSideNegative = 1, kTurnSidePositive = 2 };
    static constexpr uint32_t kObjectTypeCount = 26;
    static constexpr float kDegree = 3.14159265358979f / 180.0f;
    // Object kinds the clearances tell apart.
    static constexpr int32_t kObjectTypeTrawler = 8;
    static constexpr int32_t kObjectTypeTorpedoBoat = 9;
    static constexpr int32_t kObjectTypeSkerrow = 10;

    explicit CNavalBaseControl(CNavalObject* pOwner);
    ~CNavalBaseControl() override;
    CNavalBaseControl(const CNavalBaseControl&) = delete;
    CNavalBaseControl& operator=(const CNavalBaseControl&) = delete;

    bool TransferState(SaveLoadSystem::State* pState) override;

    virtual void Enable() { m_bEnabled = true; }
    virtual void Disable() { m_bEnabled = false; }
    // The base update: per-type constants, timers, this step's speed limit.
    virtual void Update(float fStep);
    virtual void AddWayNode(const float3& vPosition, const float3& vDirection, float fTolerance, float fTime);
    virtual void MoveToPoint(const float3& vPosition, bool bExact, float fTolerance, float fTime);
    // A single course to a point: one node of state 0 (the steering may
    // pass it by once it is behind), unlike a route's ordinary nodes.
    void SetCourse(const float3& vPosition, float fTolerance, float fTime);
    virtual bool IsPointReached(const float2& vPoint, float fRadius) const;
    virtual void ClearWayNodes() { m_dWayNodes.SetSize(0); }
    virtual bool IsLandDanger() const { return m_bLandDanger; }
    virtual bool IsShipTooClose() const { return m_bShipTooClose; }
    virtual void Notify() {}
    // The clearance asked of the island map and the path finder.
    virtual float GetSafeDistance() const;
    virtual bool IgnoresPassDistanceFor(const CAbstractInteractiveObject* pObject) const;
    virtual bool CanReverse(bool bForce);
    virtual bool NeedEngineTurn(float fAngle, float fSpeed) const;
    virtual bool CanSteerByEngines() const;
    virtual bool IsGroupControl() const { return false; }
    virtual void DebugDraw();

    // ---- setters and queries of the naval AI and scripts ----
    void SetMaximumSpeed(float fValue);
    void SetNeededSpeed(float fValue);
    void SetEnemyAvoidDistance(int32_t nType, float fDistance);
    void SetEnginePowers(float fLeft, float fRight) { m_fPowerEngineLeft = fLeft; m_fPowerEngineRight = fRight; }
    void SetRuddersAngle(float fAngle) { m_fRuddersAngle = fAngle; }
    void SetMaxRuddersDeviation(float fValue);
    float GetGlobalObstaclesPassDistance() const { return m_fGlobalObstaclesPassDistance; }
    void SetGlobalObstaclesPassDistance(float f) { m_fGlobalObstaclesPassDistance = f; }
    int32_t GetForcedTurnSide() const { return m_eForcedTurnSide; }
    void SetForcedTurnSide(int32_t eSide, bool bFrom90) { m_eForcedTurnSide = eSide; m_bForcedTurnFrom90 = bFrom90; }
    void StartSnake() { m_bSnakeMode = true; m_fSnakeStrength = 1.0f; }
    void StopSnake() { m_bSnakeMode = false; }
    bool IsSnakeMode() const { return m_bSnakeMode; }
    void SetReversEnable(bool b) { m_bReversEnable = b; }
    void LockControl() { m_bControlLocked = true; }
    void UnlockControl() { m_bControlLocked = false; }
    bool IsControlLocked() const { return m_bControlLocked; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetDebugDraw(bool b) { m_bDebugDraw = b; }
    void TakeAiSerial(uint32_t dwSerial) { m_dwAiSerial = dwSerial; }
    void SetFilter(CFilter* pFilter) { m_pFilter = pFilter; }
    CNavalObject* GetOwner() const { return m_pOwner; }
    int32_t GetNavalType() const;
    float GetNavalMaximumSpeed() const { return m_fNavalMaximumSpeed; }
    void InitNavalMaximumSpeed();
    int32_t GetMoveType() const { return m_eMoveType; }
    float GetMinCollisionTime() const { return m_fMinCollisionTime; }
    float3 GetResultTargetDirection() const { return m_vResultTargetDirection; }
    float GetClampedResultSpeed() const;
    void SetWaitingDir(const float3& v) { m_vWaitingDir = v; }
    void AddRefControl(CNavalBaseControl* pControl) { m_dRefControls.Add(pControl); }
    void RemoveRefControl(CNavalBaseControl* pControl);
    CNavalBaseControl* GetRefControl(uint32_t dwIndex) const;
    uint32_t GetRefControlCount() const { return m_dRefControls.GetSize(); }
    void AddExcludedObstacle(CAbstractInteractiveObject* pObject) { m_dExcludedObstacles.Add(pObject); }
    void RemoveExcludedObstacle(CAbstractInteractiveObject* pObject);
    void ClearExcludedObstacles() { m_dExcludedObstacles.SetSize(0); }
    void AddMissionExcludedObstacle(CAbstractInteractiveObject* pObject) { m_dMissionExcludedObstacles.Add(pObject); }
    void ClearMissionExcludedObstacles() { m_dMissionExcludedObstacles.SetSize(0); }
    bool IsExcludedObstacle(const CAbstractInteractiveObject* pObject) const;
    ARRAY<WayNode>& GetWayNodes() { return m_dWayNodes; }
    const ARRAY<WayNode>& GetWayNodes() const { return m_dWayNodes; }
    void RemoveFirstWayNode();
    // Object references become world ids before a save, and back after a load.
    bool PrepareSave();
    // A loaded state's move type, speeds and directions are checked: what
    // is no number or out of range is refused, logged and made sane.
    void CheckLoadedSteering();
    bool ResolveAfterLoad();

    // The hand-over of this step's powers and rudder to the ship: the last
    // action of every derived update.
    void ApplyToVessel();

    // ---- the steering law of one step (CNavalBaseControlLaw.cpp) ----
    void InitTypeParameters();
    float GetHeadingError(const float3& vDirection) const;
    float GetRudderCommand(float fError) const;
    float2 ComputeEnginePowers(float fCurrentSpeed, float fWantedSpeed, float fTurnDemand) const;
    float GetTurnSpeed(float fAngle) const;
    float GetSpeedToNode(float fDistance, float fTimeLeft) const;
    bool IsMovingBackwards() const;
    float GetYawRate() const;
    void UpdateMoveType(const WayNode& node);
    bool SteerToNode(const WayNode& node);
    void HoldPosition();

    // ---- obstacle avoidance (CNavalBaseControlAvoid.cpp, CNavalBaseControlEncounter.cpp) ----
    // What the encounter prediction finds: the time to contact (1000: none),
    // the side (0 none, 1 hull, 2 the leg to the route's end) and the
    // closest distance of the other's swept bow to our own bow (1000000: none).
    struct Encounter {
        float fTime = 1000.0f;
        int32_t nSide = 0;
        float fClosest = 1000000.0f;
    };
    // The correction of the wanted direction for what lies in the way (land,
    // ships, islands, icebergs, batteries), this step's speed limit and the
    // avoidance flags; true when the target point itself is blocked by a ship.
    bool ComputeObstacleInfluence(const float3* pTarget);
    Encounter PredictEncounter(const CAbstractInteractiveObject* pOther, float fScale, bool bOwnLimits) const;
    // The nearest land along the hull's three lines (or straight at the
    // point), at least fMinLength long; 1000000 when nothing is struck.
    float GetLandDistance(const float3& vPoint, float fMinLength, bool bDirect) const;
    bool NeedGiveWay(const CAbstractInteractiveObject* pOther, bool bAlready, float fDistance) const;
    float GetPassDistanceFor(const CAbstractInteractiveObject* pOther) const;
    bool IgnoresSmallEnemy(const CAbstractInteractiveObject* pOther) const;
    bool UpdateObstacleNear(float fDistance);
    // The angle of a world point off the bow (0 dead ahead, positive to starboard).
    float GetBearingOfPoint(const float3& vPoint) const;
    static void RecordDebugShape(const DebugObstacleShape& shape);

    bool IsObstacleNear() const { return m_bObstacleNear; }
    bool IsGivingWay() const { return m_bGivingWay; }
    bool IsReversEnabled() const { return m_bReversEnable; }
    float3 GetObstaclesInfluence() const { return m_vObstaclesInfluence; }
    float GetNearestObstacleDist() const { return m_fNearestObstacleDist; }

    // ---- the route (CNavalBaseControlRoute.cpp) ----
    void CopyWayNodes(const ARRAY<WayNode>* pNodes);
    void FollowWayNodes(float fStep);
    bool CheckCourse();
    // How many points of a leg of this length the course check tests: one
    // every 50 units or less, starting at the ship.
    static uint32_t CourseSampleCount(float fLength);
    void DropPathPoints();
    bool PruneWayNodes();
    float2 GetTargetPoint() const;
    bool IsPointFree(bool bProbeLand, float x, float z) const;
    bool IsPointOnLand(float x, float z) const;
    float2 ClearPointFromLand(float x, float z) const;

    // ---- process-wide state of all controls ----
    static uint32_t GetInstanceCount();
    static AI::CObstacleMap* GetObstacleMap();
    static AI::CWavePathFinder* GetPathFinder();
    static ARRAY<DebugObstacleShape>& DebugShapes();
    // Whether the environment lists islands (the map has something to hold).
    static bool EnvironmentHasIslands();
    // Whether islands or icebergs are registered as world objects.
    static bool IslandsOrIcebergsRegistered();
    // A downward or sideways land probe; true on a hit, with its distance.
    static bool ProbeLand(const float3& vOrigin, const float3& vDirection, float fLength, float* pDistance = nullptr);

    // Fields read by tests and derived controls.
    float GetPowerEngineLeft() const { return m_fPowerEngineLeft; }
    float GetPowerEngineRight() const { return m_fPowerEngineRight; }
    float GetRuddersAngle() const { return m_fRuddersAngle; }
    float GetResultTargetSpeed() const { return m_fResultTargetSpeed; }
    float GetCurrMaximumSpeed() const { return m_fCurrMaximumSpeed; }
    float GetMaximumSpeed() const { return m_fMaximumSpeed; }
    float GetNeededSpeed() const { return m_fNeededSpeed; }
    float GetMaxRuddersDeviation() const { return m_fMaxRuddersDeviation; }
    float GetEnemyAvoidDistance(uint32_t nType) const { return nType < kObjectTypeCount ? m_fEnemyAvoidDistanceTable[nType] : 0.0f; }
    float GetEnemyAvoidingDist() const { return m_fEnemyAvoidingDist; }
    float GetRudderDeadAngle() const { return m_fRudderDeadAngle; }
    float GetRudderFullAngle() const { return m_fRudderFullAngle; }
    float3 GetWaitingDir() const { return m_vWaitingDir; }

protected:
    struct AvoidStep;
    void ProbeLandAhead(const float3* pTarget, AvoidStep& step);
    void AvoidShips(const float3* pTarget, AvoidStep& step);
    void AvoidShip(const float3* pTarget, CNavalObject& other, AvoidStep& step);
    void UpdateGivingWay(AvoidStep& step);
    void AvoidIslands(const float3* pTarget, AvoidStep& step);

    static float SignedSpeed(const float3& vVelocity, const float3& vDirection);
    float StopDistance() const;
    float ReplanClearance(uint32_t k, uint32_t m, float r) const;
    bool ReplanTo(uint32_t dwNode, const float3& vFrom);

    float m_fMaximumMoveRotationAngle;
    float3 m_vResultTargetDirection{0.0f, 0.0f, 1.0f};
    float m_fResultTargetSpeed = 0.0f;
    bool m_bDebugDraw = false;
    bool m_bLandDanger = false;
    bool m_bShipTooClose = false;
    uint32_t m_dwAiSerial = 0;
    CNavalObject* m_pOwner;
    CFilter* m_pFilter = nullptr;
    ARRAY<CNavalBaseControl*> m_dRefControls;
    ARRAY<uint32_t> m_dRefControlsID;
    bool m_bEnabled = false;
    ARRAY<WayNode> m_dWayNodes;
    float m_fCurrMaximumSpeed = 100.0f;
    float m_fMaximumSpeed = 100.0f;
    float m_fNeededSpeed = 100.0f;
    float3 m_vObstaclesInfluence{0.0f, 0.0f, 0.0f};
    float m_fGlobalObstaclesPassDistance = 0.0f;
    float m_fPowerEngineLeft = 0.0f;
    float m_fPowerEngineRight = 0.0f;
    float m_fRuddersAngle = 0.0f;
    float m_fRuddersSensebility;
    int32_t m_eMoveType = kMoveNormal;
    bool m_bReversMode = false;
    float m_fRotatingTimeLast = 0.0f;
    float m_fGivingWayHisterTime = 0.0f;
    float m_fGivingWayTimer = 0.0f;
    float3 m_vWaitingDir{0.0f, 0.0f, 0.0f};
    bool m_bReversEnable = true;
    float m_fRotatingHisterTime = 0.0f;
    bool m_bExactDirectionMoveMode = false;
    bool m_bGivingWay = false;
    float m_fMinCollisionTime = 1000.0f;
    int32_t m_eForcedTurnSide = kTurnSideNone;
    bool m_bForcedTurnFrom90 = false;
    ARRAY<CAbstractInteractiveObject*> m_dExcludedObstacles;
    ARRAY<CAbstractInteractiveObject*> m_dMissionExcludedObstacles;
    ARRAY<uint32_t> m_dExcludedObstaclesID;
    ARRAY<uint32_t> m_dMissionExcludedObstaclesID;
    float m_fSnakeStrength = 1.0f;
    float m_fSnakePhase = 1.0f;
    bool m_bSnakeMode = false;
    float m_fMaxRuddersDeviation = 1.0f;
    bool m_bTypeParamsInited = false;
    float m_fCourseCheckTime = 0.0f;
    float m_fCourseRefreshTime = 0.0f;
    float m_fLandDangerEstimateTime = 0.0f;
    bool m_bControlLocked = false;
    float m_fEnemyAvoidDistanceTable[kObjectTypeCount] = {};
    float m_fNavalMaximumSpeed = 100.0f;
    bool m_bNavalMaximumSpeedInited = false;
    float m_fEnemyAvoidingDist = 0.0f;
    bool m_bAvoidShips = true;
    bool m_bObstacleNear = false;
    bool m_bReverseToPoint = false;
    float m_fAvoidShipsTimer = 0.0f;
    float m_fRudderDeadAngle;
    float m_fRudderFullAngle;
    float m_fNearestObstacleDist = 1000000.0f;
    float m_fGivingWaySpeed = 30.0f;
};

} // namespace NAI
