#pragma once
// Walks a person over a vessel's decks and through it: along a route of the
// crew's path map, up and down ladders and stairs, through doors and
// hatches, onto a station and overboard. Narrow passages are taken one at a
// time through their lockers; the others queue. It also carries the
// person's death and blow-up, reacts to hits, notices a fall into the sea
// and hands the person to the air and drift controllers.
#include "crew/CHumanAIController.h"

#include "core/List.h"
#include "core/Vector.h"
#include "world/SCALED_ANI.h"

#include <cstdint>
#include <memory>

class CLocker;
class CNavalDoor;
class CPathMap;
class CRoute;
class CTeamSlot;
class IHumanAnimScript;
struct ROUTE_POINT;

class CGroundController : public CHumanAIController {
public:
    static constexpr const char* kLogSource = "OBJECTS/human/GroundController";
    enum State : int32_t {
        GS_STOP = 0,
        GS_WALK = 1,
        GS_RUN = 2,
        GS_TURN = 3,
        GS_IDLE = 4,
        GS_VC_END = 5,
        GS_VC_CLIMB_UP = 6,
        GS_VC_START = 7,
        GS_VC_SLIDE_DOWN = 8,
        GS_VC_LAND = 9,
        GS_VC_CLIMB_DN = 10,
        GS_UPST_START = 11,
        GS_UPST = 12,
        GS_DNST_END = 13,
        GS_DNST = 14,
        GS_DNST_START = 15,
        GS_INDOOR_ENTER = 16,
        GS_INDOOR_MOVE = 17,
        GS_INDOOR_EXIT = 18,
        GS_DEAD = 19,
        GS_WAIT = 20,
        GS_EXIT_TEAM = 21,
        GS_REQUESTING_ENTER = 22,
        GS_RISING_TEAM = 23,
        GS_JUMP_OUT = 24,
        GS_QUEUING = 25,
        GS_DYING = 26,
        GS_BLOWUP = 27,
        GS_BACKFALL = 28,
        GS_OPEN_HATCH = 29,
        GS_STOPPING = 30,
        GS_SCRIPT = 31,
        GS_EMERSION = 32,
        GS_UNKNOWN = 33,
        kStateCount = 34,
    };
    // Below this world height a person on deck has fallen into the sea.
    static constexpr float kSeaHeight = -2.0f;
    // A locker found free again when the queuing step begins costs this long.
    static constexpr float kFreedLockerDelay = 0.25f;
    static constexpr float kWalkBlend = 0.2f;

    // The humans' ground controller kind: people whose type names a
    // ground-controller file get one of these.
    static void RegisterKind();
    static CHumanAIController* Make();

    CGroundController();
    ~CGroundController() override;

    void Transfer(EdaxArchive& ar) override;

    // ---- the controller ----
    void SetActive(int32_t bActive) override;
    void CancelRoute() override;
    int32_t Wait(float fSeconds) override;
    int32_t ReservedQuery(int32_t nValue) override;
    int32_t TurnTo(const float2* pDirection) override;
    int32_t PlayScript(const StringA& sName, int32_t nParam) override;
    int32_t PushScript(const StringA& sName, int32_t nParam) override;
    int32_t PlayAnimation(const StringA& sName, float fDuration, float fBlend) override;
    void Idle(int32_t bClearQueue, float fDuration) override;
    int32_t OnHit(HUMAN_HIT* pHit) override;
    void Update() override;
    void AvoidOthers(CHumanObject* pOther) override;
    StringA GetDescription() const override;
    StringA GetStateName() const override;
    int32_t IsBusy(int32_t nKind) override;
    void BeginStep(CONTROLLER_ACTION* pAction) override;
    void UpdateStep(CONTROLLER_ACTION* pAction) override;
    void EndStep(CONTROLLER_ACTION* pAction) override;
    void OnQueueEmpty() override;

    // ---- what the person asks ----
    void SetRoute(CRoute* pRoute);
    void EndRouteAfterPassage();
    void Reset();
    int32_t Die(int32_t bAlternative);
    int32_t BlowUp(const HUMAN_HIT& hit);
    void Emerge();
    int32_t GetRun() const noexcept { return m_bRun; }
    void SetRun(int32_t bRun) noexcept { m_bRun = bRun; }
    int32_t IsIdle() const noexcept { return m_bIdle; }

    // ---- what tests and the crew read ----
    int32_t GetState() const noexcept { return m_eState; }
    int32_t GetPrevState() const noexcept { return m_ePrevState; }
    static StringA StateName(int32_t nState);
    CLocker* GetHeldLocker() const noexcept { return m_pHeldLocker; }
    CLocker* GetWaitedLocker() const noexcept { return m_pLocker; }
    CRoute* GetRoute() const noexcept { return m_pRoute; }
    const ROUTE_POINT* GetNode() const;
    int32_t IsOnRoute() const noexcept { return m_bOnRoute; }
    CNavalDoor* GetHatch() const noexcept { return m_pHatch; }
    int32_t GetArea() const noexcept { return m_nArea; }
    int32_t GetPrevArea() const noexcept { return m_nPrevArea; }
    float GetWalkSpeed() const noexcept { return walk_speed; }
    float GetRunSpeed() const noexcept { return run_speed; }
    float GetCautionWalkSpeed() const noexcept { return caution_walk_speed; }
    const float2& GetLeave() const noexcept { return m_vcLeave; }

