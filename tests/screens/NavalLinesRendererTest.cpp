// Orders drawn on the sea: the lines renderer's items in the tactical view
// over the real graphics API, the waypoint buoys and their registry, and the
// connections the deferred lines leave on their targets.
#include "ScreenFixture.h"

#include "ai/CNavalAI.h"
#include "config/IEnvironment.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Shape.h"
#include "platform/rigid/Actor.h"
#include "scene/SceneObjectRegistry.h"
#include "screens/Hud.h"
#include "screens/NavalLinesRenderer.h"
#include "screens/WaypointLineRegistry.h"
#include "water/WaterObject.h"
#include "water/WaterRenderItem.h"
#include "world/CGameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using NavalChilds::NavalLinesRenderer;

struct RealAIServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override { return new NAI::CNavalAI(&vessel); }
};

// An object that moves 2 units along x in its own update, so a line drawn
// to it shows whether this frame's position was used.
class Mover : public CAbstractInteractiveObject {
public:
    bool Update(const float4x3& mParentWorld) override
    {
        GetLocalPosition().x += 2.0f;
        return CAbstractInteractiveObject::Update(mParentWorld);
    }
};

// Runs an action in its own update (between the objects before and after it).
class Hook : public CAbstract3DObject {
public:
    explicit Hook(std::function<void()> action) : m_action(std::move(action)) {}
    bool Update(const float4x3& mParentWorld) override
    {
        m_action();
        return CAbstract3DObject::Update(mParentWorld);
    }

private:
    std::function<void()> m_action;
};

class NavalLinesTest : public screenstest::ScreenFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        // Inside the client's logic window the scene takes children at once.
        CurrentFrame().bInLogic = true;
        NavalServices::Register(&m_services);
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        m_pWater = std::make_unique<CWaterObject>();
        CWaterObject::SetCurrent(m_pWater.get());
        ASSERT_TRUE(m_pWater->Init());
        m_screen->getContext()->m_nMode = Gui::Hud::kThirdPerson;
        m_pRoot->SetEnvironment(&m_seaFloor);
        CurrentFrame().pEnvironment = &m_seaFloor;
    }
    void TearDown() override
    {
        CurrentFrame().pEnvironment = nullptr;
        m_pRoot->SetEnvironment(nullptr);
        WaypointLineRegistry::destroyInstance();
        for (CAbstract3DObject* p : m_objects)
            p->Release();
        CWaterObject::SetCurrent(nullptr);
        m_pWater.reset();
        PhysicsAPI::DestroyInstance();
        NavalServices::Register(nullptr);
        CurrentFrame().bInLogic = false;
        ScreenFixture::TearDown();
    }

    template <class T>
    T* Add(T* p, const float3& at)
    {
        p->GetLocalPosition() = at;
        m_pRoot->AttachChild(p);
        m_objects.push_back(p);
        return p;
    }
    // A unit with its renderer switched on; its AI stands still.
    CNavalObject* Unit(const float3& at)
    {
        auto* pVessel = new CNavalObject();
        // Alive before the scene's first look at it.
        pVessel->SetHP(100.0f, 100.0f);
        Add(pVessel, at);
        AI(pVessel).Enable(false);
        auto* pRenderer = new NavalLinesRenderer();
        pVessel->AttachChild(pRenderer);
        pRenderer->setEnabled(true);
        return pVessel;
    }
    static NAI::CNavalAI& AI(CNavalObject* p) { return *dynamic_cast<NAI::CNavalAI*>(p->GetAI()); }
    static NavalLinesRenderer& Renderer(CNavalObject* p) { return *NavalLinesRenderer::findLinesRenderer(p); }

    // One frame as the client runs it: the updated flags drop with the
    // lights, the water's list empties in its own update, then the scene.
    void SceneFrame()
    {
        m_pRoot->ApplyLights(LightList());
        CurrentFrame().fRealTime += 1.0f / 30.0f;
        m_pWater->Update();
        m_pRoot->UpdateScene();
    }
    const ARRAY<WaterRenderItem>& Items() const { return m_pWater->m_aRenderItems; }
    size_t Count(const float4& colour) const
    {
        size_t n = 0;
        for (const WaterRenderItem& item : Items())
            n += item.vcColor == colour;
        return n;
    }
    static float3 Centre(const WaterRenderItem& item) { return {item.mWorld.m[3][0], 0.0f, item.mWorld.m[3][2]}; }

    static inline const float4 kRed{1, 0, 0, 1}, kYellow{1, 1, 0, 1}, kBlue{0, 0, 1, 1}, kMark{0, 1, 0, 0.5f};

    // A sea 60 deep: without a bottom every vessel lies below it and leaves.
    struct SeaFloor : IEnvironment {
        float GetBottomLevel() const override { return -60.0f; }
    };

    SeaFloor m_seaFloor;
    RealAIServices m_services;
    std::unique_ptr<CWaterObject> m_pWater;
    std::vector<CAbstract3DObject*> m_objects;
};

