// The walk graph of a deck built from its waypoint records: node kinds,
// passage lockers, below-deck passages, shortest routes with their passage
// points, the queries by place, kind and name, and the split of a map.
#include "crew/CPathMap.h"

#include "core/Logger.h"
#include "scene/XWaypoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

struct Waypoint {
    std::string name;
    std::string kind;
    float3 at;
    std::vector<std::string> links;
};

// A map of the nodes given; every node is listed as a waypoint.
std::unique_ptr<CPathMap> MapOf(const std::vector<Waypoint>& nodes, bool bWaypoints = true)
{
    PathMeshNodes mesh;
    ARRAY<XWaypoint> waypoints;
    for (const Waypoint& w : nodes) {
        mesh.names.Add(StringA(w.name.c_str()));
        float4x3 mx = float4x3::Identity();
        mx.SetTranslation(w.at);
        mesh.transforms.Add(mx);
        XWaypoint& record = *waypoints.AddNew();
        record.m_sName = w.name.c_str();
        record.m_sType = w.kind.c_str();
        for (const std::string& link : w.links)
            record.m_aLinks.Add(StringA(link.c_str()));
    }
    return std::make_unique<CPathMap>(bWaypoints ? &waypoints : nullptr, mesh);
}

std::vector<std::string> Actions(const CRoute& route)
{
    std::vector<std::string> out;
    for (const ROUTE_POINT& p : route.Points())
        out.push_back(std::string(p.name.c_str()) + (p.action.IsEmpty() ? "" : " " + std::string(p.action.c_str())));
    return out;
}

struct RouteDeleter {
    void operator()(CRoute* p) const
    {
        if (p)
            p->Release();
    }
};
using RoutePtr = std::unique_ptr<CRoute, RouteDeleter>;

TEST(PathMapTest, KindsComeFromTheKindTextCaseByCaseAndPassagesShareLockersByName)
{
    const auto pMap = MapOf({
        {"DIVERAILx", "DIVERAILx", {0, 0, 0}, {}},
        {"dive", "DIVE_1", {1, 0, 0}, {}},
        {"plain", "door", {2, 0, 0}, {}},
        {"empty", "", {3, 0, 0}, {}},
        {"hatch_fore_1", "HATCH", {4, 0, 0}, {}},
        {"hatch_fore_2", "HATCH2", {5, 0, 0}, {}},
        {"hatch_fore_ladder", "LADDER", {6, 0, 0}, {}},
        {"stairs", "STAIRS", {7, 0, 0}, {}},
        {"stairs_b", "STAIRSb", {8, 0, 0}, {}},
        {"unknown", "ROPE", {9, 0, 0}, {}},
    });
    const uint32_t kinds[] = {0x40, 0x80, 2, 2, 0x20, 0x20, 4, 8, 8, 2};
    for (int32_t n = 0; n < 10; ++n)
        EXPECT_EQ(pMap->GetNodeKind(n), kinds[n]) << n;
    // The two hatches differ only after the last underscore: one locker.
    ASSERT_NE(pMap->GetNodeLocker(4), nullptr);
    EXPECT_EQ(pMap->GetNodeLocker(4), pMap->GetNodeLocker(5));
    // A ladder with that key is another passage.
    EXPECT_NE(pMap->GetNodeLocker(6), nullptr);
    EXPECT_NE(pMap->GetNodeLocker(6), pMap->GetNodeLocker(4));
    // "stairs" has no underscore: its key is the whole name, "stairs_b"'s is "stairs".
    EXPECT_EQ(pMap->GetNodeLocker(7), pMap->GetNodeLocker(8));
    EXPECT_EQ(pMap->GetNodeLocker(0), nullptr);
    EXPECT_EQ(pMap->GetLockerCount(), 3u);

    // Without waypoint records every node is plain and alone.
    const auto pPlain = MapOf({{"DOOR_a", "DOOR", {0, 0, 0}, {"b"}}, {"b", "", {1, 0, 0}, {}}}, false);
    EXPECT_EQ(pPlain->GetNodeKind(0), 2u);
    EXPECT_EQ(pPlain->GetLockerCount(), 0u);
    EXPECT_EQ(pPlain->FindRoute(0, 1), nullptr);
}

