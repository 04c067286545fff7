#pragma once
#include "ai/CAttackControl.h"
#include "ai/CDetectionAlarm.h"
#include "ai/FilterObject.h"
#include "ai/NavalAIAccess.h"
#include "ai/NavalAITypes.h"
#include "core/Saveable.h"
#include "naval/INavalSearchlightAI.h"
#include "naval/NavalServices.h"
#include "naval/NavalStepEvents.h"

#include <sigc++/signal.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CNavalObject;

namespace NAI {

class CAttackControl;
class CFilter;
class CNavalBaseControl;
class CNavalControl;
class CNavalGroupControl;
struct MoveBehaviorParams;

// The mind of one vessel: it owns the vessel's steering controls, its
// attack control and its target filter, keeps the ship's behaviour, its
// enemies, its group links and its equipment, and thinks once per call of
// Update. Every vessel owns exactly one.
//
// Split by concern: this file pair holds the data, construction and the
// accessors; CNavalAIUpdate.cpp the per-frame step and the repair shares;
// CNavalAIRules.cpp the pair tests and weapon rules; CNavalAIEquipment.cpp
// the smoke screen, the searchlights, detection and the behaviour's target
// table.
//
// The vessel calls Update from its hull body's physics step, which the
// multicore scheduler runs on a worker: the AI's signals reach the vessel's
// script signals through the vessel's step events, on the main thread.
class CNavalAI : public SaveLoadSystem::Saveable,
                 public INavalAI,
                 public INavalAIAccess,
                 public INavalSearchlightAI {
public:
    static constexpr uint32_t kAttackTypes = 7;
    static constexpr uint32_t kObjectTypes = 26;
    static constexpr uint32_t kPriorityEntries = 8;
    static constexpr uint32_t kMaxChildVessels = 15;
    static constexpr float kDefaultAttackDistance = 300.0f;
    static constexpr float kDefaultMaxDistance = 3000.0f;

    // A step or handler of the per-frame update that later parts of the AI
    // fill in; an empty one is skipped.
    using Step = void (CNavalAI::*)(float fStep);

    explicit CNavalAI(CNavalObject* pOwner);
    ~CNavalAI() override;
    CNavalAI(const CNavalAI&) = delete;
    CNavalAI& operator=(const CNavalAI&) = delete;

    // The naval AIs alive in the process.
    static uint32_t GetInstanceCount() noexcept;
    // Raised when the last object of another side that the player's side
    // saw is gone; once for the whole process.
    static sigc::signal<void()>& NoEnemiesSignal();
    // Forgets the remembered count of seen enemies (a new mission).
    static void ResetNoEnemiesWatch() noexcept;

    // ---- INavalAI ----
    void Update(float fStep) override;
    void OnMaxSpeedChanged(float fSpeed) override;
    void SetRepairSpread(bool bSpread) override { m_bAutoRepair = bSpread; }
    bool KeepsEnginesRunning() const override;
    bool IsUnarmed() const override;
    void LeaveAggressorList() override { RemoveFromAggressorLists(); }
    void JoinAggressorList() override;
    void OnOwnerDead() override;
    const CAbstractInteractiveObject* GetCurrentTarget() const override;
    INavalTargetFilter* GetFilter() const override;

    // ---- the saved game (CNavalAISave.cpp) ----
    // Object pointers become world-object ids (the owned parts' too).
    void PrepareSave() override;
    // Every saved member under its own key; the owned parts as child
    // states. Loaded counts are held to their limits and out-of-range
    // enumeration words refused.
    bool TransferState(SaveLoadSystem::State* pState) override;
    // The ids back to objects, release connections renewed; entries whose
    // object is gone are dropped. Nothing for a dead vessel.
    void FinishLoading() override;
    SaveLoadSystem::Saveable* GetSavedState() override { return this; }

    // ---- INavalAIAccess ----
    int32_t GetBehaviour() const override { return m_eNavalAIBehavior; }
    int32_t GetStatus() const override { return m_eAIStatus; }
    CNavalBaseControl* GetSingleControl() const override;
    CNavalBaseControl* GetGroupControl() const override;
    bool ShouldGiveWay(const CNavalObject& own, const INavalAIAccess* pOther) const override;

    // ---- INavalSearchlightAI ----
    void ClearSearchlightBehaviour() override { m_eNavalSearchLightBehavior = SearchLightNone; }
    CAbstractInteractiveObject* GetSearchlightTarget() const override;

    // ---- accessors ----
    CNavalBaseControl* GetActiveControl() const;
    CNavalControl* GetCommonControl() const noexcept { return m_pNavalCommonControl.get(); }
    CNavalGroupControl* GetNavalGroupControl() const noexcept { return m_pNavalGroupControl.get(); }
    CAttackControl* GetAttackControl() const noexcept { return m_pAttackControl.get(); }
    CFilter* GetTargetFilter() const noexcept { return m_pFilter.get(); }
    float GetMaxFireDistance(int32_t eType) const;
    float GetMaxAttackDistance(uint32_t dwShip, int32_t eType) const;
    uint32_t GetWeaponCount(uint32_t dwShip, int32_t eType) const;
    bool HasNoShotsLeft(int32_t eType) const;
    void SetDefaultSpeed(float fSpeed);
    void SetMaxSpeedFromVessel();
    void Enable(bool bOn);
    bool IsEnabled() const noexcept { return m_bEnabled; }
    void UnlockControl();
    bool IsControlLocked() const noexcept { return m_bControlLocked; }
    int32_t GetRouteKind() const;
    CNavalObject* GetNavalObject() const noexcept { return m_pNavalObject; }
    int32_t GetInstanceIndex() const noexcept { return m_iInstanceIndex; }
    uint32_t GetWayPointsCount() const noexcept { return static_cast<uint32_t>(m_dMainWayPoints.size()); }
    int32_t GetBattleBehavior() const noexcept { return m_eAIBattleBehavior; }
    void SetBattleBehavior(int32_t e) noexcept { m_eAIBattleBehavior = static_cast<AIBattleBehavior>(e); }
    CAbstractInteractiveObject* GetLastRecognizedObject() const;
    void SetLastDetectedObject(CAbstractInteractiveObject* pObject);
    CAbstractInteractiveObject* GetLastDetectedObject() const;
    int32_t GetLastDetectedObjectType() const;
    void SetWasLeader(bool b) noexcept { m_bWasLeader = b; }
    bool WasLeader() const noexcept { return m_bWasLeader; }
    void SetCriticalHP(float f) noexcept { m_fCriticalHP = f; }
    void SetAlarmMessageTime(float f) noexcept { m_fAlarmMessageTime = f; }
    void SetAlarmDetectionsCount(int32_t n) noexcept { m_detection.SetAlarmThreshold(n); }
    void SetDetectionObjectType(int32_t n) noexcept { m_detection.SetAwaitedKind(n); }
    void SetAutoTorpedoAvoiding(bool b) noexcept { m_bAutoTorpedoAvoidingMode = b; }
    void SetAirAttackingMode(bool b) noexcept { m_bAirAttackingMode = b; }
    void SetAutoRepair(bool b) noexcept { m_bAutoRepair = b; }
    void SetPriorAttackTargetsType(int32_t n) noexcept { m_tNavalAIBehaviorParams.m_ePriorAttackTargetsType = n; }
    bool IsRetreating() const noexcept { return m_eNavalAIBehavior == BehaviorRetreat; }
    bool IsStaying() const noexcept { return m_eNavalAIBehavior == BehaviorStay; }
    bool IsFollowingRoute() const noexcept { return m_eNavalAIBehavior == BehaviorWaypoints; }
    bool IsMoving() const noexcept;
    bool IsKeepingHeading() const noexcept { return m_eNavalAIBehavior == BehaviorKeepHeading; }
    bool IsCovering() const noexcept { return m_eNavalAIBehavior == BehaviorCover; }
    bool IsAttacking() const noexcept;
    bool HasNoBehavior() const noexcept { return m_eNavalAIBehavior == BehaviorLedByLeader; }
    void ClearDefendedTarget();
    bool IsZigZag() const;
    void SetZigZag(bool bOn);
    void StopControl();
    void RequestBombDrop();
    CAbstractInteractiveObject* GetCoveredObject() const;
    CAbstractInteractiveObject* GetDefendedTarget() const;
    bool IsDefending() const { return GetDefendedTarget() != nullptr; }
    bool IsControlLockedVisible() const noexcept;
    bool IsActiveOrGrouped() const noexcept;
    bool IsAISteered() const;
    bool IsSmoking() const noexcept;
    void Smoke(float fSeconds);
    void SetPriorAttackTarget(CAbstractInteractiveObject* pObject);
    // False (logged) for a naval or attack type outside the tables.
    bool SetPriorWeaponForType(int32_t eNavalType, int32_t eAttackType);
    bool SetPriorityTableEntry(uint32_t dwEntry, int32_t eAttackType, bool bFar);
    bool IsLockedGroupChild() const noexcept { return false; }
    bool IsExcludedTarget(const CAbstractInteractiveObject* pObject) const;
    void ClearExcludedTargets();
    bool IsObjectVisible(const CAbstractInteractiveObject* pObject) const;
    // The filter's detection parameters of one object type.
    void SetLookingParams(int32_t nObjectType, const SDetectParams& params);
    uint32_t GetChildVessels(CNavalObject** ppOut, uint32_t dwMax) const;
    void AppendChildVessels(std::vector<CNavalObject*>& out) const;
    CNavalObject* GetLeaderVessel() const;
    CNavalAI* GetLeader() const noexcept { return m_eAIStatus == StatusChild ? m_pLeader : nullptr; }
    void ResetControlMode();
    // Adds an enemy to the list (the enemy choice keeps it sorted) or a
    // torpedo to the watch; the release of either drops its whole list.
    void ListEnemy(CAbstractInteractiveObject* pObject, float fPriority, AttackType eWeapon);
    void WatchTorpedo(CAbstractInteractiveObject* pTorpedo);
    void ReleaseEnemyList();
    void ReleaseTorpedoWatch();
    void OnEnemyReleased();
    void OnTorpedoReleased();
    void SetDefendedTarget(CAbstractInteractiveObject* pObject);
    void SetParamTarget(int32_t nWhich, CAbstractInteractiveObject* pObject);
    int32_t GetTopAttackedEntry() const;
    const EnemyEntry* GetAliveEntry(uint32_t n) const;
    uint32_t CountAliveObjects() const;
    void RememberBehavior();
    void NotifyAggressorsOfDeath() { RemoveFromAggressorLists(); }
    void RemoveFromAggressorLists();
    // The point the active control steers to; (0, 0) once dead or without one.
    float2 GetTargetPos() const;

    // ---- orders (CNavalAICommands.cpp, CNavalAIOrders.cpp) ----
    // Every order from scripts, screens, the network game and the AI itself
    // comes through these; the newest replaces the current one.
    void SetBehavior(int32_t eBehavior);
    void LockControl();
    bool MoveForward(float fMaxSpeed);
    bool Retreat(float fMaxSpeed, float x, float z);
    void MoveToObject(CAbstractInteractiveObject* pTarget, float fMaxDistance);
    void FollowTo(CAbstractInteractiveObject* pTarget, float fMaxDistance, float x, float z);
    void RetreatFrom(float fMinDistance);
    void Defend(CAbstractInteractiveObject* pTarget);
    void Cover(CAbstractInteractiveObject* pTarget);
    void Attack(CAbstractInteractiveObject* pTarget, int32_t eAttackType);
    bool AddAttackTarget(CAbstractInteractiveObject* pTarget, int32_t eAttackType, bool bStartNow);
    bool CanAttack(CAbstractInteractiveObject* pTarget, int32_t eAttackType) const;
    void Bomb(float x0, float z0, float x1, float z1, int32_t eAttackType);
    void Pursuit(CAbstractInteractiveObject* pTarget, float x, float z);
    void TurnTo(float x, float z);
    void FreeAttack(int32_t ePriorNavalType);
    void SetAIControlMode(bool bOn);
    void DockTo(CAbstractInteractiveObject* pTarget);
    // Enters an object into the behaviour's table of attacked enemies; false
    // when the table is full.
    bool AddAttackedEnemy(NavalAIBehaviorParams& table, CAbstractInteractiveObject* pObject, int32_t eAttackType,
                          bool bSetPriority);

    // ---- the route, evasion and death (CNavalAIRoute.cpp) ----
    bool PushWaypoint(float x, float z);
    bool AddWayPoint(const WayPoint* pWayPoint);
    void ClearWaypoints();
    void GetWaypoints(std::vector<float2>& out) const;
    void StartWayPointMovement();
    void RestartRoute();
    bool IsPointFree(float x, float z) const;
    void BeginTorpedoAvoidance();
    void RestoreBehaviorFromMind();
    void SetDead();
    void UpdateStay(float fStep);

    // ---- steering primitives and judgements (CNavalAIManoeuvre.cpp) ----
    void MoveToPoint(float x, float z, float fSpeed);
    void StartTargetManoeuvre(CAbstractInteractiveObject* pTarget, float fDistance);
    void RamTarget(CAbstractInteractiveObject* pTarget);
    float3 FindFreePoint(const float3& vFrom, const float3& vTo, bool bSnap) const;
    void ForceTorpedoLaunch();
    bool IsOutclassedBy(const CAbstractInteractiveObject* pOther) const;
    bool NeedsRepair() const;
    void AttackManoeuvre(CAbstractInteractiveObject* pTarget, int32_t eAttackType);
    void DepthChargeStep(const float2& vPoint, bool bAgainstTarget);

    // ---- the battle (CNavalAIBattle.cpp) ----
    void InitAttackTables(float fStep);
    void BattleStep(float fStep);
    void BuildEnemyList();
    void AssignTargets();
    void AssignOrderedTargets(float fStep);
    void UpdateFreeAttack(float fStep);
    // The records the battle step hands to the weapons, last pass.
    const std::vector<STargetInfo>& GetHandedTargets() const noexcept { return m_handOver.targets; }
    bool AreAttackTablesReady() const noexcept { return m_bAttackTablesReady; }

    // ---- behaviour handlers (CNavalAIHandlers.cpp) ----
    void UpdateWaypoints(float fStep);
    void UpdateMoveToPoint(float fStep);
    void UpdateKeepHeading(float fStep);
    void UpdateFollow(float fStep);
    void UpdateRetreat(float fStep);
    // A crippled player vessel that cannot call for help flees the nearest
    // enemy its filter sees.
    void RetreatWhenCrippled(float fStep);
    void UpdateDepthChargeRun(float fStep);
    void UpdatePursuit(float fStep);
    void UpdateDocking(float fStep);
    void UpdateTurn(float fStep);

    // ---- the escort, cover and attack handlers (CNavalAIEscort.cpp) ----
    void UpdateAttack(float fStep);
    void UpdateCover(float fStep);
    void UpdateDefend(float fStep);
    void UpdateAIControl(float fStep);
    // Runs between the protected object and the threat nearest to it.
    void ProtectFrom(CAbstractInteractiveObject* pProtected);
    // Keeps station on a circle around the target of the behaviour.
    void CircleTarget();
    void ApproachFriend();
    // Visits the last known enemy positions; always true.
    bool SearchMovement();
    // True when the ship took up its group's order.
    bool ContinueGroupOrder();
    float GetBehaviorThinkTimer() const noexcept { return m_fBehaviorThinkTimer; }
    void SetBehaviorThinkTimer(float f) noexcept { m_fBehaviorThinkTimer = f; }

    // ---- the torpedo watch (CNavalAITorpedoes.cpp) ----
    // 0 off, 1 looking every 10 s, 2 every 5 s.
    int32_t GetTorpedoAvoidingMode() const;
    bool IsTorpedoThreat(const CAbstractInteractiveObject& torpedo) const;
    void UpdateTorpedoWatch(float fStep);
    void UpdateTorpedoEvasion(float fStep);
    float TorpedoImpactDistance(const CAbstractInteractiveObject& torpedo) const;
    float GetNearestTorpedoDist() const noexcept { return m_fNearestTorpedoDist; }
    float GetTorpedoLookTimer() const noexcept { return m_fTorpedoLookTimer; }

    // ---- the look at the surroundings (CNavalAISurroundings.cpp) ----
    // What the ships, islands and land weigh on either beam.
    struct SideWeights {
        float fPositive = 0.0f;
        float fNegative = 0.0f;
    };
    void AssessSurroundings(float fStep);
    SideWeights WeighSurroundings();
    const SideWeights& GetLastSideWeights() const noexcept { return m_lastSideWeights; }
    std::array<NearestEnemy, 3>& GetNearestEnemies() noexcept { return m_dNearestEnemies; }
    bool IsSmokeInAttack() const noexcept { return m_bSmokeInAttack; }
    bool IsZigZagInAttack() const noexcept { return m_bZigZagInAttack; }
    float GetAvoidSideHoldTimer() const noexcept { return m_fAvoidSideHoldTimer; }

    // ---- groups (CNavalAIGroup.cpp, CNavalAIGroupOrders.cpp) ----
    void SetStatus(NavalAIStatus eStatus);
    void SetLeader(CNavalAI* pLeader);
    void AddChild(CNavalAI* pChild);
    void RemoveChild(CNavalAI* pChild);
    void BecomeLeader();
    void ReleaseChildFormations();
    bool ReturnChildToLeader(CNavalAI* pChild);
    void RejoinLeader();
    void ReturnToLeader();
    void RestoreFormation();
    void ReleaseChildrenToStay();
    void FreeGroup();
    CNavalAI* GoOutGroup();
    void HandOverBehavior(CNavalAI* pSuccessor);
    static CNavalObject* ChooseLeader(const std::vector<CNavalObject*>& vessels, int32_t nFormation);
    static void MakeGroup(CNavalAI* pLeader, const std::vector<CNavalObject*>& vessels, float fDistance);
    void SetGroupMembers(const std::vector<CNavalObject*>& vessels, const std::vector<float2>& offsets,
                         float fDistance);
    static CNavalObject* MakeCustomGroup(const std::vector<CNavalObject*>& vessels);
    static CNavalObject* MakeGroupWithFormation(const std::vector<CNavalObject*>& vessels, CNavalAI* pCaller,
                                                int32_t nFormation);
    static CNavalObject* MakeGroupAsLeader(const std::vector<CNavalObject*>& vessels, CNavalAI* pCaller,
                                           int32_t nFormation);
    void SetFormation(int32_t nFormation);
    void SetCustomFormation(const std::vector<float2>& offsets);
    void GroupCover(const std::vector<CAbstractInteractiveObject*>& objects);
    void GroupAttack(const std::vector<CAbstractInteractiveObject*>& targets);
    static bool GroupMoveTo(const std::vector<CNavalObject*>& vessels, float x, float z);

    // ---- the per-frame update (CNavalAIUpdate.cpp) ----
    void UpdateRepairPriorities();
    // The slots later parts of the AI fill: the attack tables, the
    // surroundings, the torpedo watch, the battle step and the handlers.
    void SetStep(Step* pSlot, Step step) { *pSlot = step; }

    // ---- pair tests and weapon rules (CNavalAIRules.cpp) ----
    bool IsDockingTo(const CNavalObject* pOther, float fTolerance) const;
    bool KeepsRightOfWay(const CNavalObject* pOther) const;
    int32_t GetTargetCapacity(uint32_t dwShip) const;
    int32_t GetTorpedoSalvoSize(const CAbstractInteractiveObject* pTarget) const;
    AttackType ChooseAttackType(const CAbstractInteractiveObject* pTarget) const;
    AttackType ChooseBestAttackType(const CAbstractInteractiveObject* pTarget) const;
    AttackType ChooseEnemyAttackType(const CAbstractInteractiveObject* pEnemy, bool bUseFar) const;
    float GetEngagementRange(int32_t eType, int32_t nObjectType) const;
    bool IsLineOfFireClear(uint32_t dwShip, const float3& vFrom, const float3& vTo) const;
    void HandOverTargets(const std::vector<EnemyEntry>& entries, uint32_t dwShip);
    void ReleaseHandedTargets(uint32_t dwShip);
    int32_t GetAmmoCount(int32_t eType) const;
    // The ship k of a leader's group (0 itself); null beyond the children.
    const CNavalAI* ShipAt(uint32_t dwShip) const;
    CNavalAI* ShipAt(uint32_t dwShip);

    // ---- equipment and detection (CNavalAIEquipment.cpp) ----
    void CollectSearchlights();
    void UpdateSearchlights(float fStep);
    void EnableSearchlights();
    void SetSearchlightBehavior(int32_t eBehavior);
    void UpdateSmoke(float fStep);
    void OnObjectDetected(CAbstractInteractiveObject* pObject, bool bRaise);
    void OnObjectRecognized(CAbstractInteractiveObject* pObject);
    CAbstractInteractiveObject* GetTopAttackedObject() const;
    CAbstractInteractiveObject* GetAttackedObject(uint32_t n) const;
    bool RemoveAttackedEnemy(const CAbstractInteractiveObject* pObject);
    void ClearAttackedEnemies();
    void AddExcludedTarget(CAbstractInteractiveObject* pObject);
    void AddExcludedObstacle(CAbstractInteractiveObject* pObject);
    void SetEffectiveDistanceFactor(int32_t eType, float fFactor);
    void EnableAttackType(int32_t eType, bool bOn);
    void MakePeace();
    bool HasEnemiesInSight() const;

    // ---- state read by tests and by the other parts of the AI ----
    int32_t GetInMindBehavior() const noexcept { return m_eNavalAIBehaviorInMind; }
    void SetBehaviorNumber(int32_t e) noexcept { m_eNavalAIBehavior = e; }
    NavalAIBehaviorParams& GetBehaviorParams() noexcept { return m_tNavalAIBehaviorParams; }
    const NavalAIBehaviorParams& GetInMindParams() const noexcept { return m_tNavalAIBehaviorParamsInMind; }
    AIBattleBehaviorParams& GetBattleParams() noexcept { return m_tAIBattleBehaviorParams; }
    std::vector<EnemyEntry>& GetEnemyList() noexcept { return m_dAttackedEnemyes; }
    std::vector<TorpedoEntry>& GetTorpedoList() noexcept { return m_dTorpedoes; }
    std::vector<SearchlightEntry>& GetSearchlightList() noexcept { return m_dSearchlights; }
    std::vector<CNavalAI*>& GetChildren() noexcept { return m_dChilds; }
    const std::vector<WayPoint>& GetRoute() const noexcept { return m_dMainWayPoints; }
    float GetEnemyFilterTimer() const noexcept { return m_fEnemyFilterTimer; }
    float GetSmokingTimer() const noexcept { return m_fSmokingTimer; }
    bool IsStartSmoking() const noexcept { return m_bStartSmoking; }
    float GetEnemyDetectTimeLast() const noexcept { return m_detection.GetAlarmTimer(); }
    int32_t GetDetectedEnemyes() const noexcept { return m_detection.GetDetectionCount(); }
    bool WasDamageAlarm() const noexcept { return m_bWasDamageAlarm; }
    bool IsAIDead() const noexcept { return m_bAIDead; }
    int32_t GetSearchlightBehavior() const noexcept { return m_eNavalSearchLightBehavior; }
    bool AreSearchlightsCollected() const noexcept { return m_bSearchlightsCollected; }
    float GetOptimumAttackDistance(int32_t eType) const;
    float GetOptimumAttackDistanceFactor(int32_t eType) const;
    void SetOptimumAttackDistance(int32_t eType, float f);
    void SetMaximumFireDistance(int32_t eType, float f);
    void SetMaximumAttackDistance(int32_t eType, float f);
    float GetAttackTypeValue(int32_t nObjectType, int32_t eType) const;
    void SetAttackTypeValue(int32_t nObjectType, int32_t eType, float f);
    float GetAttackTypeDistanceFactor(int32_t nObjectType, int32_t eType) const;
    AttackType GetPriorityEntry(uint32_t dwEntry, bool bFar) const;

    // The ten signals.
    sigc::signal<void()> m_signalOrderComplete;
    sigc::signal<void()> m_signalEnemyDetect;
    sigc::signal<void()> m_signalEnemiesLost;
    sigc::signal<void()> m_signalTypedEnemyDetect;
    sigc::signal<void()> m_signalDamage;
    sigc::signal<void()> m_signalEnemyTimeAlarmMessage;
    sigc::signal<void()> m_signalEnemyCountAlarmMessage;
    sigc::signal<void()> m_signalObjectRecognize;
    sigc::signal<void()> m_signalEndAttack;
    sigc::signal<void(int32_t)> m_signalWaypointsChanged;

    // The plug-in slots of the per-frame update (empty: skipped).
    Step m_stepInitAttackTables = nullptr;
    Step m_stepSurroundings = nullptr;
    Step m_stepTorpedoWatch = nullptr;
    Step m_stepBattle = nullptr;
    Step m_stepRetreatWhenCrippled = nullptr;
    std::array<Step, BehaviorCount> m_behaviorHandlers{};
    // Taken up by a successor that inherits a group order (attack, cover,
    // defend); empty: the successor keeps what it has.
    using Order = bool (CNavalAI::*)();
    Order m_orderContinueGroup = nullptr;
    // The search of a free attack that sees no enemy; empty: it waits.
    Step m_stepSearchMovement = nullptr;

private:
    using AttackRow = std::array<float, kAttackTypes>;
    using ObjectAttackTable = std::array<AttackRow, kObjectTypes>;

    void ForwardSignals();
    void Raise(NavalStepEvent e) const;
    void NoEnemiesWatch() const;
    void DamageAlarm();
    void RunBehaviorHandler(float fStep);
    static bool IsAttackTypeIndex(int32_t eType) noexcept { return eType >= 0 && eType < int32_t(kAttackTypes); }
    static bool IsObjectTypeIndex(int32_t n) noexcept { return n >= 0 && n < int32_t(kObjectTypes); }
    float LargestOf(const AttackRow& row, int32_t eType) const;
    // The vessel of a ship, its naval type and the other vessel's AI.
    static CNavalAI* AIOf(const CNavalObject* pVessel);
    void ConnectTarget(ObjectPtr& ptr, sigc::connection& conn, CAbstractInteractiveObject* pObject);
    // Orders: the guard of a ship evading a torpedo, a child's release from
    // its leader's formation, and the common part of every order taken.
    bool IsOrderDeferred() const;
    bool LeaveLeaderControl();
    bool TakeOrderFromLeader();
    void ApplyBehavior(int32_t eBehavior);
    void SetActiveMove(int32_t eKind, const MoveBehaviorParams* pRecord);
    void SetActiveSpeed(float fMaxSpeed);
    void SetFreeSpeed(CNavalBaseControl* pControl);
    void RaiseTorpedoSalvo(CAbstractInteractiveObject* pTarget);
    static bool AcceptType(int32_t eType, const char* pszWhat);
    static bool AcceptPoint(float x, float z, const char* pszWhat);
    // Groups: the switch between the common and the group control, and the
    // unlinking of one child.
    void TakeOverControl(bool bToGroup);
    void ActivateIfEnabled();
    void BecomeCommon();
    void UnlinkChild(CNavalAI* pChild);
    CNavalAI* LeaveLeader();
    bool IsPlainActive() const;
    bool IsPlayerVessel() const;
    // Handlers: the nearest enemy ship in sight, the end of a retreat, and
    // the crew's duties.
    CAbstractInteractiveObject* NearestVisibleEnemyShip(float* pDistance);
    bool EndRetreat();
    bool IsOrderPaused();
    INavalCrewDuties* CrewDuties() const;
    void InstallHandlers();
    void HandOverRecords(uint32_t dwShip);
    void AddRecord(CAbstractInteractiveObject* pTarget, AttackType eType, int32_t nMode, float fPriority,
                   bool bRecognized);
    void TorpedoDecision(const EnemyEntry& winner);

    // Escort: the handlers' slots, the ships the filter sees, the guarded
    // target (or the fall-back when it is gone), the threat and the station.
    void InstallEscortHandlers();
    uint32_t SeenShips(int32_t nRelation, std::array<CAbstractInteractiveObject*, 50>& out) const;
    bool IsAmongSeenEnemies(const CAbstractInteractiveObject* pObject) const;
    CAbstractInteractiveObject* GuardedTargetOrFallBack();
    CAbstractInteractiveObject* ChooseThreat(const CAbstractInteractiveObject& protectedObject);
    void PlanStation(const CAbstractInteractiveObject& target);
    void RunSearchMovement(float fStep);
    // Torpedoes and surroundings: the ship's own frame (x across, z along),
    // the look, the escape course, hostility and the side to turn to.
    float3 ToOwnFrame(const float3& vWorld) const;
    float3 DirectionToOwnFrame(const float3& vWorld) const;
    void LookForTorpedoes();
    void EvadeAlong(const float3& vCourses, bool bDanger);
    bool IsHostileVessel(const CAbstractInteractiveObject* pOther) const;
    void RecordNearestEnemies();
    bool ProbeSurroundingLand(SideWeights& sums, const float3& vToTarget, bool bTargetNear) const;
    void ChooseAvoidSide(const SideWeights& sums, bool bLandAhead, float fStep);
    // The saved game: a behaviour's parameter block under its prefix (the
    // 20-entry table only for the current one), the attack tables, the
    // three lists and the owned parts.
    void TransferBehaviorParams(SaveLoadSystem::State& s, const char* pszPrefix, NavalAIBehaviorParams& p,
                                bool bTable);
    void TransferAttackTables(SaveLoadSystem::State& s);
    void TransferEnemyList(SaveLoadSystem::State& s);
    void TransferChildIds(SaveLoadSystem::State& s);
    void TransferRoute(SaveLoadSystem::State& s);
    void TransferOwnedParts(SaveLoadSystem::State& s);
    void ResolveBehaviorTargets(NavalAIBehaviorParams& p);
    // After a load a leader and a child link only when both saved states
    // name each other and both ships live: a one-sided link would outlive
    // the ship it points at.
    static bool IsSavedGroupLink(const CNavalAI& leader, const CNavalAI& child);
    void ResolveGroupLinks();
    void ResolveLists();

    // Attack tables.
    AttackRow m_fOptimumAttackAngleTable{};
    AttackRow m_fOptimumAttackDistanceTable{};
    AttackRow m_fOptimumAttackDistanceFactorTable{};
    AttackRow m_fMaximumAttackDistanceTable{};
    AttackRow m_fMaximumFireDistanceTable{};
    ObjectAttackTable m_fAttackTypeValueTable{};
    ObjectAttackTable m_fAttackTypeDistanceFactorTable{};
    // Behaviour, the behaviour in mind and the battle block.
    int32_t m_eNavalAIBehavior = BehaviorControlLocked;
    NavalAIBehaviorParams m_tNavalAIBehaviorParams;
    int32_t m_eNavalAIBehaviorInMind = BehaviorStay;
    NavalAIBehaviorParams m_tNavalAIBehaviorParamsInMind;
    AIBattleBehavior m_eAIBattleBehavior = BattleNone;
    AIBattleBehaviorParams m_tAIBattleBehaviorParams;
    std::vector<EnemyEntry> m_dAttackedEnemyes;
    float m_fEnemyFilterTimer = 0.0f;
    float m_fBehaviorThinkTimer = 0.0f;
    float m_fSmokingTimer = 0.0f;
    float m_fSurroundingsTimer = 1.0f;
    float m_fAvoidSideHoldTimer = 1.0f;
    bool m_bStartSmoking = false;
    bool m_bAutoRepair = false;
    // Group links.
    CNavalAI* m_pLeader = nullptr;
    uint32_t m_dwLeaderID = 0;
    std::vector<CNavalAI*> m_dChilds;
    std::vector<uint32_t> m_dChildsID;
    CNavalObject* m_pNavalObject;
    NavalAIStatus m_eAIStatus = StatusCommon;
    // The owned parts.
    std::unique_ptr<CNavalControl> m_pNavalCommonControl;
    std::unique_ptr<CNavalGroupControl> m_pNavalGroupControl;
    std::unique_ptr<CAttackControl> m_pAttackControl;
    std::unique_ptr<CFilter> m_pFilter;
    // The route.
    std::vector<WayPoint> m_dMainWayPoints;
    int32_t m_eWayPointsMode = 0;
    int32_t m_iCurrentWayPoint = 0;
    // Torpedo watch.
    float m_fTorpedoLookTimer = 0.0f;
    float m_fTorpedoFarLookTimer = 0.0f;
    float m_bTorpedoAvoiding = 0.0f;
    float m_fNearestTorpedoDist = 10000.0f;
    std::vector<TorpedoEntry> m_dTorpedoes;
    // Flags.
    bool m_bEnabled = false;
    bool m_bAutoTorpedoAvoidingMode = true;
    bool m_bAttackTablesReady = false;
    bool m_bWasLeader = false;
    bool m_bAIDead = false;
    // Alarm state: the detection bookkeeping (the alarm delay, the count of
    // detections and its threshold, the awaited kind, the last object
    // detected) is the filter's notice listener.
    CDetectionAlarm m_detection;
    float m_fAlarmMessageTime = 1.0f;
    float m_fCriticalHP = 0.0f;
    bool m_bWasDamageAlarm = false;
    bool m_bControlLocked = false;
    // Recognition memory.
    ObjectPtr m_pLastRecognizedObject;
    uint32_t m_dwLastRecognizedObjectID = 0;
    uint32_t m_dwLastDetectedObjectID = 0;
    // Equipment.
    bool m_bAirAttackingMode = true;
    bool m_bSearchlightsCollected = false;
    NavalSearchLightBehavior m_eNavalSearchLightBehavior = SearchLightNone;
    std::vector<SearchlightEntry> m_dSearchlights;
    ObjectPtr m_pSearchlightTarget;
    bool m_bSmokeInAttack = false;
    bool m_bZigZagInAttack = false;
    std::array<NearestEnemy, 3> m_dNearestEnemies{};
    SideWeights m_lastSideWeights;
    int32_t m_iInstanceIndex = 0;
    sigc::connection m_connNoEnemies;
    // Scratch of the battle step, kept to spare the allocations.
    SBattleBehaviorParams m_handOver;
    std::vector<float> m_penalties;
};

} // namespace NAI
