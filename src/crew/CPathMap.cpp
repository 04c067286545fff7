/*
 * Turns mesh nodes and waypoint records into a weighted graph and answers route queries on it. The
 * constructor makes nodes, then links, then shared lockers, then edges between doors, each stage
 * reading what the earlier ones left. A query runs FindShortestPaths, which leaves distances,
 * predecessors and settled marks in member arrays. NearestSettled and BuildRoute read those
 * arrays, so they must follow their own search, and two searches on one map must not overlap.
 * AddPassagePoints then adds the points for doors, ladders and stairs. Nodes are addressed by
 * index, with -1 for none.
 */
#include "crew/CPathMap.h"

#include "crew/HumanRandom.h"

#include "core/Logger.h"
#include "scene/XWaypoint.h"

#include <algorithm>
#include <cmath>

#include <string_view>
#include <unordered_map>

namespace {

struct KindWord {
    const char* pszPrefix;
    uint32_t dwKind;
};
// "DIVERAIL" before "DIVE": the first prefix the text starts with wins.
constexpr KindWord kKindWords[] = {
    {"DOOR", ROUTE_POINT::kDoor},         {"HATCH", ROUTE_POINT::kHatch},
    {"STAIRS", ROUTE_POINT::kStairs},     {"LADDER", ROUTE_POINT::kLadder},
    {"DIVERAIL", ROUTE_POINT::kDiveRail}, {"DIVE", ROUTE_POINT::kDive},
};

bool StartsWith(const StringA& s, const char* pszPrefix)
{
    const std::string_view text(s.c_str());
    return text.starts_with(pszPrefix);
}

// The passage's key: the name up to its last underscore.
std::string_view LockerKey(const StringA& sName)
{
    // "DOOR_3_A" and "DOOR_3_B" both give "DOOR_3"; a name without an underscore is its own key.
    // The result is a view into the caller's string, so that string must outlive it.
    const std::string_view name(sName.c_str());
    const size_t n = name.rfind('_');
    return n == std::string_view::npos ? name : name.substr(0, n);
}

void LogMissing(const StringA& sName)
{
    Logger& log = Logger::Instance();
    if (log.GetThreshold() <= 3)
        log.Write(3, CPathMap::kLogSource, __LINE__, "Locator with name " + sName + " not found");
}

} // namespace

// All nodes exist before any link is read, so a waypoint may link to a node that comes later in
// the mesh. Lockers are grouped before the below-deck edges are added, because those edges are
// made only between nodes with different lockers.
CPathMap::CPathMap(const ARRAY<XWaypoint>* pWaypoints, const PathMeshNodes& mesh)
{
    const uint32_t nCount = mesh.transforms.GetSize();
    m_nodes.resize(nCount);
    std::unordered_map<std::string_view, int32_t> byName;
    for (uint32_t i = 0; i < nCount; ++i) {
        auto pNode = std::make_unique<PATH_NODE>();
        pNode->index = int32_t(i);
        // The name list may be shorter than the transform list; the nodes beyond its end keep an
        // empty name.
        if (i < mesh.names.GetSize())
            pNode->name = mesh.names[i];
        pNode->transform = mesh.transforms[i];
        m_nodes[i] = std::move(pNode);
        // The key is a view of the name inside the heap-allocated node, which stays put when its
        // pointer moves. For a duplicate name emplace keeps the first index, as FindNodeByName
        // does.
        byName.emplace(std::string_view(m_nodes[i]->name.c_str()), int32_t(i));
    }
    const auto Find = [&](const StringA& sName) -> int32_t {
        const auto it = byName.find(std::string_view(sName.c_str()));
        if (it != byName.end())
            return it->second;
        LogMissing(sName);
        return -1;
    };
    if (pWaypoints) {
        for (const XWaypoint& waypoint : *pWaypoints) {
            const int32_t n = Find(waypoint.m_sName);
            if (n < 0)
                continue;
            PATH_NODE& node = *m_nodes[size_t(n)];
            // A type that starts with none of the prefixes leaves the node's kind as it was.
            for (const KindWord& word : kKindWords)
                if (StartsWith(waypoint.m_sType, word.pszPrefix)) {
                    node.kind = word.dwKind;
                    break;
                }
            for (const StringA& sLink : waypoint.m_aLinks) {
                // The edge runs one way, from this node to the link's target, and costs the
                // straight distance between them. The way back exists only if the other waypoint
                // lists it too. An unknown link is logged and left out.
                const int32_t nTarget = Find(sLink);
                if (nTarget >= 0)
                    node.edges.push_back({nTarget, Length(GetNodePosition(nTarget) - GetNodePosition(n))});
            }
            // Two records may name the same node and add to the same list, so it is sorted after
            // each; the stable sort keeps links to one target in the order they came.
            std::stable_sort(node.edges.begin(), node.edges.end(),
                             [](const PATH_EDGE& a, const PATH_EDGE& b) { return a.target < b.target; });
        }
    }
    GroupLockers();
    AddBelowDeckEdges();
    m_distance.resize(nCount);
    m_predecessor.resize(nCount);
    m_settled.resize(nCount);
}

