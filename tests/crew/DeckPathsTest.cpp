// The walk graphs of the shipped vessels read from their path-map meshes:
// the torpedo boat's deck with its passages and the routes across it, and
// the transport's deck split at its weld.
#include "crew/CPathMap.h"
#include "crew/PathMapMesh.h"

#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct RouteDeleter {
    void operator()(CRoute* p) const
    {
        if (p)
            p->Release();
    }
};
using RoutePtr = std::unique_ptr<CRoute, RouteDeleter>;

std::vector<std::string> Walk(const CRoute& route)
{
    std::vector<std::string> out;
    for (const ROUTE_POINT& p : route.Points())
        out.push_back(std::string(p.name.c_str()) + (p.action.IsEmpty() ? "" : " " + std::string(p.action.c_str())));
    return out;
}

class DeckPathsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pElco = LoadPathMap("NAVALS/Elco/paths.vq").release();
        s_pTransport = LoadPathMap("NAVALS/Transport/paths.vq").release();
    }
    static void TearDownTestSuite()
    {
        delete s_pElco;
        delete s_pTransport;
    }
    static CPathMap& Elco() { return *s_pElco; }
    static int32_t Node(const CPathMap& map, const char* pszName)
    {
        const int32_t n = map.FindNodeByName(pszName);
        EXPECT_GE(n, 0) << pszName;
        return n;
    }
    static int32_t ElcoNode(const char* pszName) { return Node(*s_pElco, pszName); }

    static CPathMap* s_pElco;
    static CPathMap* s_pTransport;
};

CPathMap* DeckPathsTest::s_pElco = nullptr;
CPathMap* DeckPathsTest::s_pTransport = nullptr;

TEST_F(DeckPathsTest, TheMeshGivesTheNodesTheirPosedPlacesAndTheWaypointsTheirKindsAndPassages)
{
    ASSERT_EQ(Elco().GetNodeCount(), 25u);
    struct Expected {
        const char* pszName;
        uint32_t dwKind;
        float3 vcAt;
    };
    const Expected kNodes[] = {
        {"deck_stern", 2, {0.0f, 1.0f, -10.5f}},
        {"wheelhouse_door_out", 0x10, {0.0f, 1.0f, -1.5f}},
        {"quarters_stairs_bottom", 8, {-0.8f, -0.6f, 1.8f}},
        {"mast_ladder_head", 4, {1.5f, 4.0f, 1.0f}},
        {"dive_rail_port", 0x40, {-2.7f, 1.0f, 2.5f}},
        {"dive_stbd", 0x80, {3.4f, 0.8f, 2.5f}},
        {"fore_hatch_below", 0x20, {0.0f, -0.4f, 6.5f}},
    };
    for (const Expected& e : kNodes) {
        const int32_t n = ElcoNode(e.pszName);
        EXPECT_EQ(Elco().GetNodeKind(n), e.dwKind) << e.pszName;
        const float3 at = Elco().GetNodePosition(n);
        EXPECT_NEAR(at.x, e.vcAt.x, 1e-5f) << e.pszName;
        EXPECT_NEAR(at.y, e.vcAt.y, 1e-5f) << e.pszName;
        EXPECT_NEAR(at.z, e.vcAt.z, 1e-5f) << e.pszName;
    }
    // The port rail faces outboard.
    const float3 outboard = Elco().GetNodeDirection(ElcoNode("dive_rail_port"));
    EXPECT_NEAR(outboard.x, -1.0f, 1e-5f);
    EXPECT_NEAR(outboard.z, 0.0f, 1e-5f);

    // Both sides of a door and both ends of the fore hatch are one passage
    // each; the companionway's door is another; the mast ladder its own.
    const CLocker* pHouse = Elco().GetNodeLocker(ElcoNode("wheelhouse_door_out"));
    ASSERT_NE(pHouse, nullptr);
    EXPECT_EQ(Elco().GetNodeLocker(ElcoNode("wheelhouse_door_in")), pHouse);
    EXPECT_NE(Elco().GetNodeLocker(ElcoNode("quarters_door")), pHouse);
    EXPECT_EQ(Elco().GetNodeLocker(ElcoNode("fore_hatch_deck")), Elco().GetNodeLocker(ElcoNode("fore_hatch_below")));
    EXPECT_EQ(Elco().GetNodeLocker(ElcoNode("mast_ladder_foot")),
              Elco().GetNodeLocker(ElcoNode("mast_ladder_head")));
    EXPECT_EQ(Elco().GetNodeLocker(ElcoNode("helm_post")), nullptr);
    // Door, companionway door, hatch, ladder, stairs.
    EXPECT_EQ(Elco().GetLockerCount(), 5u);

    // The data path is found whatever the case it is written in.
    EXPECT_EQ(LoadPathMap("navals/elco/PATHS.VQ")->GetNodeCount(), 25u);
    // The helmsman's place behind the wheel is nearest the helm's post.
    EXPECT_EQ(Elco().FindNearestNode({0.0f, 1.0f, 2.2f}), ElcoNode("helm_post"));
}

