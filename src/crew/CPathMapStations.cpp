// The routes to, from and between the posts of teams, and the split of a
// map between the two halves of a broken vessel.
#include "crew/CPathMap.h"

#include "crew/CTeam.h"
#include "crew/CTeamSlot.h"

#include <algorithm>

namespace {

float3 At(CTeamSlot& slot) { return slot.GetLocatorTransform().Translation(); }
float3 Facing(CTeamSlot& slot) { return slot.GetLocatorTransform().Row(2); }
StringA TeamNameOf(const CTeamSlot& slot) { return slot.GetTeam() ? slot.GetTeam()->GetTeamName() : StringA(); }

// Builds the end point of a route to a post. The slot's index in its team goes along in the point,
// and position and facing come from the slot's locator.
ROUTE_POINT StationPoint(CTeamSlot& slot)
{
    ROUTE_POINT point;
    point.name = TeamNameOf(slot);
    point.action = "$ENTER_TEAM";
    point.slot = int32_t(slot.GetIndexInTeam());
    point.position = At(slot);
    point.direction = Facing(slot);
    return point;
}

ROUTE_POINT ExitPoint(const StringA& sName, uint32_t dwKind, const float3& vcAt)
{
    ROUTE_POINT point;
    point.name = sName;
    point.action = "$EXIT_TEAM";
    point.kind = dwKind;
    point.position = vcAt;
    return point;
}

// The door the route starts from is passed right after it.
void PassFirstDoor(CRoute& route)
{
    // A, B becomes A, A', B. An empty route is left alone, since it has no door to copy.
    std::vector<ROUTE_POINT>& points = route.Points();
    if (!points.empty())
        points.insert(points.begin() + 1, points.front().DoorCopy());
}

void PassLastDoor(CRoute& route)
{
    // B, C becomes B, C, C', so the walker passes the last door before whatever point the caller
    // adds next.
    std::vector<ROUTE_POINT>& points = route.Points();
    if (!points.empty())
        points.push_back(points.back().DoorCopy());
}

ROUTE_POINT PostPoint(CTeamSlot& slot)
{
    ROUTE_POINT point;
    point.name = slot.GetName();
    point.position = At(slot);
    point.direction = Facing(slot);
    // The tangent is the horizontal part of the facing, its x and z.
    point.tangent = {point.direction.x, point.direction.z};
    return point;
}

} // namespace

// A post entered by a hatch is reached by walking to the nearest door or hatch and passing through
// it; any other post is reached over the deck, through the node nearest to it.
CRoute* CPathMap::FindRouteToStation(int32_t nFrom, CTeamSlot& slot)
{
    CRoute* pRoute = nullptr;
    if (slot.IsHatchEnter()) {
        pRoute = FindRouteToNearest(nFrom, ROUTE_POINT::kDoorOrHatch);
        if (pRoute)
            PassLastDoor(*pRoute);
    } else {
        // If no node is near the post, the index is -1 and FindRoute answers with null.
        pRoute = FindRoute(nFrom, FindNearestNode(At(slot)));
    }
    if (!pRoute)
        return nullptr;
    pRoute->Points().push_back(StationPoint(slot));
    pRoute->TrimBeforeStation();
    return pRoute;
}

CRoute* CPathMap::FindRouteFromBelowDeckToStation(CTeamSlot& slot)
{
    CRoute* pRoute = nullptr;
    if (slot.IsHatchEnter()) {
        // Someone below deck bound for a post entered by a hatch has nothing to walk; the route is
        // only the station point added below.
        pRoute = MakeEmptyRoute(StringA());
    } else {
        const int32_t n = FindNearestNode(At(slot));
        pRoute = n < 0 ? nullptr : FindRouteFromBelowDeck(n);
        if (pRoute)
            PassFirstDoor(*pRoute);
    }
    if (!pRoute)
        return nullptr;
    pRoute->Points().push_back(StationPoint(slot));
    pRoute->TrimBeforeStation();
    return pRoute;
}

// The mirror of FindRouteToStation: from a post entered by a hatch the walker comes up at the door
// nearest to the target node, otherwise he starts at the node nearest to the post.
CRoute* CPathMap::FindRouteFromStation(CTeamSlot& slot, int32_t nTo)
{
    CRoute* pRoute = nullptr;
    if (slot.IsHatchEnter()) {
        pRoute = FindRouteFromBelowDeck(nTo);
        if (pRoute)
            PassFirstDoor(*pRoute);
    } else {
        pRoute = FindRoute(FindNearestNode(At(slot)), nTo);
    }
    if (!pRoute)
        return nullptr;
    std::vector<ROUTE_POINT>& points = pRoute->Points();
    // The exit point goes in front only now, after the door's copy was placed, because
    // PassFirstDoor takes the first point for the door.
    points.insert(points.begin(), ExitPoint("Team", ROUTE_POINT::kStationExit, At(slot)));
    pRoute->TrimAfterStation();
    return pRoute;
}