CPathMap::~CPathMap() = default;

// An invalid index gives the identity, hence a position at the origin that looks like a real one.
// Callers that may hold -1 must test it first.
float4x3 CPathMap::GetNodeTransform(int32_t n) const
{
    return IsValidNode(n) ? m_nodes[size_t(n)]->transform : float4x3::Identity();
}

// Takes the last ungrouped node, gives it a new locker, and shares that with the remaining nodes
// of the same kind and key. From DOOR_1_A, DOOR_1_B and DOOR_2_A, all of one kind, come two
// lockers: one for DOOR_2_A, one for the first pair. A node without a partner still gets its own.
void CPathMap::GroupLockers()
{
    std::vector<PATH_NODE*> candidates;
    for (const auto& pNode : m_nodes)
        if (pNode && (pNode->kind & ROUTE_POINT::kLockable))
            candidates.push_back(pNode.get());
    while (!candidates.empty()) {
        PATH_NODE* pLast = candidates.back();
        candidates.pop_back();
        // The map holds the locker by shared pointer so that both halves can keep it after a
        // split; the nodes hold only a plain pointer to it.
        m_lockers.push_back(std::make_shared<CLocker>());
        pLast->locker = m_lockers.back().get();
        const std::string_view key = LockerKey(pLast->name);
        std::erase_if(candidates, [&](PATH_NODE* pNode) {
            if (pNode->kind != pLast->kind || LockerKey(pNode->name) != key)
                return false;
            pNode->locker = pLast->locker;
            return true;
        });
    }
}

// Links every door or hatch to those of other passages. The outer loop visits both ends of a pair,
// so each gets its own edge. Two doors 4 m apart cost 20, so a way over the deck wins while it is
// shorter than that.
void CPathMap::AddBelowDeckEdges()
{
    for (const auto& pFrom : m_nodes) {
        if (!pFrom || !(pFrom->kind & ROUTE_POINT::kDoorOrHatch))
            continue;
        for (const auto& pTo : m_nodes) {
            if (!pTo || pTo == pFrom || !(pTo->kind & ROUTE_POINT::kDoorOrHatch) || pTo->locker == pFrom->locker)
                continue;
            const float fDistance = Length(pTo->transform.Translation() - pFrom->transform.Translation());
            pFrom->edges.push_back({pTo->index, kBelowDeckFactor * fDistance});
        }
    }
}

// Drops edges whose target slot is empty or out of range, as happens when the target node has gone
// to the other half in a split.
void CPathMap::PruneEdges()
{
    for (const auto& pNode : m_nodes)
        if (pNode)
            std::erase_if(pNode->edges, [&](const PATH_EDGE& e) { return !IsValidNode(e.target); });
}

// ---- the search --------------------------------------------------------------------

void CPathMap::FindShortestPaths(int32_t nSource, int32_t nTarget, bool bByKind)
{
    // This is Dijkstra's search with a plain scan for the next node, so a full run takes time in
    // the square of the node count. It relies on edge costs not being negative, as a settled node
    // is not looked at again.
    const size_t nCount = m_nodes.size();
    std::fill(m_distance.begin(), m_distance.end(), kUnreached);
    std::fill(m_predecessor.begin(), m_predecessor.end(), -1);
    std::fill(m_settled.begin(), m_settled.end(), uint8_t(0));
    // With an invalid source the arrays stay in their reset state, with nothing settled, which the
    // callers read as no route.
    if (!IsValidNode(nSource))
        return;
    m_distance[size_t(nSource)] = 0.0f;
    for (;;) {
        int32_t nBest = -1;
        float fBest = kUnreached;
        // The strict comparison picks the lowest index among equals and passes over nodes still at
        // kUnreached, so nBest stays -1 once nothing more can be reached.
        for (size_t i = 0; i < nCount; ++i)
            if (m_nodes[i] && !m_settled[i] && m_distance[i] < fBest) {
                fBest = m_distance[i];
                nBest = int32_t(i);
            }
        if (nBest < 0)
            return;
        // The node is marked before the stop test below, so the target itself counts as settled
        // when the search ends on it; the callers check that mark.
        m_settled[size_t(nBest)] = 1;
        const PATH_NODE& node = *m_nodes[size_t(nBest)];
        // By kind, nTarget is a bit mask, and the first match settled is also the nearest. The
        // source is tested as well, so a search that starts on a matching node ends there at
        // distance 0.
        if (nTarget != -1 && (bByKind ? (node.kind & uint32_t(nTarget)) != 0 : nBest == nTarget))
            return;
        for (const PATH_EDGE& edge : node.edges) {
            if (!IsValidNode(edge.target) || m_settled[size_t(edge.target)])
                continue;
            float fCost = edge.cost;
            // The wait is charged on entering a node of a busy passage: three people queueing add
            // 30 to the edge. This makes a longer way round win when the queue is long. The cost
            // reflects the queue at the moment of the search.
            const CLocker* pLocker = m_nodes[size_t(edge.target)]->locker;
            if (pLocker && pLocker->IsBusy())
                fCost += kWaitCost * float(pLocker->GetQueueLength());
            // A node reached at 12 with an edge of 4 offers 16, which replaces a known 20 but not
            // a known 16, so the earlier predecessor stays on a tie.
            if (fBest + fCost < m_distance[size_t(edge.target)]) {
                m_distance[size_t(edge.target)] = fBest + fCost;
                m_predecessor[size_t(edge.target)] = nBest;
            }
        }
    }
}