TEST_F(DeckPathsTest, ANestedNodeIsPlacedThroughItsParentAndAFileThatCannotBeReadGivesAnEmptyMap)
{
    XMesh mesh;
    XHierarchy& mast = *mesh.m_Hierarchy.m_aChildren.AddNew();
    mast.m_sName = "mast";
    mast.m_aChildren.AddNew()->m_sName = "top";
    XAnimation& pose = *mesh.m_aAnimations.AddNew();
    pose.m_sName = "Default";
    XKey& key = *pose.m_aKeys.AddNew();
    for (const char* pszNode : {"mast", "top"}) {
        XTransform& t = *key.m_aTransforms.AddNew();
        t.m_sName = pszNode;
        t.m_mxTransform = float4x4::Identity();
        t.m_mxTransform.m[3][1] = 2.0f;
    }
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    const PathMeshNodes nodes = PathMeshNodesOf(*pObject);
    ReleaseSceneObject(pObject);
    ASSERT_EQ(nodes.names.GetSize(), 2u);
    EXPECT_STREQ(nodes.names[1].c_str(), "top");
    EXPECT_EQ(nodes.transforms[0].Translation(), (float3{0.0f, 2.0f, 0.0f}));
    EXPECT_EQ(nodes.transforms[1].Translation(), (float3{0.0f, 4.0f, 0.0f}));

    const auto pMissing = LoadPathMap("NAVALS/Nowhere/paths.vq");
    EXPECT_EQ(pMissing->GetNodeCount(), 0u);
    EXPECT_EQ(RoutePtr(pMissing->FindRoute(0, 0)), nullptr);
}

TEST_F(DeckPathsTest, RoutesAcrossTheBoatPassItsDoorsClimbsAndStairs)
{
    struct Case {
        const char* pszFrom;
        const char* pszTo;
        std::vector<std::string> walk;
    };
    const Case kCases[] = {
        // Two doors of one passage stay plain; the next passage's door
        // follows at once: both are passed.
        {"wheelhouse_door_out", "quarters",
         {"wheelhouse_door_out", "wheelhouse_door_in", "wheelhouse_door_in $DOOR", "quarters_door",
          "quarters_door $DOOR", "quarters_stairs_top", "quarters_stairs_top $STAIRS_DOWN", "quarters_stairs_bottom",
          "quarters"}},
        {"deck_stbd_mid", "lookout",
         {"deck_stbd_mid", "mast_ladder_foot", "mast_ladder_foot $LADDER_UP", "mast_ladder_head", "lookout"}},
        {"lookout", "deck_stbd_mid",
         {"lookout", "mast_ladder_head", "mast_ladder_head $LADDER_DOWN", "mast_ladder_foot", "deck_stbd_mid"}},
        // Port and starboard walkways are as long: the lower index wins.
        {"deck_stern", "helm_post",
         {"deck_stern", "deck_aft", "deck_port_aft", "wheelhouse_door_out", "wheelhouse_door_in", "helm_post"}},
        {"fore_hatch_below", "deck_bow", {"fore_hatch_below", "fore_hatch_deck", "deck_bow"}},
        {"helm_post", "helm_post", {"helm_post"}},
    };
    for (const Case& c : kCases) {
        RoutePtr pRoute(Elco().FindRoute(ElcoNode(c.pszFrom), ElcoNode(c.pszTo)));
        ASSERT_NE(pRoute, nullptr) << c.pszFrom;
        EXPECT_EQ(Walk(*pRoute), c.walk) << c.pszFrom << " to " << c.pszTo;
        EXPECT_EQ(pRoute->GetName(), StringA(c.pszFrom) + ":" + c.pszTo);
    }
    // The diving points are reached over their rails only: nothing leads back.
    EXPECT_EQ(RoutePtr(Elco().FindRoute(ElcoNode("dive_port"), ElcoNode("deck_aft"))), nullptr);

    // Up the mast both climbing points look up the ladder; the climb keeps
    // the foot's own facing.
    RoutePtr pUp(Elco().FindRoute(ElcoNode("deck_stbd_mid"), ElcoNode("lookout")));
    const std::vector<ROUTE_POINT>& up = pUp->Points();
    for (size_t i : {size_t(1), size_t(3)}) {
        EXPECT_NEAR(up[i].direction.x, 0.0f, 1e-5f) << i;
        EXPECT_NEAR(up[i].direction.y, 1.0f, 1e-5f) << i;
        EXPECT_NEAR(up[i].direction.z, 0.0f, 1e-5f) << i;
    }
    EXPECT_NEAR(up[2].direction.x, -1.0f, 1e-5f);
}