CRoute* CPathMap::FindRouteBetweenStations(CTeamSlot& from, CTeamSlot& to)
{
    CRoute* pRoute = nullptr;
    // The case where both posts have a hatch must come first, as the two tests after it look at
    // one post each and would also match it.
    if (from.IsHatchEnter() && to.IsHatchEnter()) {
        pRoute = MakeEmptyRoute(StringA());
    } else if (from.IsHatchEnter()) {
        const int32_t n = FindNearestNode(At(to));
        pRoute = n < 0 ? nullptr : FindRouteFromBelowDeck(n);
        if (pRoute)
            PassFirstDoor(*pRoute);
    } else if (to.IsHatchEnter()) {
        const int32_t n = FindNearestNode(At(from));
        pRoute = n < 0 ? nullptr : FindRouteToNearest(n, ROUTE_POINT::kDoorOrHatch);
        if (pRoute)
            PassLastDoor(*pRoute);
    } else if (from.GetTeam() == to.GetTeam()) {
        // Within one team the walker goes straight from post to post. No node is looked up, so
        // this works even where the map has none nearby.
        pRoute = MakeEmptyRoute("NONE");
        pRoute->Points().push_back(PostPoint(from));
        pRoute->Points().push_back(PostPoint(to));
    } else {
        const int32_t a = FindNearestNode(At(from));
        const int32_t b = FindNearestNode(At(to));
        // Posts of different teams that share the same nearest node get no route, just as posts
        // without a node nearby.
        if (a < 0 || b < 0 || a == b)
            return nullptr;
        pRoute = FindRoute(a, b);
    }
    if (!pRoute)
        return nullptr;
    std::vector<ROUTE_POINT>& points = pRoute->Points();
    ROUTE_POINT station = StationPoint(to);
    // On a route between posts the station point carries no facing, unlike the one
    // FindRouteToStation makes.
    station.direction = float3{};
    points.push_back(station);
    pRoute->TrimBeforeStation();
    // The station end is added and trimmed before the exit is put in front, so each trim runs with
    // its own end point just placed.
    points.insert(points.begin(), ExitPoint(TeamNameOf(from), 0, At(from)));
    pRoute->TrimAfterStation();
    return pRoute;
}

// Moves the nodes out into two new maps and leaves this one with empty slots and no lockers, so it
// can answer no more queries. The caller owns both results.
std::pair<std::unique_ptr<CPathMap>, std::unique_ptr<CPathMap>> CPathMap::Split(float fThreshold)
{
    auto pFirst = std::make_unique<CPathMap>();
    auto pSecond = std::make_unique<CPathMap>();
    for (CPathMap* pHalf : {pFirst.get(), pSecond.get()}) {
        // Both halves keep the full range of slots, so a node's index and the targets in its edges
        // stay right without renumbering. Slots of nodes that went to the other half stay null,
        // which IsValidNode reports as invalid.
        pHalf->m_nodes.resize(m_nodes.size());
        pHalf->m_distance.resize(m_nodes.size());
        pHalf->m_predecessor.resize(m_nodes.size());
        pHalf->m_settled.resize(m_nodes.size());
    }
    for (auto& pNode : m_nodes) {
        if (!pNode)
            continue;
        CPathMap& half = pNode->transform.Translation().z < fThreshold ? *pSecond : *pFirst;
        if (CLocker* pLocker = pNode->locker) {
            // Every map that keeps a node of the passage shares its locker.
            const auto it = std::find_if(m_lockers.begin(), m_lockers.end(),
                                         [&](const std::shared_ptr<CLocker>& p) { return p.get() == pLocker; });
            // A passage may have several nodes in one half; the check keeps its locker from being
            // listed there more than once.
            const bool bHeld = std::any_of(half.m_lockers.begin(), half.m_lockers.end(),
                                           [&](const std::shared_ptr<CLocker>& p) { return p.get() == pLocker; });
            if (it != m_lockers.end() && !bHeld)
                half.m_lockers.push_back(*it);
        }
        // The index is read before the move, which leaves pNode null.
        const size_t n = size_t(pNode->index);
        half.m_nodes[n] = std::move(pNode);
    }
    // Pruning has to wait until all nodes have moved, or edges to nodes that had not yet arrived
    // would be dropped too.
    pFirst->PruneEdges();
    pSecond->PruneEdges();
    for (const auto& pLocker : m_lockers)
        pLocker->Release();
    // Lockers taken over by a half live on through its shared pointers; this only gives up the old
    // map's share.
    m_lockers.clear();
    return {std::move(pFirst), std::move(pSecond)};
}
