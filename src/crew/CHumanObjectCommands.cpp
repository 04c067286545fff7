// A person's text commands: the words crews, scripts, the network and the
// property console give, the queue they wait in, and the routes the
// commands ask of the crew's path map for the ground controller to walk.
#include "crew/CHumanObject.h"

#include "crew/CGroundController.h"
#include "crew/CPathMap.h"
#include "crew/CRoute.h"
#include "crew/CTeam.h"
#include "crew/CTeamSlot.h"
#include "crew/CrewMessages.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/IHumanCrew.h"
#include "crew/IHumanStation.h"

#include "config/FrameValues.h"
#include "world/ObjectCommands.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Runs a person's text commands. ServeCommands takes a line from his order or his queue, and
// RunWord either passes it to the active controller or starts one of the route commands. Those ask
// the crew's path map for a route, add points for doors, station exits or jumps, and give it to
// the ground controller through HandOver. A result of 0 keeps the line for another try, and any
// other result removes it, so a line that can never be carried out has to return 1.
constexpr uint32_t kCmdAnyKind = 0xFFFFFFFFu;
// A point of either diving kind will do as the end of an evacuation.
constexpr uint32_t kCmdDiving = ROUTE_POINT::kDiveRail | ROUTE_POINT::kDive;

float CmdNow() { return CurrentFrame().fGameTime; }

// The line's arguments, each trimmed; numbers in the "C" locale, anything
// that is no finite number reading 0.
class CmdCommandArguments {
public:
    explicit CmdCommandArguments(const StringA& sLine) : m_sLine(sLine) {}
    StringA Text(uint32_t n) const
    {
        StringA s = ObjectCommands::GetArgument(m_sLine, n);
        s.Trim();
        return s;
    }
    float Float(uint32_t n) const
    {
        const float f = ObjectCommands::ParseFloatC(Text(n).c_str());
        return std::isfinite(f) ? f : 0.0f;
    }
    int32_t Int(uint32_t n) const { return ObjectCommands::ParseIntC(Text(n).c_str()); }

private:
    StringA m_sLine;
};

// Goes in front of a route that begins at a station, so that the person leaves his place there
// before he walks.
ROUTE_POINT CmdStationExitPoint(const float3& vcAt)
{
    ROUTE_POINT point;
    point.name = "Team";
    point.action = "$EXIT_TEAM";
    point.kind = ROUTE_POINT::kStationExit;
    point.position = vcAt;
    return point;
}

// Keeps the place of the given point and changes only the action, so that placed after the
// original it makes the person jump from where he has arrived.
ROUTE_POINT CmdJumpPoint(const ROUTE_POINT& from)
{
    ROUTE_POINT point = from;
    point.action = "$JUMP";
    return point;
}

// The point pushed last is met first, so points have to be pushed in the reverse of the order in
// which they are walked.
void CmdPushFront(CRoute& route, const ROUTE_POINT& point) { route.Points().insert(route.Points().begin(), point); }

} // namespace

// ---- the command line ----------------------------------------------------------------------

int32_t CHumanObject::ExecuteHumanCommand(const StringA& sLine)
{
    StringA sCommand = sLine;
    sCommand.TrimLeft();
    // The trimmed line goes on whole, since the arguments are cut out of it by their index.
    return RunWord(ObjectCommands::GetFirstWord(sCommand), sCommand);
}