TEST_F(DeckPathsTest, PeopleComeUpAtTheNearestPassageAndGoOverTheSideAtARail)
{
    // A door is its own way up.
    RoutePtr pAtDoor(Elco().FindRouteFromBelowDeck(ElcoNode("wheelhouse_door_out")));
    ASSERT_NE(pAtDoor, nullptr);
    EXPECT_STREQ(pAtDoor->GetName().c_str(), "wheelhouse_door_out:wheelhouse_door_out");
    EXPECT_EQ(pAtDoor->Points().size(), 1u);

    // To the helm: through the wheelhouse's inner door, not the
    // companionway's, which lies further.
    RoutePtr pToHelm(Elco().FindRouteFromBelowDeck(ElcoNode("helm_post")));
    ASSERT_NE(pToHelm, nullptr);
    EXPECT_EQ(Walk(*pToHelm), (std::vector<std::string>{"wheelhouse_door_in", "helm_post"}));

    RoutePtr pOverboard(Elco().FindRouteToNearest(ElcoNode("deck_fore"), ROUTE_POINT::kDive));
    ASSERT_NE(pOverboard, nullptr);
    EXPECT_EQ(Walk(*pOverboard), (std::vector<std::string>{"deck_fore", "deck_port_mid", "dive_rail_port", "dive_port"}));
}

TEST_F(DeckPathsTest, TheWalkToTheHelmEndsAtItsPostWithItsTangents)
{
    RoutePtr pRoute(Elco().FindRoute(ElcoNode("deck_stern"), ElcoNode("helm_post")));
    ASSERT_NE(pRoute, nullptr);
    std::vector<ROUTE_POINT>& points = pRoute->Points();
    // The helmsman's place behind the wheel, 0.3 m beyond the last walking
    // point: that point goes.
    ROUTE_POINT post;
    post.name = "bridge";
    post.action = "$ENTER_TEAM";
    post.position = {0.0f, 1.0f, 2.2f};
    post.direction = {0.0f, 0.0f, 1.0f};
    points.push_back(post);
    pRoute->TrimBeforeStation();
    EXPECT_EQ(Walk(*pRoute), (std::vector<std::string>{"deck_stern", "deck_aft", "deck_port_aft", "wheelhouse_door_out",
                                                       "wheelhouse_door_in", "bridge $ENTER_TEAM"}));
    // Already trimmed: the door before the post has a straight run to it.
    pRoute->TrimBeforeStation();
    EXPECT_EQ(points.size(), 6u);

    pRoute->PrepareTangents({0.0f, 1.0f}, {0.0f, -11.0f});
    // Off the stern along the facing; at deck_aft the shorter leg (3 m
    // back) against 3.84 m ahead cuts the corner.
    EXPECT_EQ(points[0].tangent, (float2{0.0f, 1.0f}));
    const float2 toPort = float2{-1.6f, 3.5f} / Length(float2{-1.6f, 3.5f});
    const float2 cut = (float2{0.0f, -7.5f} + toPort * 3.0f) - float2{0.0f, -10.5f};
    EXPECT_NEAR(points[1].tangent.x, 0.6f * cut.x, 1e-4f);
    EXPECT_NEAR(points[1].tangent.y, 0.6f * cut.y, 1e-4f);
    // Between the doors and the post the legs run straight ahead: the
    // shorter (0.8 m) each way. The post gets no tangent.
    EXPECT_NEAR(points[4].tangent.x, 0.0f, 1e-5f);
    EXPECT_NEAR(points[4].tangent.y, 0.6f * 1.6f, 1e-5f);
    EXPECT_EQ(points[5].tangent, (float2{}));
}