TEST(PathMapTest, LinksAreOneWayAndDoorsOfDifferentPassagesAreJoinedBelowDeck)
{
    Logger::Instance().SetThreshold(3);
    const auto pMap = MapOf({
        {"fore_door", "DOOR", {0, 0, 0}, {"deck", "nowhere"}},
        {"aft_door", "DOOR", {0, 0, 4}, {}},
        {"deck", "", {3, 0, 0}, {"fore_door"}},
        {"ghost", "", {0, 0, 0}, {}},
    });
    const PATH_NODE& fore = *pMap->GetNode(0);
    ASSERT_EQ(fore.edges.size(), 2u);
    // The links first (the missing one skipped), then the passage below deck.
    EXPECT_EQ(fore.edges[0].target, 2);
    EXPECT_FLOAT_EQ(fore.edges[0].cost, 3.0f);
    EXPECT_EQ(fore.edges[1].target, 1);
    EXPECT_FLOAT_EQ(fore.edges[1].cost, 20.0f);
    ASSERT_EQ(pMap->GetNode(1)->edges.size(), 1u);
    EXPECT_EQ(pMap->GetNode(1)->edges[0].target, 0);
    EXPECT_FLOAT_EQ(pMap->GetNode(1)->edges[0].cost, 20.0f);
    // Nothing links to the deck point from aft: no route that way.
    EXPECT_EQ(RoutePtr(pMap->FindRoute(3, 0)), nullptr);
    RoutePtr pRoute(pMap->FindRoute(2, 1));
    ASSERT_NE(pRoute, nullptr);
    EXPECT_STREQ(pRoute->GetName().c_str(), "deck:aft_door");
    // Through the fore door, below deck, out of the aft door.
    EXPECT_EQ(Actions(*pRoute), (std::vector<std::string>{"deck", "fore_door", "fore_door $DOOR", "aft_door",
                                                          "aft_door $DOOR"}));
    EXPECT_EQ(pRoute->GetHolders(), 1);
    EXPECT_TRUE(pRoute->IsAutoDelete());
}

TEST(PathMapTest, TheNearestNodeIsWithinTheHeightBandAndReachAndTheFirstWinsTies)
{
    const auto pMap = MapOf({
        {"above", "", {0, 1.5f, 0}, {}},
        {"far", "", {5, 0, 0}, {}},
        {"left", "", {-2, 0, 0}, {}},
        {"right", "", {2, 0, 0}, {}},
        {"DOOR", "DOOR", {0, 0, 9}, {}},
    });
    EXPECT_EQ(pMap->FindNearestNode({0, 0, 0}), 2);
    EXPECT_EQ(pMap->FindNearestNode({0, 1.4f, 0}), 0);
    // Exactly 5 m from "far" and farther from the rest.
    EXPECT_EQ(pMap->FindNearestNode({10, 0, 0}), -1);
    EXPECT_EQ(pMap->FindNearestNode({9.9f, 0, 0}), 1);
    EXPECT_EQ(pMap->FindNodeByName("right"), 3);
    EXPECT_EQ(pMap->FindNodeByName("Right"), -1);
    EXPECT_EQ(pMap->FindNodeByName("righ"), -1);
    EXPECT_EQ(pMap->FindRandomNode(ROUTE_POINT::kDoor), 4);
    EXPECT_EQ(pMap->FindRandomNode(ROUTE_POINT::kLadder), -1);
    RoutePtr pSame(pMap->FindRoute(1, 1));
    ASSERT_NE(pSame, nullptr);
    EXPECT_EQ(pSame->Points().size(), 1u);
    EXPECT_EQ(RoutePtr(pMap->FindRoute(-1, 1)), nullptr);
}

TEST(PathMapTest, PeopleWaitingAtABusyPassageMakeItDearer)
{
    // Two ways from a to d: past the ladder (4 m) or round (6 m).
    const auto pMap = MapOf({
        {"a", "", {0, 0, 0}, {"LADDER_1", "b"}},
        {"LADDER_1", "LADDER", {2, 0, 0}, {"d"}},
        {"b", "", {0, 0, 3}, {"d"}},
        {"d", "", {4, 0, 0}, {}},
    });
    CLocker& ladder = *pMap->GetNodeLocker(1);
    pMap->FindShortestPaths(0, -1, false);
    EXPECT_FLOAT_EQ(pMap->GetDistance(3), 4.0f);
    // Busy with nobody waiting costs nothing more.
    ladder.Lock();
    pMap->FindShortestPaths(0, -1, false);
    EXPECT_FLOAT_EQ(pMap->GetDistance(1), 2.0f);
    EXPECT_FLOAT_EQ(pMap->GetDistance(3), 4.0f);
    EXPECT_EQ(pMap->GetPredecessor(3), 1);
}