    // The deaths of a man walking the deck, one played at random.
    const LIST<SCALED_ANI>& GetDeathAnimations() const noexcept { return death_ani; }

private:
    // ---- steps (CGroundControllerSteps.cpp) ----
    void PlayStepAnimation(const CONTROLLER_ACTION& action, bool bKept);
    void BeginMoves(CONTROLLER_ACTION& action);
    void EndHandOvers(CONTROLLER_ACTION& action);
    bool MustSlowDown() const;
    void StartJump(const CONTROLLER_ACTION& action);
    void StartBlowUpFlight(const CONTROLLER_ACTION& action);
    void StartDrift();
    void LeaveCrew();
    void DropDuty();

    // ---- route walking (CGroundControllerRoute.cpp) ----
    void ProcessNextNode();
    void EndRoute();
    bool TakeLocker(const ROUTE_POINT& node);
    void MoveOccupancy(int32_t nPathNode);
    bool WalkTo(const ROUTE_POINT& node);
    void DoAction(const ROUTE_POINT& node);
    void DoClimb(const ROUTE_POINT& announce);
    void DoHatch(const ROUTE_POINT& node);
    void DoDoor(const ROUTE_POINT& node);
    void DoEnterTeam();
    void DoJump();
    void PushStairsUp(const float3& p);
    void PushStairsDown(const float3& p);
    void PushLadderUp(const float3& p);
    void PushLadderDown(const float3& p);
    void PushTurn(const float3& vcDirection);
    float LadderHeight(const float3& p) const;
    CNavalDoor* FindHatchDoor(const StringA& sNodeName) const;

    // ---- shared helpers ----
    // Ends and removes the running step, queues the new one and begins it.
    void ReplaceCurrent(const CONTROLLER_ACTION& action);
    void BeginCurrent();
    void ClearQueue();
    // Keeps a ladder or stairs passage under way; drops everything after it.
    void CutQueueForRoute();
    void ReleaseRoute();
    // Lets go of the locker held and leaves the queue of the one waited for.
    void ReleaseLockers();
    void ReleaseHeldLocker();
    void DropScript();
    CPathMap* GetPathMap() const;
    CTeamSlot* TargetSlot() const;
    static SCALED_ANI PickOrNone(const LIST<SCALED_ANI>& list, int32_t* pIndex = nullptr);

    SCALED_ANI stop_ani;
    SCALED_ANI run_ani;
    SCALED_ANI walk_ani;
    SCALED_ANI caution_walk_ani;
    SCALED_ANI vc_start_ani;
    SCALED_ANI vc_climb_ani;
    SCALED_ANI vc_end_ani;
    SCALED_ANI vc_slide_down_ani;
    SCALED_ANI vc_land_ani;
    SCALED_ANI upst_start_ani;
    SCALED_ANI upst_ani;
    SCALED_ANI dnst_start_ani;
    SCALED_ANI dnst_ani;
    SCALED_ANI dnst_end_ani;
    SCALED_ANI hatch_enter;
    SCALED_ANI hatch_exit;
    // Not in the file: doors pass without an animation of their own.
    SCALED_ANI m_doorEnterAni;
    SCALED_ANI m_doorExitAni;
    LIST<SCALED_ANI> jump_out;
    LIST<SCALED_ANI> death_ani;
    LIST<SCALED_ANI> idle_ani;
    LIST<SCALED_ANI> backfall_ani;
    float caution_walk_speed = 0.0f;
    float walk_speed = 5.0f;
    float run_speed = 10.0f;
    float vertical_climb_speed = 0.7f;
    float rotate_speed = 0.7853982f;
    float slide_speed = 3.0f;
    float up_down_stairs_speed = 2.0f;
    float m_fIndoorSpeed = 10.0f;

    int32_t m_eState = GS_STOP;
    int32_t m_ePrevState = GS_STOP;
    int32_t m_bRun = 0;
    int32_t m_bIdle = 1;
    int32_t m_nArea = -1;
    int32_t m_nPrevArea = -1;
    // The locker waited for; the one held is kept apart.
    CLocker* m_pLocker = nullptr;
    CLocker* m_pHeldLocker = nullptr;
    CRoute* m_pRoute = nullptr;
    // Indices into the route's points; -1 none.
    int32_t m_nNode = -1;
    int32_t m_nLastPlainNode = -1;
    CNavalDoor* m_pHatch = nullptr;
    int32_t m_bOnRoute = 0;
    float3 m_vcTarget;
    float2 m_vcLeave;
    float2 m_vcArrive;
    std::unique_ptr<IHumanAnimScript> m_pScript;
};