// The moving and hiding words are handled before a controller is looked for, so they also work
// without an active one. An unknown word returns 1 and is thereby dropped.
int32_t CHumanObject::RunWord(const StringA& sWord, const StringA& sLine)
{
    const std::string_view word(sWord.c_str());
    const CmdCommandArguments args(sLine);
    if (word == "mov_wpt") {
        const StringA sNode = args.Text(0);
        return sNode.IsEmpty() ? 1 : MoveToWaypoint(sNode);
    }
    if (word == "mov_team") {
        const StringA sTeam = args.Text(0);
        if (sTeam.IsEmpty())
            return 1;
        // Without a second argument the slot is -1, which stands for a vacant slot of the team's
        // choosing.
        return MoveToTeamByName(sTeam, args.Text(1).IsEmpty() ? -1 : args.Int(1));
    }
    if (word == "hide" || word == "at_ease")
        return Hide();
    if (word == "evac")
        return Evacuate();
    // The rest go to the controller that drives the person; without one, or
    // for "turn", which no controller answers, the line is dropped so that
    // it cannot hold the queue up for good.
    CHumanAIController* pController = GetActiveController();
    if (!pController || word == "turn")
        return 1;
    if (word == "wait")
        return pController->Wait(args.Float(0));
    if (word == "turn_to") {
        const float2 d(args.Float(0), args.Float(1));
        // Scales the direction to length 1: 3 and 4 have length 5 and become 0.6 and 0.8. The
        // lower limit on the length avoids a division by zero, so 0 and 0 stay 0 and 0.
        const float2 vcDirection = d * (1.0f / std::max(Length(d), 1e-20f));
        return pController->TurnTo(&vcDirection);
    }
    if (word == "script")
        return pController->PlayScript(args.Text(0), args.Int(1));
    if (word == "anim")
        return pController->PlayAnimation(args.Text(0), args.Float(1), args.Float(2));
    return 1;
}

// The command words are listed among the properties because SetProperty runs them as commands.
std::set<StringA>& CHumanObject::GetPropertyNames(std::set<StringA>& names) const
{
    CAbstractInteractiveObject::GetPropertyNames(names);
    for (const char* pszName : CrewNet::kCommandWords)
        names.insert(StringA(pszName));
    return names;
}

// A line the base class does not take is run at once as a command, outside the queue. Its result
// is dropped, so a command that finds the person busy is not tried again, and the caller gets true
// in either case.
bool CHumanObject::SetProperty(const StringA& sLine)
{
    if (!CAbstractInteractiveObject::SetProperty(sLine))
        ExecuteHumanCommand(sLine);
    return true;
}

// Only stores the line; it runs when ServeCommands reaches it, after those queued before.
int32_t CHumanObject::PushCommand(const StringA& sLine)
{
    m_commands.AddTail(sLine);
    return 1;
}

// Tries the line at once. If it has to wait and bForce is set, it goes ahead of the whole queue,
// and m_bCommandForced lets CanServeCommands pass before the person is idle.
int32_t CHumanObject::ForceCommand(const StringA& sLine, int32_t bForce)
{
    if (const int32_t r = ExecuteHumanCommand(sLine))
        return r;
    if (!bForce)
        return 0;
    // Forcing the same line again while it still waits at the head reports 1 and adds no second
    // copy.
    if (!m_commands.IsEmpty() && m_commands.GetHead()->value == sLine)
        return 1;
    m_commands.AddHead(sLine);
    m_bCommandForced = 1;
    return 0;
}

// Runs at most one line per call. A command of the order that is due comes before the queue, and
// the queue is not touched in that call even if the order's command has to wait.
void CHumanObject::ServeCommands()
{
    if (m_pOrder) {
        const StringA* pCommand = m_pOrder->GetCurrentCommand();
        // While the order's command is not due yet, the queue is served in the meantime.
        if (pCommand && CmdNow() > m_pOrder->GetCommandStartTime()) {
            // A copy: the command may end the duty it belongs to.
            const StringA sLine = *pCommand;
            if (ExecuteHumanCommand(sLine) == 0)
                return;
            // Tested again because the command just run may have ended the order.
            if (m_pOrder)
                m_pOrder->NextCommand();
            m_bCommandForced = 0;
            return;
        }
    }
    if (m_commands.IsEmpty())
        return;
    // Copied, so that the text outlasts any change the command makes to the queue.
    const StringA sLine = m_commands.GetHead()->value;
    if (ExecuteHumanCommand(sLine) == 0)
        return;
    // The command may have emptied the queue, so there may be no head left to remove.
    if (!m_commands.IsEmpty())
        m_commands.Erase(m_commands.GetHead());
    m_bCommandForced = 0;
}