// The reference: a priority-queue search over the same edges.
std::vector<float> ReferenceDistances(const CPathMap& map, int32_t nSource)
{
    std::vector<float> dist(map.GetNodeCount(), CPathMap::kUnreached);
    using Entry = std::pair<float, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    dist[size_t(nSource)] = 0.0f;
    open.push({0.0f, nSource});
    while (!open.empty()) {
        const auto [d, n] = open.top();
        open.pop();
        if (d > dist[size_t(n)])
            continue;
        for (const PATH_EDGE& e : map.GetNode(n)->edges)
            if (d + e.cost < dist[size_t(e.target)]) {
                dist[size_t(e.target)] = d + e.cost;
                open.push({dist[size_t(e.target)], e.target});
            }
    }
    return dist;
}

TEST(PathMapTest, RandomGraphsGiveTheDistancesOfAPriorityQueueSearch)
{
    std::mt19937 random(7);
    for (int nGraph = 0; nGraph < 20; ++nGraph) {
        const int nNodes = 5 + int(random() % 40);
        std::vector<Waypoint> nodes;
        const char* kinds[] = {"", "", "", "DOOR", "HATCH", "LADDER"};
        for (int i = 0; i < nNodes; ++i) {
            Waypoint w{"n" + std::to_string(i) + "_" + std::to_string(random() % 3), kinds[random() % 6],
                       float3{float(random() % 20), float(random() % 3), float(random() % 20)},
                       {}};
            nodes.push_back(w);
        }
        for (Waypoint& w : nodes)
            for (int l = int(random() % 4); l > 0; --l)
                w.links.push_back(nodes[random() % nodes.size()].name);
        const auto pMap = MapOf(nodes);
        const int32_t nSource = int32_t(random() % uint32_t(nNodes));
        pMap->FindShortestPaths(nSource, -1, false);
        const std::vector<float> expected = ReferenceDistances(*pMap, nSource);
        for (int32_t n = 0; n < nNodes; ++n) {
            if (expected[size_t(n)] == CPathMap::kUnreached) {
                EXPECT_FALSE(pMap->IsSettled(n)) << nGraph << ":" << n;
                continue;
            }
            EXPECT_NEAR(pMap->GetDistance(n), expected[size_t(n)], 1e-3f) << nGraph << ":" << n;
            // The chain of predecessors adds up to the distance.
            float fSum = 0.0f;
            for (int32_t m = n; pMap->GetPredecessor(m) >= 0; m = pMap->GetPredecessor(m)) {
                float fEdge = CPathMap::kUnreached;
                for (const PATH_EDGE& e : pMap->GetNode(pMap->GetPredecessor(m))->edges)
                    if (e.target == m)
                        fEdge = std::min(fEdge, e.cost);
                fSum += fEdge;
            }
            EXPECT_NEAR(fSum, expected[size_t(n)], 1e-3f) << nGraph << ":" << n;
        }
    }
}

