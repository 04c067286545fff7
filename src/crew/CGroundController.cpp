/*
 * Turns orders, hits and a fall into the sea into steps for one person and keeps the queue those
 * steps wait in. The tail of m_actions is the running step and newer ones lie towards the head. An
 * order either replaces the running step or, for a death, blow-up or emersion, clears the queue
 * and begins its own step at once. The current state decides which hits count and whether the
 * person may be disturbed. The route is held by count and the lockers are borrowed, so each is
 * given back through a helper that empties the member first.
 */
#include "crew/CGroundController.h"

#include "crew/CHumanObject.h"
#include "crew/CLocker.h"
#include "crew/CPathMap.h"
#include "crew/CRoute.h"
#include "crew/CTeamSlot.h"
#include "crew/HUMAN_HIT.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/HumanRandom.h"
#include "crew/IHumanCrew.h"

#include "config/FrameValues.h"
#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"

#include <initializer_list>
#include <iterator>

namespace {

// Indexed by the state's number, so the order must follow the State enum. The assertion below
// checks only the count: two swapped names would still build.
constexpr const char* kGroundStateNames[] = {
    "GS_STOP",          "GS_WALK",          "GS_RUN",          "GS_TURN",
    "GS_IDLE",          "GS_VC_END",        "GS_VC_CLIMB_UP",  "GS_VC_START",
    "GS_VC_SLIDE_DOWN", "GS_VC_LAND",       "GS_VC_CLIMB_DN",  "GS_UPST_START",
    "GS_UPST",          "GS_DNST_END",      "GS_DNST",         "GS_DNST_START",
    "GS_INDOOR_ENTER",  "GS_INDOOR_MOVE",   "GS_INDOOR_EXIT",  "GS_DEAD",
    "GS_WAIT",          "GS_EXIT_TEAM",     "GS_REQUESTING_ENTER", "GS_RISING_TEAM",
    "GS_JUMP_OUT",      "GS_QUEUING",       "GS_DYING",        "GS_BLOWUP",
    "GS_BACKFALL",      "GS_OPEN_HATCH",    "GS_STOPPING",     "GS_SCRIPT",
    "GS_EMERSION",      "GS_UNKNOWN"};
static_assert(std::size(kGroundStateNames) == CGroundController::kStateCount);

// A death without an animation of its own lasts this long.
constexpr float kGroundDefaultDeathTime = 1.0f;
constexpr int32_t kGroundExplosionHit = 4;

// Builds a mask with bit n set for state n. The range nFrom to nTo is inclusive and is skipped at
// its default of -1. States run up to 33, so a 32-bit mask would be too narrow.
constexpr uint64_t GroundStateSet(std::initializer_list<int> states, int nFrom = -1, int nTo = -1)
{
    uint64_t bits = 0;
    for (int n = nFrom; n >= 0 && n <= nTo; ++n)
        bits |= uint64_t(1) << n;
    for (int n : states)
        bits |= uint64_t(1) << n;
    return bits;
}

// The states in which a person may not be disturbed, by the caller's reason.
constexpr uint64_t kGroundBusyStates[] = {
    GroundStateSet({18, 19, 22, 25, 26, 29, 32}, 6, 16),
    GroundStateSet({16, 17, 18, 19, 22, 32}),
    GroundStateSet({16, 17, 18, 19, 22, 26, 32}),
    GroundStateSet({32}),
    GroundStateSet({32}),
    0,
    GroundStateSet({18, 19, 21, 22, 26, 29, 32}, 6, 16),
};
// For this reason IsBusy also looks at the person, not just at the state table.
constexpr int32_t kGroundHiddenOrDeadKind = 6;

// Relies on the enum keeping all ladder and stairs states together, from 5 to 15. A state put
// between them would count as a climb in OnHit and in CutQueueForRoute.
bool GroundIsClimbState(int32_t nState) { return nState >= CGroundController::GS_VC_END && nState <= CGroundController::GS_DNST_START; }

} // namespace

void CGroundController::RegisterKind() { CHumanObject::SetControllerMaker(CHumanObject::kGroundController, &Make); }

CHumanAIController* CGroundController::Make() { return new CGroundController(); }

CGroundController::CGroundController() = default;

// The lockers belong to the crew's path map, which may be gone by now: the
// person lets go of them on its release (Reset) while the map is there.
CGroundController::~CGroundController() { ReleaseRoute(); }