// An active ground controller decides first, and only without one does an active team slot. A
// person driven by neither serves no commands, and neither does a dead one. A forced line skips
// the wait for idle or ready.
bool CHumanObject::CanServeCommands() const
{
    if (IsDead() || (m_commands.IsEmpty() && !m_pOrder))
        return false;
    if (const auto* pGround = dynamic_cast<const CGroundController*>(m_pGroundController.get());
        pGround && pGround->IsActive())
        return pGround->IsIdle() || m_bCommandForced;
    if (const CTeamSlot* pSlot = CurrentSlot(); pSlot && pSlot->IsActive())
        return pSlot->IsReady() || m_bCommandForced;
    return false;
}

// ---- routes --------------------------------------------------------------------------------

CTeamSlot* CHumanObject::CurrentSlot() const { return dynamic_cast<CTeamSlot*>(m_pTeamSlot); }

bool CHumanObject::IsGroundBusy() const { return m_pGroundController && m_pGroundController->IsBusy(0); }

bool CHumanObject::IsStationBusy() const
{
    CTeamSlot* pSlot = CurrentSlot();
    return pSlot && pSlot->IsBusy(0);
}

// Uses up the caller's hold on the route: it is released here whether or not a controller took it,
// so callers must not touch it afterwards. A null route is accepted and does nothing, which lets
// callers pass on a failed search.
void CHumanObject::HandOver(CRoute* pRoute, bool bHeading)
{
    if (!pRoute)
        return;
    auto* pGround = dynamic_cast<CGroundController*>(m_pGroundController.get());
    if (pGround && m_pMover) {
        // Shapes the start of the route to the way the person faces and where he stands, both in
        // the horizontal x and z plane.
        if (bHeading) {
            const float2 vcFacing = Normalize(float2(m_pMover->m_vcFacing.x, m_pMover->m_vcFacing.z));
            pRoute->PrepareTangents(vcFacing, float2(m_pMover->m_vcPos.x, m_pMover->m_vcPos.z));
        }
        pGround->SetRoute(pRoute);
    }
    pRoute->Release();
}

// Sends the person to the nearest door or hatch, from the deck or from his station. It returns 1
// as soon as the route is handed over, not when he has gone below.
int32_t CHumanObject::Hide()
{
    if (IsDead())
        return 0;
    CPathMap* pMap = GetCrewPathMap();
    const float3 vcAt = m_pMover ? m_pMover->m_vcPos : float3{};
    if (m_nControlMode == kGround) {
        if (IsGroundBusy())
            return 0;
        if (m_bHidden) {
            if (auto* pGround = dynamic_cast<CGroundController*>(m_pGroundController.get()); pGround && pGround->IsActive())
                pGround->EndRouteAfterPassage();
            return 1;
        }
        const int32_t n = pMap ? pMap->FindNearestNode(vcAt) : -1;
        // The node is -1 both without a map and when no node is found, so the map is used only if
        // there is one.
        CRoute* pRoute = n < 0 ? nullptr : pMap->FindRouteToNearest(n, ROUTE_POINT::kDoorOrHatch);
        if (!pRoute)
            return 1;
        // The DoorCopy of the last point closes the route on the way down. On the way up,
        // MoveToWaypoint and Evacuate put such a copy in front instead.
        pRoute->Points().push_back(pRoute->Points().back().DoorCopy());
        HandOver(pRoute);
        return 1;
    }
    if (m_nControlMode != kStation)
        return 1;
    if (IsStationBusy())
        return 0;
    if (!pMap)
        return 1;
    CRoute* pRoute = nullptr;
    // A station entered by its own hatch needs no walk, so the route holds nothing but the exit
    // point added below.
    if (CTeamSlot* pSlot = CurrentSlot(); pSlot && pSlot->IsHatchEnter()) {
        pRoute = pMap->MakeEmptyRoute(StringA());
    } else {
        const int32_t n = pMap->FindNearestNode(vcAt);
        pRoute = n < 0 ? nullptr : pMap->FindRouteToNearest(n, ROUTE_POINT::kDoorOrHatch);
        if (!pRoute)
            return 1;
        pRoute->Points().push_back(pRoute->Points().back().DoorCopy());
    }
    CmdPushFront(*pRoute, CmdStationExitPoint(vcAt));
    HandOver(pRoute);
    return 1;
}