TEST_F(DeckPathsTest, TheTransportSplitsAtItsWeldAndTheStairsAcrossItServeBothHalves)
{
    CPathMap& ship = *s_pTransport;
    ASSERT_EQ(ship.GetNodeCount(), 31u);
    const int32_t nWeld = Node(ship, "deck_weld_port");
    const int32_t nLow = Node(ship, "bridge_stairs_low");
    const int32_t nHigh = Node(ship, "bridge_stairs_high");
    const int32_t nBow = Node(ship, "deck_bow");
    const int32_t nHall = Node(ship, "house_hall");
    const int32_t nStern = Node(ship, "deck_stern");
    EXPECT_EQ(ship.GetNodeLocker(Node(ship, "cargo_hatch_port")), ship.GetNodeLocker(Node(ship, "cargo_hatch_stbd")));
    RoutePtr pAcross(ship.FindRoute(nBow, nStern));
    ASSERT_NE(pAcross, nullptr);

    for (const bool bFirstGoesFirst : {true, false}) {
        // A fresh copy of the ship each round: a split empties the map split.
        auto pShip = LoadPathMap("NAVALS/Transport/paths.vq");
        CLocker* pStairs = pShip->GetNodeLocker(nLow);
        ASSERT_NE(pStairs, nullptr);
        auto [pFore, pAft] = pShip->Split(-5.0f);
        pShip.reset();
        // The node on the weld stays with the fore half.
        EXPECT_TRUE(pFore->IsValidNode(nWeld));
        EXPECT_FALSE(pAft->IsValidNode(nWeld));
        EXPECT_TRUE(pFore->IsValidNode(nLow));
        EXPECT_TRUE(pAft->IsValidNode(nHigh));
        EXPECT_EQ(pFore->GetNodeLocker(nLow), pStairs);
        EXPECT_EQ(pAft->GetNodeLocker(nHigh), pStairs);
        // Each half walks on its own; nothing crosses the break.
        RoutePtr pHall(pFore->FindRoute(nBow, nHall));
        EXPECT_NE(pHall, nullptr);
        EXPECT_EQ(RoutePtr(pFore->FindRoute(nBow, nStern)), nullptr);
        // Either half's people have a way over the side.
        EXPECT_NE(RoutePtr(pAft->FindRouteToNearest(nStern, ROUTE_POINT::kDive)), nullptr);
        EXPECT_NE(RoutePtr(pFore->FindRouteToNearest(nHall, ROUTE_POINT::kDive)), nullptr);
        pHall.reset();
        // Whichever half goes first, the other still uses the stairs.
        std::unique_ptr<CPathMap>& pGone = bFirstGoesFirst ? pFore : pAft;
        std::unique_ptr<CPathMap>& pLeft = bFirstGoesFirst ? pAft : pFore;
        const int32_t nLeft = bFirstGoesFirst ? nHigh : nLow;
        pGone.reset();
        pLeft->GetNodeLocker(nLeft)->Lock();
        EXPECT_EQ(pLeft->GetNodeLocker(nLeft)->IsBusy(), 1);
    }
}

} // namespace