void CGroundController::Transfer(EdaxArchive& ar)
{
    RecordField(ar, stop_ani, "stop_ani");
    RecordField(ar, run_ani, "run_ani");
    RecordField(ar, walk_ani, "walk_ani");
    RecordField(ar, caution_walk_ani, "caution_walk_ani");
    RecordField(ar, vc_start_ani, "vc_start_ani");
    RecordField(ar, vc_climb_ani, "vc_climb_ani");
    RecordField(ar, vc_end_ani, "vc_end_ani");
    RecordField(ar, vc_slide_down_ani, "vc_slide_down_ani");
    RecordField(ar, vc_land_ani, "vc_land_ani");
    RecordField(ar, upst_start_ani, "upst_start_ani");
    RecordField(ar, upst_ani, "upst_ani");
    RecordField(ar, dnst_start_ani, "dnst_start_ani");
    RecordField(ar, dnst_ani, "dnst_ani");
    RecordField(ar, dnst_end_ani, "dnst_end_ani");
    RecordField(ar, hatch_enter, "hatch_enter");
    RecordField(ar, hatch_exit, "hatch_exit");
    RecordField(ar, death_ani, "death_ani");
    RecordField(ar, idle_ani, "idle_ani");
    RecordField(ar, jump_out, "jump_out");
    RecordField(ar, backfall_ani, "backfall_ani");
    RecordField(ar, caution_walk_speed, "caution_walk_speed", EDAX_F_KEEP);
    RecordField(ar, walk_speed, "walk_speed", EDAX_F_KEEP);
    RecordField(ar, run_speed, "run_speed", EDAX_F_KEEP);
    RecordField(ar, vertical_climb_speed, "vertical_climb_speed", EDAX_F_KEEP);
    RecordField(ar, rotate_speed, "rotate_speed", EDAX_F_KEEP);
    RecordField(ar, slide_speed, "slide_speed", EDAX_F_KEEP);
    RecordField(ar, up_down_stairs_speed, "up_down_stairs_speed", EDAX_F_KEEP);
}

// ---- the controller ----------------------------------------------------------------------

void CGroundController::SetActive(int32_t bActive)
{
    CHumanAIController::SetActive(bActive);
    if (HUMAN_MOVER* pMover = m_pOwner ? m_pOwner->GetMover() : nullptr)
        pMover->m_bUpright = bActive ? 1 : 0;
}

void CGroundController::CancelRoute()
{
    // The route goes before the step is finished: with m_pRoute null, OnQueueEmpty cannot go on to
    // another node.
    ReleaseRoute();
    m_nNode = -1;
    m_nLastPlainNode = -1;
    FinishStep();
    ClearQueue();
}

int32_t CGroundController::Wait(float fSeconds)
{
    m_bIdle = 0;
    CONTROLLER_ACTION step;
    step.state = GS_WAIT;
    // An empty idle list gives a blank animation; the wait still lasts fSeconds.
    step.animation = PickOrNone(idle_ani);
    step.stepDuration = fSeconds;
    ReplaceCurrent(step);
    return 1;
}

int32_t CGroundController::ReservedQuery(int32_t) { return 0; }

int32_t CGroundController::TurnTo(const float2* pDirection)
{
    // A null direction becomes a zero vector. The second component of the flat direction is the
    // world's z, as in the route code. m_bIdle stays as it was, unlike in Wait or PlayScript.
    const float2 d = pDirection ? *pDirection : float2{};
    CONTROLLER_ACTION step;
    step.state = GS_TURN;
    step.animation = stop_ani;
    step.blend = kWalkBlend;
    step.stepDuration = kOpenEnded;
    step.vector = float3{d.x, 0.0f, d.y};
    ReplaceCurrent(step);
    return 1;
}

int32_t CGroundController::PlayScript(const StringA& sName, int32_t nParam)
{
    m_bIdle = 0;
    CONTROLLER_ACTION step;
    step.state = GS_SCRIPT;
    // The script's name travels in the animation's name field; useScript tells the two apart.
    step.animation.ani = sName;
    step.useScript = 1;
    step.param = nParam;
    step.stepDuration = kOpenEnded;
    ReplaceCurrent(step);
    return 1;
}

int32_t CGroundController::PushScript(const StringA&, int32_t) { return 0; }

int32_t CGroundController::PlayAnimation(const StringA& sName, float fDuration, float fBlend)
{
    m_bIdle = 0;
    CONTROLLER_ACTION step;
    step.state = GS_UNKNOWN;
    step.animation.ani = sName;
    step.animation.duration = fDuration;
    step.stepDuration = fDuration;
    step.blend = fBlend;
    ReplaceCurrent(step);
    return 1;
}

void CGroundController::Idle(int32_t bClearQueue, float fDuration)
{
    if (bClearQueue)
        ClearQueue();
    CONTROLLER_ACTION step;
    step.state = GS_IDLE;
    step.animation = stop_ani;
    step.blend = kWalkBlend;
    step.stepDuration = fDuration;
    // Pushed rather than put in place of the running step, so without bClearQueue the steps
    // already queued stay.
    PushAction(step);
}