// Builds a route that ends with a jump from a diving point. Where it starts depends on the person:
// at a random door or hatch if he is hidden, at the nearest node if he is on deck, and with the
// station exit if he mans a station.
int32_t CHumanObject::Evacuate()
{
    if (IsDead())
        return 0;
    CPathMap* pMap = GetCrewPathMap();
    if (!pMap)
        return 1;
    const float3 vcAt = m_pMover ? m_pMover->m_vcPos : float3{};
    CRoute* pRoute = nullptr;
    if (m_nControlMode == kGround) {
        if (IsGroundBusy())
            return 0;
        if (m_bHidden) {
            const int32_t j = pMap->FindRandomNode(ROUTE_POINT::kDoorOrHatch);
            if (j < 0) {
                // Nowhere to come up: the crew takes the person away.
                m_fRemoveTime = CmdNow();
                return 1;
            }
            pRoute = pMap->FindRouteToNearest(j, kCmdDiving);
            if (!pRoute)
                return 1;
            CmdPushFront(*pRoute, pRoute->MakePoint(j).DoorCopy());
        } else {
            const int32_t n = pMap->FindNearestNode(vcAt);
            if (n < 0)
                return JumpOverboard();
            // A random diving point is tried first, so people may make for different ones. The
            // nearest reachable one is the fallback if there is no route to it.
            const int32_t d = pMap->FindRandomNode(kCmdDiving);
            pRoute = d < 0 ? nullptr : pMap->FindRoute(n, d);
            if (!pRoute)
                pRoute = pMap->FindRouteToNearest(n, kCmdDiving);
            if (!pRoute)
                return 1;
        }
    } else if (m_nControlMode == kStation) {
        if (IsStationBusy())
            return 0;
        if (CTeamSlot* pSlot = CurrentSlot(); pSlot && pSlot->IsHatchEnter()) {
            const int32_t j = pMap->FindRandomNode(ROUTE_POINT::kDoorOrHatch);
            pRoute = j < 0 ? nullptr : pMap->FindRouteToNearest(j, kCmdDiving);
            if (!pRoute)
                return JumpOverboard();
            CmdPushFront(*pRoute, pRoute->MakePoint(j).DoorCopy());
        } else {
            const int32_t n = pMap->FindNearestNode(vcAt);
            pRoute = n < 0 ? nullptr : pMap->FindRouteToNearest(n, kCmdDiving);
            if (!pRoute)
                return 1;
        }
        // Pushed after the door, so it comes before it. For a station with its own hatch the order
        // is exit, door, walk, diving point, jump.
        CmdPushFront(*pRoute, CmdStationExitPoint(vcAt));
    } else {
        return 1;
    }
    // The last point is repeated with the jump action, so he first reaches the diving point and
    // then jumps from that same place.
    pRoute->Points().push_back(CmdJumpPoint(pRoute->Points().back()));
    HandOver(pRoute);
    return 1;
}

// The way out when no walkable route was found: a route with a single jump point, made from a
// random node of any kind.
int32_t CHumanObject::JumpOverboard()
{
    CPathMap* pMap = GetCrewPathMap();
    if (!pMap)
        return 1;
    CRoute* pRoute = pMap->MakeEmptyRoute(StringA());
    const int32_t j = pMap->FindRandomNode(kCmdAnyKind);
    if (j < 0) {
        // Without any node the route stays empty, so no heading is prepared for it.
        HandOver(pRoute, false);
        return 1;
    }
    ROUTE_POINT jump = CmdJumpPoint(pRoute->MakePoint(j));
    jump.direction = float3{1.0f, 0.0f, 0.0f};
    pRoute->Points().push_back(jump);
    HandOver(pRoute);
    return 1;
}