// Only settled nodes have a final distance; others may hold a provisional one from the search that
// stopped early, so they are skipped.
int32_t CPathMap::NearestSettled(uint32_t dwMask) const
{
    int32_t nBest = -1;
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i] && m_settled[i] && (m_nodes[i]->kind & dwMask) &&
            (nBest < 0 || m_distance[i] < m_distance[size_t(nBest)]))
            nBest = int32_t(i);
    return nBest;
}

// ---- routes ------------------------------------------------------------------------

CRoute* CPathMap::NewRoute(const StringA& sName)
{
    auto* pRoute = new CRoute(this, sName);
    pRoute->m_nHolders = 1;
    pRoute->m_bAutoDelete = 1;
    return pRoute;
}

StringA CPathMap::RouteName(int32_t nFrom, int32_t nTo) const
{
    // Both indices are used unchecked, so callers must have validated them.
    return m_nodes[size_t(nFrom)]->name + ":" + m_nodes[size_t(nTo)]->name;
}

void CPathMap::BuildRoute(CRoute& route, int32_t nTarget) const
{
    // Follows the predecessors from the target back to the source, whose predecessor is -1, and
    // then turns the list round: 5, 3, 1 becomes 1, 3, 5.
    std::vector<ROUTE_POINT>& points = route.Points();
    // Guarded by the node count: predecessors always form a chain, but a
    // chain longer than the map would be a fault, not a route.
    for (int32_t n = nTarget; n >= 0 && points.size() < m_nodes.size(); n = m_predecessor[size_t(n)])
        points.push_back(route.MakePoint(n));
    std::reverse(points.begin(), points.end());
}

void CPathMap::AddPassagePoints(CRoute& route) const
{
    // Walks over neighbouring pairs and inserts points between them while the list grows, so the
    // index has to be moved past what was inserted.
    std::vector<ROUTE_POINT>& points = route.Points();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        ROUTE_POINT& a = points[i];
        ROUTE_POINT& b = points[i + 1];
        if ((a.kind & ROUTE_POINT::kDoorOrHatch) && (b.kind & ROUTE_POINT::kDoorOrHatch) && a.node != -1 &&
            b.node != -1 && GetNodeLocker(a.node) != GetNodeLocker(b.node)) {
            // The copies are taken by value before inserting, since an insert can move the storage
            // and leave a and b dangling. The later position is filled first so that i + 1 still
            // fits the other: A, B, C becomes A, B, B', C and then A, A', B, B', C.
            const ROUTE_POINT doorA = a.DoorCopy();
            const ROUTE_POINT doorB = b.DoorCopy();
            points.insert(points.begin() + std::ptrdiff_t(i + 2), doorB);
            points.insert(points.begin() + std::ptrdiff_t(i + 1), doorA);
            // On with b and the point after its copy.
            i += 1;
            continue;
        }
        const char* pszUp = nullptr;
        const char* pszDown = nullptr;
        if ((a.kind & ROUTE_POINT::kLadder) && (b.kind & ROUTE_POINT::kLadder)) {
            pszUp = "$LADDER_UP";
            pszDown = "$LADDER_DOWN";
        } else if ((a.kind & ROUTE_POINT::kStairs) && (b.kind & ROUTE_POINT::kStairs)) {
            pszUp = "$STAIRS_UP";
            pszDown = "$STAIRS_DOWN";
        } else {
            continue;
        }
        // The climb point copies a before a gets its new direction, so it keeps the old one. Two
        // points at equal height count as going down.
        ROUTE_POINT climb = a;
        climb.action = b.position.y > a.position.y ? pszUp : pszDown;
        const float3 vcClimb = b.position - a.position;
        const float fLength = Length(vcClimb);
        // Two points at the same place have no direction; the zero vector avoids a division by
        // zero.
        const float3 vcDirection = fLength > 0.0f ? vcClimb / fLength : float3{};
        a.direction = vcDirection;
        b.direction = vcDirection;
        // Everything written through a and b must be done by now, because the insert may
        // invalidate both references.
        points.insert(points.begin() + std::ptrdiff_t(i + 1), climb);
        // On with b.
        i += 1;
    }
}