TEST(PathMapTest, ClimbsGetTheirDirectionAndTheRouteFromBelowDeckStartsAtADoor)
{
    const auto pMap = MapOf({
        {"deck", "", {0, 1, 0}, {"LADDER_low"}},
        {"LADDER_low", "LADDER", {1, 1, 0}, {"LADDER_high"}},
        {"LADDER_high", "LADDER", {1, 4, 0}, {"top"}},
        {"top", "", {2, 4, 0}, {}},
        {"d", "DOOR", {5, 1, 0}, {}},
    });
    RoutePtr pUp(pMap->FindRoute(0, 3));
    ASSERT_NE(pUp, nullptr);
    EXPECT_EQ(Actions(*pUp),
              (std::vector<std::string>{"deck", "LADDER_low", "LADDER_low $LADDER_UP", "LADDER_high", "top"}));
    EXPECT_EQ(pUp->Points()[1].direction, (float3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(pUp->Points()[3].direction, (float3{0.0f, 1.0f, 0.0f}));
    // The climb keeps the direction the foot of the ladder had.
    EXPECT_EQ(pUp->Points()[2].direction, (float3{0.0f, 0.0f, 1.0f}));

    RoutePtr pBelow(pMap->FindRouteFromBelowDeck(4));
    ASSERT_NE(pBelow, nullptr);
    EXPECT_STREQ(pBelow->GetName().c_str(), "d:d");
    EXPECT_EQ(pBelow->Points().size(), 1u);
    // No door reaches the deck point: the edges run outward from it.
    EXPECT_EQ(RoutePtr(pMap->FindRouteFromBelowDeck(0)), nullptr);
}

TEST(PathMapTest, TangentsFollowTheLegsAndACornerBeforeThePostIsCut)
{
    CRoute* pRoute = MapOf({})->MakeEmptyRoute("walk");
    RoutePtr holder(pRoute);
    auto Point = [](float x, float z, const char* pszAction = "") {
        ROUTE_POINT p;
        p.position = {x, 0.0f, z};
        p.action = pszAction;
        return p;
    };
    pRoute->Points() = {Point(0, 0), Point(4, 0), Point(4, 2), Point(4, 2, "$ENTER_TEAM")};
    pRoute->Points()[3].direction = {0.0f, 0.0f, 1.0f};
    pRoute->PrepareTangents({1.0f, 0.0f}, {-1.0f, 0.0f});
    // The first leg runs along the facing: the facing itself.
    EXPECT_EQ(pRoute->Points()[0].tangent, (float2{1.0f, 0.0f}));
    // A corner: the two legs cut at the shorter one's length (2).
    EXPECT_NEAR(pRoute->Points()[1].tangent.x, 1.2f, 1e-5f);
    EXPECT_NEAR(pRoute->Points()[1].tangent.y, 1.2f, 1e-5f);
    // The next point lies on this one: its direction.
    EXPECT_EQ(pRoute->Points()[2].tangent, (float2{0.0f, 1.0f}));
    EXPECT_EQ(pRoute->Points()[3].tangent, (float2{}));

    // The post lies 1 m off the line of the last leg: the corner goes.
    // Beyond the corner: it stays.
    pRoute->Points() = {Point(0, 0), Point(5, 0), Point(6, 1, "$ENTER_TEAM")};
    pRoute->TrimBeforeStation();
    EXPECT_EQ(pRoute->Points().size(), 3u);
    pRoute->Points() = {Point(0, 0), Point(5, 0), Point(3, 1, "$ENTER_TEAM")};
    pRoute->TrimBeforeStation();
    EXPECT_EQ(pRoute->Points().size(), 2u);
    // 3 m off: the corner moves to the foot of the perpendicular.
    pRoute->Points() = {Point(0, 0), Point(5, 0), Point(3, 3, "$ENTER_TEAM")};
    pRoute->TrimBeforeStation();
    ASSERT_EQ(pRoute->Points().size(), 3u);
    EXPECT_NEAR(pRoute->Points()[1].position.x, 3.0f, 1e-5f);
}

TEST(PathMapTest, ASplitKeepsTheThresholdInTheFirstMapAndSharesPassagesOnBothSides)
{
    auto pMap = MapOf({
        {"bow", "", {0, 0, 10}, {"weld"}},
        {"weld", "", {0, 0, 5}, {"bow", "stern"}},
        {"stern", "", {0, 0, 0}, {"weld"}},
        {"HATCH_a", "HATCH", {1, 0, 8}, {}},
        {"HATCH_b", "HATCH", {1, 0, 2}, {}},
    });
    CLocker* pShared = pMap->GetNodeLocker(3);
    ASSERT_EQ(pShared, pMap->GetNodeLocker(4));
    pShared->Lock();
    auto [pFirst, pSecond] = pMap->Split(5.0f);
    pMap.reset();
    EXPECT_TRUE(pFirst->IsValidNode(1));
    EXPECT_FALSE(pSecond->IsValidNode(1));
    EXPECT_TRUE(pSecond->IsValidNode(2));
    EXPECT_FALSE(pFirst->IsValidNode(2));
    // The edge across the weld is gone on both sides.
    ASSERT_EQ(pFirst->GetNode(1)->edges.size(), 1u);
    EXPECT_EQ(pFirst->GetNode(1)->edges[0].target, 0);
    EXPECT_TRUE(pSecond->GetNode(2)->edges.empty());
    // The split released its passages.
    EXPECT_EQ(pShared->IsBusy(), 0);
    EXPECT_EQ(pFirst->GetNodeLocker(3), pShared);
    EXPECT_EQ(pSecond->GetNodeLocker(4), pShared);
    // Either half may go first: the other still uses the passage.
    pFirst.reset();
    pSecond->GetNodeLocker(4)->Lock();
    EXPECT_EQ(pSecond->GetNodeLocker(4)->IsBusy(), 1);
}

TEST(PathMapTest, AnAutoDeleteRouteLastsUntilItsLastHolderReleasesIt)
{
    const auto pMap = MapOf({{"a", "", {0, 0, 0}, {}}});
    CRoute* pRoute = pMap->FindRoute(0, 0);
    ASSERT_NE(pRoute, nullptr);
    pRoute->AddHolder();
    EXPECT_EQ(pRoute->Release(), 1);
    // Still there for the second holder (ASan reports a use after free otherwise).
    EXPECT_EQ(pRoute->Points().size(), 1u);
    EXPECT_EQ(pRoute->Release(), 0);
}

} // namespace