TEST(NavalLinesRendererShape, LinesAndMaterialsByWaterMode)
{
    float4x4 m;
    ASSERT_TRUE(NavalLinesRenderer::lineMatrix({0, 0}, {10, 0}, m));
    EXPECT_FLOAT_EQ(m.m[0][0], 5.0f) << "half the length along the line";
    EXPECT_FLOAT_EQ(std::fabs(m.m[1][2]), 3.0f) << "3 across";
    EXPECT_FLOAT_EQ(m.m[2][1], 3.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(m.m[3][1], 0.0f);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
    EXPECT_FALSE(NavalLinesRenderer::lineMatrix({4, 4}, {4.0005f, 4}, m)) << "shorter than 0.001";
    EXPECT_TRUE(NavalLinesRenderer::lineMatrix({4, 4}, {4.002f, 4}, m));

    struct Case {
        uint32_t dwMode;
        bool bMark;
        const char* slots[3];
    };
    const Case cases[] = {
        {1, false, {"Environment/WATER/WaypointPathD%t%s", "Environment/WATER/WaypointPathF%t%s", nullptr}},
        {1, true, {"Environment/WATER/WaypointPathD%t%s", "Environment/WATER/WaypointPathF%t%s", nullptr}},
        {3, false, {nullptr, nullptr, "Environment/sea3/details/WaypointPath"}},
        {3, true, {nullptr, nullptr, "Environment/sea3/details/Selection"}},
        {4, false, {nullptr, nullptr, "Environment/sea4/details/WaypointPath"}},
        {4, true, {nullptr, nullptr, "Environment/sea4/details/Selection"}},
    };
    for (const Case& c : cases) {
        const auto names = NavalLinesRenderer::materialNames(c.dwMode, c.bMark);
        for (int i = 0; i < 3; ++i)
            EXPECT_STREQ(names[i] ? names[i] : "", c.slots[i] ? c.slots[i] : "") << c.dwMode << " slot " << i;
    }
}

TEST_F(NavalLinesTest, TheRendererIsTheVesselsNamedChild)
{
    CNavalObject* pVessel = Unit({0, 0, 0});
    NavalLinesRenderer& renderer = Renderer(pVessel);
    EXPECT_EQ(renderer.GetName(), StringA("ATTK"));
    EXPECT_STREQ(renderer.GetTypeId(), "NavalLinesRenderer::TYPEID");
    EXPECT_FLOAT_EQ(renderer.getSelectionSize(), -0.4f) << "a vessel without hull parts";
    EXPECT_EQ(NavalLinesRenderer::findLinesRenderer(nullptr), nullptr);
    auto* pImpostor = new CAbstract3DObject();
    pImpostor->SetName("ATTK");
    CNavalObject* pOther = Add(new CNavalObject(), {50, 0, 0});
    pOther->AttachChild(pImpostor);
    EXPECT_EQ(NavalLinesRenderer::findLinesRenderer(pOther), nullptr) << "named so, but another kind";
}

// Frames of one unit: its enemy arrows (at most 14), the mark, and nothing
// outside the tactical view.
TEST_F(NavalLinesTest, TwentyAttackedEnemiesGiveFourteenArrowsAndTheMark)
{
    CNavalObject* pUnit = Unit({0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        auto* pEnemy = Add(new CAbstractInteractiveObject(), {100.0f + 10.0f * i, 0, 300});
        ASSERT_TRUE(AI(pUnit).AddAttackedEnemy(AI(pUnit).GetBehaviorParams(), pEnemy, 1, false)) << i;
    }
    SceneFrame();
    EXPECT_EQ(Count(kRed), 14u);
    EXPECT_EQ(Count(kMark), 1u);
    EXPECT_EQ(Items().GetSize(), 15u);
    for (const WaterRenderItem& item : Items()) {
        ASSERT_EQ(item.aTextures.GetSize(), 1u);
        EXPECT_TRUE(item.aTextures[0]) << "the textures come from the game data";
        EXPECT_TRUE(item.pSeaMaterial) << "the mode-" << m_pWater->m_dwWaterMode << " sea's material";
    }

    m_screen->getContext()->m_nMode = Gui::Hud::kFirstPerson;
    SceneFrame();
    EXPECT_EQ(Items().GetSize(), 0u) << "only the tactical view shows orders";
    m_screen->getContext()->m_nMode = Gui::Hud::kThirdPerson;
    Renderer(pUnit).setEnabled(false);
    SceneFrame();
    EXPECT_EQ(Items().GetSize(), 0u);
}

// An enemy later in the update order gets its arrow during its own update,
// from where it stands in this frame; an earlier one at once.
TEST_F(NavalLinesTest, AnEnemyUpdatedLaterGetsItsArrowInItsOwnUpdate)
{
    Mover* pEarlier = Add(new Mover(), {0, 0, 100});
    CNavalObject* pUnit = Unit({0, 0, 0});
    Mover* pLater = Add(new Mover(), {0, 0, -100});
    for (Mover* p : {pEarlier, pLater})
        AI(pUnit).AddAttackedEnemy(AI(pUnit).GetBehaviorParams(), p, 1, false);
    for (int frame = 0; frame < 3; ++frame) {
        SceneFrame();
        ASSERT_EQ(Count(kRed), 2u) << frame;
        for (const WaterRenderItem& item : Items())
            if (item.vcColor == kRed) {
                const Mover* pTarget = Centre(item).z > 0 ? pEarlier : pLater;
                EXPECT_FLOAT_EQ(Centre(item).x, pTarget->GetPosition().x / 2) << "this frame's place, frame " << frame;
            }
        EXPECT_EQ(Renderer(pUnit).connectedSlots(), 0) << "the deferred line let go once drawn";
        EXPECT_EQ(pLater->signalUpdate.size(), 0u);
    }
}

// A route of 5 waypoints with 3 buoys: 5 blue arrows and the buoys floating
// on the first 3; a waypoint on top of the one before gives no segment.
TEST_F(NavalLinesTest, TheRouteShowsBlueArrowsAndBuoysAtWaterHeight)
{
    CNavalObject* pUnit = Unit({0, 0, 0});
    NAI::CNavalAI& ai = AI(pUnit);
    const float2 points[] = {{0, 100}, {100, 100}, {100, 200}, {200, 200}, {200, 300}};
    for (const float2& p : points)
        ASSERT_TRUE(ai.PushWaypoint(p.x, p.y));
    ai.SetBehaviorNumber(NAI::BehaviorWaypoints);
    ASSERT_EQ(ai.GetRouteKind(), 2);
    WaypointLineRegistry::instance().setBuoyCount(pUnit, 3);
    SceneFrame();
    EXPECT_EQ(Count(kBlue), 5u);
    const auto buoys = WaypointLineRegistry::instance().getBuoys(pUnit);
    ASSERT_EQ(buoys.size(), 3u);
    for (size_t i = 0; i < buoys.size(); ++i) {
        const float4x3& m = buoys[i]->GetLocalMatrix();
        const float2 p = ai.GetRoute()[i].m_vPosition;
        EXPECT_FLOAT_EQ(m.m[0][0], 4.0f);
        EXPECT_FLOAT_EQ(m.m[3][0], p.x) << i;
        EXPECT_FLOAT_EQ(m.m[3][2], p.y) << i;
        EXPECT_FLOAT_EQ(m.m[3][1], m_pWater->GetWaterHeight(p.x, p.y)) << i;
        const float3 actor = buoys[i]->GetPhysModel()->GetActor(0)->GetGlobalPosition();
        EXPECT_NEAR(actor.x, p.x, 1e-3f) << "the trigger follows the buoy";
    }

    // The same point twice: one segment fewer, the next starts from it.
    ai.ClearWaypoints();
    for (const float2& p : {float2{0, 100}, float2{0, 100}, float2{100, 100}})
        ai.PushWaypoint(p.x, p.y);
    ai.SetBehaviorNumber(NAI::BehaviorWaypoints);
    SceneFrame();
    EXPECT_EQ(Count(kBlue), 2u);

    // Leaving the tactical view: no items next frame, the buoys stay.
    m_screen->getContext()->m_nMode = Gui::Hud::kFirstPerson;
    SceneFrame();
    EXPECT_EQ(Items().GetSize(), 0u);
    for (CAbstractInteractiveObject* pBuoy : WaypointLineRegistry::instance().getBuoys(pUnit))
        EXPECT_EQ(pBuoy->GetParent(), m_pRoot);
}

// A defend order whose condition comes and goes between the unit's update
// and its target's: the target's per-update signal never gathers stale
// connections, and no yellow line is drawn twice.
TEST_F(NavalLinesTest, AComingAndGoingDefendOrderLeavesNoConnectionsBehind)
{
    CNavalObject* pUnit = Unit({0, 0, 0});
    bool bDefending = false;
    auto* pTarget = new CAbstractInteractiveObject();
    Add(new Hook([&] {
            bDefending = !bDefending;
            AI(pUnit).SetBehaviorNumber(bDefending ? NAI::BehaviorDefend : NAI::BehaviorStay);
        }),
        {});
    Add(pTarget, {0, 0, 200});
    AI(pUnit).SetDefendedTarget(pTarget);
    size_t most = 0;
    for (int frame = 0; frame < 1000; ++frame) {
        AI(pUnit).SetBehaviorNumber(NAI::BehaviorDefend);
        SceneFrame();
        most = std::max(most, pTarget->signalUpdate.size());
        ASSERT_LE(Count(kYellow), 1u) << frame;
    }
    EXPECT_LE(most, 1u);
    EXPECT_EQ(pTarget->signalUpdate.size(), 0u) << "every handler lets go of its slot";
}

TEST_F(NavalLinesTest, TheRegistryKeepsEachVesselsBuoys)
{
    WaypointLineRegistry& registry = WaypointLineRegistry::instance();
    ASSERT_TRUE(WaypointLineRegistry::exists());
    CNavalObject* pA = Unit({0, 0, 0});
    CNavalObject* pB = Unit({100, 0, 0});
    CSceneObject* pMesh = registry.getBuoyMesh();
    ASSERT_NE(pMesh, nullptr) << "the buoy mesh of the game data";
    const int nUses = GetSceneObjectUseCount(pMesh);

    registry.setBuoyCount(pA, 0);
    EXPECT_EQ(registry.indexOfBuoy(pA, nullptr), -1);
    EXPECT_EQ(registry.findBuoys(pA), nullptr) << "no entry for a count of 0";
    registry.setBuoyCount(pA, 2);
    registry.setBuoyCount(pA, 5);
    registry.setBuoyCount(pB, 1);
    const auto a = registry.getBuoys(pA);
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(GetSceneObjectUseCount(pMesh), nUses + 6) << "one use per buoy";
    CAbstractInteractiveObject* pBuoy = a[3];
    EXPECT_EQ(pBuoy->GetName(), StringA("buoy"));
    EXPECT_EQ(pBuoy->GetParent(), m_pRoot) << "in the scene at once";
    ASSERT_EQ(pBuoy->GetChildCount(), 1u);
    EXPECT_EQ(static_cast<CGameObject*>(pBuoy->GetChild(0))->GetMesh(), pMesh);
    CPhysActor* pActor = pBuoy->GetPhysModel()->GetActor(0);
    ASSERT_NE(pActor, nullptr);
    EXPECT_EQ(pActor->GetCollisionGroup(), 23);
    ASSERT_EQ(pActor->GetShapeCount(), 1u);
    EXPECT_TRUE(pActor->GetShape(0)->GetSDKShape()->isTrigger());
    EXPECT_FLOAT_EQ(pActor->GetShape(0)->GetSDKShape()->getRadius(), 5.0f);

    struct Case {
        const CNavalObject* pVessel;
        const CAbstractInteractiveObject* pBuoy;
        int32_t nIndex;
    };
    const CAbstractInteractiveObject* pOfB = registry.getBuoys(pB)[0];
    for (const Case& c : {Case{pA, a[0], 0}, Case{pA, a[4], 4}, Case{pA, pOfB, 5}, Case{pB, a[1], 1},
                          Case{pB, pOfB, 0}, Case{nullptr, pOfB, -1}, Case{pA, nullptr, -1}})
        EXPECT_EQ(registry.indexOfBuoy(c.pVessel, c.pBuoy), c.nIndex);
    EXPECT_EQ(registry.vesselOfBuoy(a[2]), pA);
    EXPECT_EQ(registry.vesselOfBuoy(pOfB), pB);
    EXPECT_EQ(registry.vesselOfBuoy(nullptr), nullptr);

    // Hidden and shown with the vessel's lines.
    Renderer(pA).setEnabled(false);
    for (CAbstractInteractiveObject* p : registry.getBuoys(pA))
        EXPECT_EQ(p->GetParent(), nullptr);
    Renderer(pA).setEnabled(true);
    for (CAbstractInteractiveObject* p : registry.getBuoys(pA))
        EXPECT_EQ(p->GetParent(), m_pRoot);

    registry.setBuoyCount(pA, 2);
    EXPECT_EQ(registry.getBuoys(pA).size(), 2u);
    EXPECT_EQ(registry.getBuoys(pA)[1], a[1]) << "the first ones stay";
    registry.setBuoyCount(pA, 0);
    EXPECT_EQ(registry.findBuoys(pA), nullptr) << "the entry goes with the last buoy";
    EXPECT_EQ(registry.indexOfBuoy(pA, pOfB), -1);
    registry.removeVessel(pB);
    EXPECT_TRUE(registry.getBuoys(pB).empty());
    EXPECT_EQ(GetSceneObjectUseCount(pMesh), nUses);

    // A buoy the scene releases on its own leaves the registry too.
    registry.setBuoyCount(pA, 2);
    registry.getBuoys(pA)[0]->Release();
    EXPECT_EQ(registry.getBuoys(pA).size(), 1u);
    WaypointLineRegistry::destroyInstance();
    EXPECT_FALSE(WaypointLineRegistry::exists());
    EXPECT_EQ(GetSceneObjectUseCount(pMesh), nUses - 1) << "the registry's own use given back";
}

// A vessel sailing through a buoy keeps its speed. The game's own group
// table lets the buoys' group meet nothing, so the crossing goes unheard;
// a mission that lets the two groups meet (enableCollision) hears the vessel
// come and go. Either way only a ray that asks for the buoys' group picks
// the buoy, as the pointer's grabbed-buoy test does.
TEST_F(NavalLinesTest, AVesselCrossesABuoyUnpushedAndOnlyTheBuoysRayPicksIt)
{
    PhysicsAPI& api = PhysicsAPI::Instance();
    api.SetBuoyancyEnabled(false);
    constexpr int kBuoys = WaypointLineRegistry::kBuoyCollisionGroup;
    for (int nGroup = 0; nGroup < 28; ++nGroup)
        EXPECT_FALSE(api.GetGroupCollision(kBuoys, nGroup)) << "the game's table leaves the buoys alone: " << nGroup;
    float fTime = 1.0f;
    for (const bool bMeet : {false, true}) {
        api.SetGroupCollision(kBuoys, PhysicsAPI::GROUP_NAVAL, bMeet);
        CNavalObject* pUnit = Unit({0, 0, 0});
        WaypointLineRegistry::instance().setBuoyCount(pUnit, 1);
        CAbstractInteractiveObject* pBuoy = WaypointLineRegistry::instance().getBuoys(pUnit)[0];
        CPhysActor* pSphere = pBuoy->GetPhysModel()->GetActor(0);
        pSphere->SetGlobalPosition({0, 0, 50});
        CNavalObject* pVessel = Add(new CNavalObject(), {-20, 0, 50});
        CPhysActor* pHull = pVessel->GetPhysModel()->AddActor(false);
        ASSERT_NE(pHull, nullptr);
        pHull->CreateSphereShape(float3{}, 1.0f);
        pHull->DisablePlaceholderShape();
        pHull->UpdateMassFromShapes(0.0f, 100.0f);
        // Without buoyancy the hull keeps its level only without gravity.
        pHull->GetSDKActor()->raiseBodyFlag(rigid::BodyDisableGravity);
        pHull->SetGlobalPosition({-20, 0, 50});
        pHull->SetLinearVelocity({10, 0, 0});
        std::vector<uint32_t> heard;
        sigc::connection link = pSphere->m_sigTrigger.connect([&](const PhysTriggerInfo& info) {
            EXPECT_EQ(info.pOther, pHull);
            EXPECT_EQ(info.nOtherGroup, int(PhysicsAPI::GROUP_NAVAL));
            if (info.dwStatus != rigid::TriggerStay)
                heard.push_back(info.dwStatus);
        });
        fTime += api.GetStep();
        api.Step(fTime);
        for (int i = 0; i < 300 && pHull->GetGlobalPosition().x < 20.0f; ++i) {
            fTime += api.GetStep();
            api.Step(fTime);
        }
        link.disconnect();
        const char* pszCase = bMeet ? "groups meeting" : "the game's table";
        ASSERT_GE(pHull->GetGlobalPosition().x, 20.0f) << pszCase;
        EXPECT_NEAR(pHull->GetLinearVelocity().x, 10.0f, 0.05f) << pszCase << ": never pushed";
        EXPECT_NEAR(pHull->GetGlobalPosition().y, 0.0f, 0.05f) << pszCase;
        EXPECT_NEAR(pHull->GetGlobalPosition().z, 50.0f, 0.05f) << pszCase;
        const std::vector<uint32_t> expected =
            bMeet ? std::vector<uint32_t>{rigid::TriggerEnter, rigid::TriggerLeave} : std::vector<uint32_t>{};
        EXPECT_EQ(heard, expected) << pszCase;

        // A ray straight down through the buoy.
        rigid::RaycastHit hit;
        const CPhysActor* pPicked = api.RaycastClosest({0, 100, 50}, {0, -1, 0}, 200.0f, 1u << kBuoys, hit);
        EXPECT_EQ(pPicked, pSphere) << pszCase;
        EXPECT_EQ(pPicked ? dynamic_cast<CAbstractInteractiveObject*>(pPicked->GetOwner()) : nullptr, pBuoy)
            << pszCase;
        EXPECT_EQ(api.RaycastClosest({0, 100, 50}, {0, -1, 0}, 200.0f, 1u << PhysicsAPI::GROUP_NAVAL, hit), nullptr)
            << pszCase << ": the vessels' ray passes the buoy";
        WaypointLineRegistry::instance().removeVessel(pUnit);
        pHull->SetGlobalPosition({0, 0, 5000});
    }
}

} // namespace