int32_t CGroundController::OnHit(HUMAN_HIT* pHit)
{
    if (!pHit)
        return 0;
    // Only an explosion throws the person, and only from the moving, indoor and climbing states
    // listed here. Someone in GS_IDLE dies by Die(1) whatever the hit, and a climber ignores
    // anything but an explosion.
    const bool bExplosion = pHit->type == kGroundExplosionHit;
    switch (m_eState) {
    case GS_REQUESTING_ENTER: return 0;
    case GS_WALK:
    case GS_RUN:
    case GS_TURN:
    case GS_RISING_TEAM: return bExplosion ? BlowUp(*pHit) : Die(0);
    case GS_INDOOR_MOVE: return bExplosion ? BlowUp(*pHit) : 0;
    default:
        if (GroundIsClimbState(m_eState))
            return bExplosion ? BlowUp(*pHit) : 0;
        return Die(1);
    }
}

void CGroundController::Update()
{
    // The base and the script are updated before the activity check, so a script keeps running
    // while the controller is inactive.
    CHumanAIController::Update();
    if (m_pScript)
        m_pScript->Update();
    if (!m_pOwner || !IsActive())
        return;
    // The frame's origin is added back to the matrix height before it is compared with the sea
    // height.
    const float fHeight = m_pOwner->GetWorldMatrix().Translation().y + CurrentFrame().vcOrigin.y;
    // The busy check also stops a repeat: GS_EMERSION is in that set, so once the state has
    // changed a person still below the limit does not begin emerging again every frame.
    if (fHeight < kSeaHeight && !IsBusy(kGroundHiddenOrDeadKind))
        Emerge();
}

StringA CGroundController::StateName(int32_t nState) { return StateNameFrom(kGroundStateNames, std::size(kGroundStateNames), nState); }

StringA CGroundController::GetStateName() const { return StateName(m_eState); }

StringA CGroundController::GetDescription() const
{
    const ROUTE_POINT* pNode = GetNode();
    if (!m_pRoute || !pNode)
        return GetStateName();
    return FormatString("%s:%s", GetStateName().c_str(), pNode->name.c_str());
}

int32_t CGroundController::IsBusy(int32_t nKind)
{
    // An unknown reason counts as not busy. The state is checked below too, since it is used as a
    // shift count.
    if (nKind < 0 || size_t(nKind) >= std::size(kGroundBusyStates))
        return 0;
    if (nKind == kGroundHiddenOrDeadKind && m_pOwner && (m_pOwner->IsHidden() || m_pOwner->IsDead()))
        return 1;
    if (m_eState < 0 || m_eState >= kStateCount)
        return 0;
    // For reason 1 and GS_INDOOR_MOVE, bit 17 is set and the answer is 1; for reason 3 only bit 32
    // is set and the answer is 0.
    return (kGroundBusyStates[nKind] >> m_eState) & 1 ? 1 : 0;
}

// ---- what the person asks ----------------------------------------------------------------

void CGroundController::SetRoute(CRoute* pRoute)
{
    m_bIdle = 0;
    // The new route is held before the old one is let go. If both are the same route, releasing
    // first could drop its last holder. A null route is allowed and leaves the person without one.
    if (pRoute)
        pRoute->AddHolder();
    ReleaseRoute();
    m_pRoute = pRoute;
    m_bOnRoute = 1;
    CutQueueForRoute();
    // -1 makes ProcessNextNode start with point 0.
    m_nNode = -1;
    m_nLastPlainNode = -1;
    SetActive(1);
    // A climb under way runs to its end; the route follows from the queue's end.
    if (m_actions.IsEmpty())
        FinishStep();
}

void CGroundController::EndRouteAfterPassage()
{
    CutQueueForRoute();
    // Standing on the last point makes the next call of ProcessNextNode end the route. With 5
    // points the index becomes 4, the next would be 5, and EndRoute runs.
    m_nNode = m_pRoute && !m_pRoute->Points().empty() ? int32_t(m_pRoute->Points().size()) - 1 : -1;
    m_nLastPlainNode = -1;
    if (m_actions.IsEmpty())
        FinishStep();
}

void CGroundController::Reset()
{
    // Leaving a locker's queue needs the owner, and the lockers must still exist, so this has to
    // run before the crew's path map goes.
    ReleaseLockers();
    ReleaseRoute();
    m_nNode = -1;
    m_nLastPlainNode = -1;
    ClearQueue();
    DropScript();
}

int32_t CGroundController::Die(int32_t bAlternative)
{
    // The cleared steps get no EndStep call from here. Once the queue is empty, the death is both
    // the pushed and the running step, so BeginCurrent begins it.
    ClearQueue();
    CONTROLLER_ACTION step;
    step.state = GS_DYING;
    // The alternative death is item 1; a list of one serves both.
    const uint32_t nCount = death_ani.GetSize();
    if (nCount > 0) {
        step.animation = ListItemAt(death_ani, bAlternative && nCount > 1 ? 1u : 0u);
        step.stepDuration = step.animation.duration;
    } else {
        step.stepDuration = kGroundDefaultDeathTime;
    }
    PushAction(step);
    BeginCurrent();
    return 1;
}