// A name the map does not know, a dead person or a missing map drops the line. Only a busy person
// keeps it waiting.
int32_t CHumanObject::MoveToWaypoint(const StringA& sName)
{
    CPathMap* pMap = GetCrewPathMap();
    if (IsDead() || !pMap)
        return 1;
    const int32_t w = pMap->FindNodeByName(sName);
    if (w < 0)
        return 1;
    CRoute* pRoute = nullptr;
    if (m_nControlMode == kStation) {
        if (IsStationBusy())
            return 0;
        CTeamSlot* pSlot = CurrentSlot();
        pRoute = pSlot ? pMap->FindRouteFromStation(*pSlot, w) : nullptr;
    } else if (m_nControlMode == kGround) {
        if (IsGroundBusy())
            return 0;
        if (m_bHidden) {
            pRoute = pMap->FindRouteFromBelowDeck(w);
            if (pRoute)
                CmdPushFront(*pRoute, pRoute->Points().front().DoorCopy());
        } else {
            // Far from every node there is no way to start: the line is
            // dropped rather than tried again every frame for ever.
            const int32_t n = pMap->FindNearestNode(m_pMover ? m_pMover->m_vcPos : float3{});
            if (n < 0)
                return 1;
            pRoute = pMap->FindRoute(n, w);
        }
    } else {
        return 1;
    }
    // The route may be null here, in which case nothing is handed over and the command still
    // counts as done.
    HandOver(pRoute);
    return 1;
}

int32_t CHumanObject::MoveToTeamByName(const StringA& sTeam, int32_t nSlot)
{
    CTeam* pTeam = m_pCrew ? m_pCrew->FindTeam(sTeam) : nullptr;
    if (IsDead() || !pTeam)
        return 1;
    // A slot of -1 takes a vacant one, numbers below that give no slot, and the rest are indices.
    // RouteToTeam treats a null slot as nothing to do.
    CTeamSlot* pSlot = nSlot == -1 ? pTeam->FindVacantSlot(0.0f) : nSlot < 0 ? nullptr : pTeam->GetTeamSlot(uint32_t(nSlot));
    bool bNoRoute = false;
    const int32_t r = RouteToTeam(pSlot, bNoRoute);
    // The repetition ends because each further pass needs a slot whose hatch entry was still off,
    // and turns it on.
    if (bNoRoute && pSlot && !pSlot->IsHatchEnter()) {
        // The second try goes through the station's own hatch.
        pSlot->SetHatchEnter(true);
        return MoveToTeamByName(sTeam, nSlot);
    }
    return r;
}

// Makes a single try, without the second one through the hatch that MoveToTeamByName adds. A
// missing route looks the same to the caller as success.
int32_t CHumanObject::MoveToTeam(CTeamSlot* pSlot)
{
    if (IsDead())
        return 1;
    bool bNoRoute = false;
    return RouteToTeam(pSlot, bNoRoute);
}

// Returns 1 both when the route is handed over and when there is nothing to do, so bNoRoute is
// what marks a failed search. The target slot is set before the busy tests and stays set even if
// the person cannot start yet.
int32_t CHumanObject::RouteToTeam(CTeamSlot* pSlot, bool& bNoRoute)
{
    bNoRoute = false;
    if (!pSlot)
        return 1;
    SetTargetSlot(pSlot);
    CTeamSlot* pCurrent = CurrentSlot();
    CPathMap* pMap = GetCrewPathMap();
    if (pSlot == pCurrent || !pMap)
        return 1;
    CRoute* pRoute = nullptr;
    bool bSameTeam = false;
    if (m_nControlMode == kStation) {
        if (IsStationBusy())
            return 0;
        if (pCurrent) {
            pRoute = pMap->FindRouteBetweenStations(*pCurrent, *pSlot);
            // A move within one team is handed over without preparing the heading.
            bSameTeam = pCurrent->GetTeam() == pSlot->GetTeam();
        }
    } else if (m_nControlMode == kGround) {
        if (IsGroundBusy())
            return 0;
        if (m_bHidden) {
            pRoute = pMap->FindRouteFromBelowDeckToStation(*pSlot);
        } else {
            const int32_t n = pMap->FindNearestNode(m_pMover ? m_pMover->m_vcPos : float3{});
            pRoute = n < 0 ? nullptr : pMap->FindRouteToStation(n, *pSlot);
        }
    } else {
        return 1;
    }
    if (!pRoute) {
        bNoRoute = true;
        return 1;
    }
    HandOver(pRoute, !bSameTeam);
    return 1;
}