CRoute* CPathMap::FindRoute(int32_t nFrom, int32_t nTo)
{
    if (!IsValidNode(nFrom) || !IsValidNode(nTo))
        return nullptr;
    FindShortestPaths(nFrom, nTo, false);
    // An unsettled target means that no chain of edges leads to it. If both nodes are the same,
    // the target settles at once and the route has a single point.
    if (!m_settled[size_t(nTo)])
        return nullptr;
    CRoute* pRoute = NewRoute(RouteName(nFrom, nTo));
    BuildRoute(*pRoute, nTo);
    AddPassagePoints(*pRoute);
    return pRoute;
}

CRoute* CPathMap::FindRouteToNearest(int32_t nFrom, uint32_t dwMask)
{
    if (!IsValidNode(nFrom))
        return nullptr;
    FindShortestPaths(nFrom, int32_t(dwMask), true);
    const int32_t nFound = NearestSettled(dwMask);
    if (nFound < 0)
        return nullptr;
    CRoute* pRoute = NewRoute(RouteName(nFrom, nFound));
    BuildRoute(*pRoute, nFound);
    AddPassagePoints(*pRoute);
    return pRoute;
}

CRoute* CPathMap::FindRouteFromBelowDeck(int32_t nTo)
{
    if (!IsValidNode(nTo))
        return nullptr;
    // Searching outward from the destination finds the nearest door in one run. The chain then
    // runs from the destination to the door and is turned round below, before the passage points
    // are added, so that up and down are judged in walking direction.
    FindShortestPaths(nTo, int32_t(ROUTE_POINT::kDoorOrHatch), true);
    const int32_t nDoor = NearestSettled(ROUTE_POINT::kDoorOrHatch);
    if (nDoor < 0)
        return nullptr;
    CRoute* pRoute = NewRoute(RouteName(nDoor, nTo));
    BuildRoute(*pRoute, nDoor);
    std::reverse(pRoute->Points().begin(), pRoute->Points().end());
    AddPassagePoints(*pRoute);
    return pRoute;
}

CRoute* CPathMap::MakeEmptyRoute(const StringA& sName) { return NewRoute(sName); }

// ---- node queries ------------------------------------------------------------------

int32_t CPathMap::FindNearestNode(const float3& vcAt) const
{
    // Height is tested apart from the distance across, so a node on another deck is not taken for
    // a near one. The limit is squared to spare a root: offsets of 3 and 3 give 18 and pass, 3 and
    // 4 give 25 and do not. Nodes of kind 0 are skipped.
    constexpr float kHeightBand = 1.5f;
    constexpr float kReachSq = 25.0f;
    int32_t nBest = -1;
    float fBest = kReachSq;
    for (const auto& pNode : m_nodes) {
        if (!pNode || pNode->kind == 0)
            continue;
        const float3 vcNode = pNode->transform.Translation();
        if (!(std::fabs(vcNode.y - vcAt.y) < kHeightBand))
            continue;
        const float fDx = vcNode.x - vcAt.x;
        const float fDz = vcNode.z - vcAt.z;
        const float fSq = fDx * fDx + fDz * fDz;
        if (fSq < fBest) {
            fBest = fSq;
            nBest = pNode->index;
        }
    }
    return nBest;
}

int32_t CPathMap::FindRandomNode(uint32_t dwMask) const
{
    uint32_t nCount = 0;
    for (const auto& pNode : m_nodes)
        if (pNode && (pNode->kind & dwMask))
            ++nCount;
    if (nCount == 0)
        return -1;
    // The count is non-zero here. The second walk lowers nPick only at matching nodes, as the test
    // stops earlier for others: with matches 4, 7 and 9, a pick of 2 returns 9.
    uint32_t nPick = RandomIndex(nCount);
    for (const auto& pNode : m_nodes)
        if (pNode && (pNode->kind & dwMask) && nPick-- == 0)
            return pNode->index;
    return -1;
}

int32_t CPathMap::FindNodeByName(const StringA& sName) const
{
    const std::string_view name(sName.c_str());
    for (const auto& pNode : m_nodes)
        if (pNode && std::string_view(pNode->name.c_str()) == name)
            return pNode->index;
    return -1;
}