int32_t CGroundController::BlowUp(const HUMAN_HIT& hit)
{
    // Returns before anything is touched: without an air controller the queue stays as it was and
    // the caller gets 0.
    if (!m_pOwner || !m_pOwner->GetAirController())
        return 0;
    ClearQueue();
    CONTROLLER_ACTION step;
    step.state = GS_BLOWUP;
    // A draw of 0 gives a speed of 5 and one of 32767 gives 10; the hit supplies just the
    // direction.
    const float fSpeed = 5.0f + 5.0f * float(RandomIndex(32768)) / 32767.0f;
    step.vector = Normalize(hit.vector) * fSpeed;
    PushAction(step);
    BeginCurrent();
    return 1;
}

void CGroundController::Emerge()
{
    if (m_pOwner && m_pOwner->IsDead())
        return;
    ClearQueue();
    // Gives up any passage held or waited for, so that a person in the water does not block those
    // on deck.
    ReleaseLockers();
    CONTROLLER_ACTION step;
    step.state = GS_EMERSION;
    PushAction(step);
    BeginCurrent();
}

const ROUTE_POINT* CGroundController::GetNode() const
{
    // Null before the first node, after the route is dropped and past its end. The pointer
    // returned leads into the route's own list and must not outlive the hold on the route.
    if (!m_pRoute || m_nNode < 0 || size_t(m_nNode) >= m_pRoute->Points().size())
        return nullptr;
    return &m_pRoute->Points()[size_t(m_nNode)];
}

// ---- shared helpers ----------------------------------------------------------------------

void CGroundController::ReplaceCurrent(const CONTROLLER_ACTION& action)
{
    if (!m_actions.IsEmpty()) {
        // EndStep gets a copy and the step is already out of the queue, so whatever EndStep does
        // to the queue cannot pull its argument away. Steps still waiting stay and follow the new
        // one, which goes in at the tail.
        CONTROLLER_ACTION ended = m_actions.GetTail()->value;
        m_actions.Erase(m_actions.GetTail());
        EndStep(&ended);
    }
    m_actions.AddTail(action);
    BeginCurrent();
}

void CGroundController::BeginCurrent()
{
    if (CONTROLLER_ACTION* pCurrent = GetCurrentAction()) {
        // BeginStep works on a copy for the same reason; what it writes there does not reach the
        // queued step.
        CONTROLLER_ACTION step = *pCurrent;
        BeginStep(&step);
    }
}

void CGroundController::ClearQueue() { m_actions.Clear(); }

void CGroundController::CutQueueForRoute()
{
    // From the running step (the tail) towards the newer ones.
    auto* pNode = m_actions.GetTail();
    // If two ladder steps are followed by GS_STOP and a walk, the ladder steps stay and the other
    // two go. If the running step is the turn before a ladder, it is no climb and the whole queue
    // is dropped.
    while (pNode && GroundIsClimbState(pNode->value.state))
        pNode = pNode->pPrev;
    while (pNode) {
        // Read before the erase, which ends the life of pNode.
        auto* pNewer = pNode->pPrev;
        m_actions.Erase(pNode);
        pNode = pNewer;
    }
}

void CGroundController::ReleaseRoute()
{
    if (CRoute* pRoute = std::exchange(m_pRoute, nullptr))
        pRoute->Release();
}

void CGroundController::ReleaseHeldLocker()
{
    if (CLocker* pHeld = std::exchange(m_pHeldLocker, nullptr))
        pHeld->Release();
}

void CGroundController::ReleaseLockers()
{
    // Without an owner there is nobody to take out of the queue, and the pointer is just
    // forgotten.
    if (CLocker* pWaited = std::exchange(m_pLocker, nullptr); pWaited && m_pOwner)
        pWaited->Leave(*m_pOwner);
    ReleaseHeldLocker();
}

void CGroundController::DropScript() { m_pScript.reset(); }

CPathMap* CGroundController::GetPathMap() const { return m_pOwner ? m_pOwner->GetCrewPathMap() : nullptr; }

CTeamSlot* CGroundController::TargetSlot() const { return m_pOwner ? m_pOwner->GetTargetSlot() : nullptr; }

SCALED_ANI CGroundController::PickOrNone(const LIST<SCALED_ANI>& list, int32_t* pIndex)
{
    // Index -1 tells an empty list from a picked item; DoJump chooses its duration by it.
    if (pIndex)
        *pIndex = -1;
    if (list.IsEmpty())
        return SCALED_ANI();
    const uint32_t n = RandomIndex(list.GetSize());
    if (pIndex)
        *pIndex = int32_t(n);
    return ListItemAt(list, n);
}
