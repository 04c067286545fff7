// Islands of the built game data on the real drawing path with the physics
// system: the shipped rock's terrain, its registration as large land, the
// ground under it, hits that reach a shore base, and the picture of it from
// above with its shadow.
#include "IslandSceneFixture.h"

#include "ai/CObstacleMap.h"
#include "ai/CWavePathFinder.h"
#include "environment/CIceberg.h"
#include "environment/CIcebergMesh.h"
#include "environment/CIslandMesh.h"
#include "environment/CIslandObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"
#include "platform/window/Dxut.h"
#include "scene/LevelKinds.h"
#include "view/CCamera.h"
#include "view/CShadowMap.h"
#include "world/CCompositeInteractiveObject.h"
#include "world/CRootObject.h"
#include "world/IslandTriangles.h"
#include "world/ItemFactoryTable.h"
#include "water/WaterObject.h"

#include "../view/CameraFixture.h"
#include "NullEffect.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using environmenttest::EnvironmentGl;
using testsupport::LevelLog;

// A shore base that counts what the island hands on.
class CountingShoreBase : public CCompositeInteractiveObject {
public:
    void OnComponentDamaged(CAbstractInteractiveObject* pHit, const float3& vcPoint, const float3& vcDirection,
                            float) override
    {
        damaged.push_back({pHit, vcPoint, vcDirection});
    }
    void OnComponentEvent(CAbstractInteractiveObject* pOther, const float3& vcPoint, const float3& vcDirection,
                          const float3&) override
    {
        events.push_back({pOther, vcPoint, vcDirection});
    }
    struct Call {
        CAbstractInteractiveObject* pOther;
        float3 vcPoint;
        float3 vcDirection;
    };
    std::vector<Call> damaged;
    std::vector<Call> events;
};

class IslandGl : public environmenttest::IslandScene {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(IslandScene::SetUp());
        CIslandObject::BaseItems().Register("island_base", [](EdaxStruct&) { return new CountingShoreBase(); });
    }
    void TearDown() override
    {
        CIslandObject::BaseItems().Unregister("island_base");
        IslandScene::TearDown();
    }
};

const NamedFloatArray* IslandChannel(const GameObjectSubset& subset, const char* pszName)
{
    for (const NamedFloatArray& channel : subset.m_aChannels)
        if (channel.m_sName == pszName)
            return &channel;
    return nullptr;
}

std::vector<float> ChannelValues(const NamedFloatArray* pChannel)
{
    std::vector<float> out;
    if (pChannel)
        for (float f : pChannel->m_Values)
            out.push_back(f);
    return out;
}

} // namespace

TEST_F(IslandGl, TheShippedRockBuildsItsTerrainFloorAndVegetationMap)
{
    CIslandObject* pIsland = Place("Rock.xml", {0, 0, 0});
    CIslandMesh* pMesh = pIsland->GetIslandMesh();
    ASSERT_NE(pMesh, nullptr);
    ASSERT_GE(pMesh->GetMainSubset(), 0);
    ASSERT_GE(pMesh->GetFloorSubset(), 0);
    EXPECT_GE(pMesh->GetFoamSubset(), 0);
    const GameObjectSubset& main = pMesh->GetRenderSubsets()[uint32_t(pMesh->GetMainSubset())];
    const GameObjectSubset& floor = pMesh->GetRenderSubsets()[uint32_t(pMesh->GetFloorSubset())];
    EXPECT_EQ(main.m_aTextures.GetSize(), 7u);
    EXPECT_EQ(floor.m_aTextures.GetSize(), 1u);
    EXPECT_EQ(floor.m_aTextures[0].Get(), main.m_aTextures[3].Get()) << "the floor shows the fourth layer";
    EXPECT_EQ(ChannelValues(IslandChannel(main, "ISL_TILE")), (std::vector<float>{8, 4, 4, 16}));
    EXPECT_EQ(ChannelValues(IslandChannel(floor, "ISL_TILE")), (std::vector<float>{16}));
    EXPECT_EQ(ChannelValues(IslandChannel(floor, "ISL_SCALE")), (std::vector<float>{1}));
    EXPECT_TRUE(pMesh->HasVegetation());
    // The hill is 40 high on a 15 deep foot; the bounds are the mesh's.
    EXPECT_NEAR(pIsland->GetMaxHeight(), 40.0f, 1e-3f);
    EXPECT_EQ(pIsland->GetBoundingRadius(), 220.0f);
    // Its terrain is on the steering island map.
    ASSERT_EQ(IslandTriangles::GetList().size(), 1u);
    EXPECT_TRUE(IslandTriangles::GetList()[0].bHasMesh);
    EXPECT_EQ(IslandTriangles::GetList()[0].subsets.size(), 1u);
}

TEST_F(IslandGl, AMissingTextureEndsTheBuildThere)
{
    std::string text = testsupport::readFile(GameData() / "ENVIRONMENTS/ISLANDS/Rock.xml");
    const std::string layer = "Rock/layer3.dds";
    text.replace(text.find(layer), layer.size(), "Rock/missing.dds");
    WriteEnvironment("ISLANDS/Broken.xml", text);
    LevelLog log;
    CIslandObject* pIsland = Place("Broken.xml", {0, 0, 0});
    const CIslandMesh* pMesh = pIsland->GetIslandMesh();
    ASSERT_GE(pMesh->GetMainSubset(), 0);
    const GameObjectSubset& main = pMesh->GetRenderSubsets()[uint32_t(pMesh->GetMainSubset())];
    EXPECT_EQ(main.m_aTextures.GetSize(), 2u);
    EXPECT_EQ(IslandChannel(main, "ISL_TILE"), nullptr);
    EXPECT_EQ(pMesh->GetRenderSubsets()[uint32_t(pMesh->GetFloorSubset())].m_aTextures.GetSize(), 0u);
}

// Large land stays off the world's island list and enters the
// environment's lists once however often it is attached; released, it
// leaves them, so nothing there points at a dead island.
TEST_F(IslandGl, LargeLandRegistersOnceWithTheEnvironmentAndLeavesWhenReleased)
{
    UseOcean();
    const uint32_t nListed = GetWorldObjectCount(WorldTypeIds::kIsland);
    CIslandObject* pIsland = Place("Rock.xml", {0, 0, 0});
    pIsland->OnAttached(m_pRoot);
    EXPECT_EQ(GetWorldObjectCount(WorldTypeIds::kIsland), nListed);
    ASSERT_EQ(m_pEnvironment->GetIslandCount(), 1u);
    EXPECT_EQ(m_pEnvironment->GetIsland(0), pIsland);
    EXPECT_EQ(m_pEnvironment->GetIslandMesh(0), pIsland->GetIslandMesh());

    CIslandObject* pListed = Place("RockBase.xml", {1000, 0, 0});
    EXPECT_EQ(GetWorldObjectCount(WorldTypeIds::kIsland), nListed + 1);
    EXPECT_EQ(m_pEnvironment->GetIslandCount(), 1u) << "only large land registers with the environment";

    pIsland->Release();
    pListed->Release();
    EXPECT_EQ(m_pEnvironment->GetIslandCount(), 0u);
    EXPECT_EQ(GetWorldObjectCount(WorldTypeIds::kIsland), nListed);
    EXPECT_TRUE(IslandTriangles::GetList().empty());
}

TEST_F(IslandGl, StandsOnTheSeaPlaneAndFindsTheGroundUnderAPoint)
{
    CIslandObject* pIsland = Place("RockBase.xml", {300, 25, -200});
    EXPECT_EQ(pIsland->GetPosition(), float3(300, 0, -200));
    CPhysActor* pLand = pIsland->GetPhysModel()->GetActor(0);
    ASSERT_NE(pLand, nullptr);
    EXPECT_EQ(pLand->GetGlobalPose().Translation(), float3(300, 0, -200));
    EXPECT_TRUE(pLand->IsCollisionEnabled());
    EXPECT_FALSE(pLand->GetBuoyancy());

    // The flat top stands 40 over the sea; the slope halfway down its side;
    // open water beyond the foot.
    EXPECT_NEAR(pIsland->GetGroundHeight(0, 0), 40.0f, 0.1f);
    EXPECT_NEAR(pIsland->GetGroundHeight(100, 0), 12.5f, 0.5f);
    EXPECT_EQ(pIsland->GetGroundHeight(600, 0), CIslandObject::kNoGround);
    // Moved, the body follows; the height given is ignored again.
    pIsland->SetPosition({-500, -30, 0});
    EXPECT_EQ(pLand->GetGlobalPose().Translation(), float3(-500, 0, 0));
    EXPECT_NEAR(pIsland->GetGroundHeight(0, 0), 40.0f, 0.1f);
}

TEST_F(IslandGl, HitsOnTheGroundReachTheShoreBaseByKind)
{
    CIslandObject* pIsland = Place("RockBase.xml", {0, 0, 0});
    auto* pBase = dynamic_cast<CountingShoreBase*>(pIsland->GetBase());
    ASSERT_NE(pBase, nullptr) << "the island file names a shore base";
    EXPECT_EQ(pBase->GetParent(), pIsland);
    CAbstractInteractiveObject shell;
    ProjectileHitReport report;
    report.pProjectile = &shell;
    report.vcPoint = {1, 40, 2};
    report.vcNormal = {0, 1, 0};
    report.vcDirection = {0, -1, 0};
    CPhysActor* pLand = pIsland->GetPhysModel()->GetActor(0);
    for (uint32_t dwKind : {1u, 8u, 2u}) {
        report.dwKind = dwKind;
        pLand->m_sigBulletHit.Emit(report);
    }
    EXPECT_TRUE(pBase->damaged.empty() && pBase->events.empty()) << "the physics step only keeps them";
    pBase->Update(pIsland->GetWorldMatrixRelative());
    ASSERT_EQ(pBase->damaged.size(), 1u);
    EXPECT_EQ(pBase->damaged[0].pOther, &shell);
    EXPECT_EQ(pBase->damaged[0].vcPoint, report.vcPoint);
    EXPECT_EQ(pBase->damaged[0].vcDirection, report.vcDirection);
    ASSERT_EQ(pBase->events.size(), 1u);
    EXPECT_EQ(pBase->events[0].pOther, &shell);

    // The relation passes on to the base.
    pIsland->SetRelation(RELATION_ENEMY);
    EXPECT_EQ(pBase->GetRelation(), RELATION_ENEMY);
}

// The main camera's draw uploads the mesh's current tiles; the sea's depth
// pass draws the terrain with no parameters until the next ordinary draw.
TEST_F(IslandGl, MainCameraDrawsUploadTheCurrentTilesAndTheDepthPassClearsThem)
{
    CIslandObject* pIsland = Place("Rock.xml", {0, 0, 0});
    CIslandMesh* pMesh = pIsland->GetIslandMesh();
    ASSERT_GE(pMesh->GetMainSubset(), 0);
    const uint32_t nMain = uint32_t(pMesh->GetMainSubset());
    const float afTiles[4] = {2, 3, 5, 7};
    const float afScales[4] = {1, 1, 0.5f, 0.25f};
    pMesh->SetTilesAndScales(afTiles, afScales);
    m_camera.SetLookAt({0, 600, -10}, {0, 0, 0}, {0, 1, 0});
    DrawFrame();
    const GameObjectSubset& main = pMesh->GetRenderSubsets()[nMain];
    EXPECT_EQ(ChannelValues(IslandChannel(main, "ISL_TILE")), (std::vector<float>{2, 3, 5, 7}));
    EXPECT_EQ(ChannelValues(IslandChannel(main, "ISL_SCALE")), (std::vector<float>{1, 1, 0.5f, 0.25f}));
    const GameObjectSubset& floor = pMesh->GetRenderSubsets()[uint32_t(pMesh->GetFloorSubset())];
    EXPECT_EQ(ChannelValues(IslandChannel(floor, "ISL_TILE")), (std::vector<float>{16})) << "the floor keeps its build-time values";

    testsupport::NullEffect depth("DepthOut", nullptr);
    TechniqueRecord technique;
    technique.m_Desc.Name = "DepthOut";
    depth.m_pCurrentTechnique = &technique;
    pMesh->DrawQueuedItem(m_camera, &depth, 0, nMain);
    EXPECT_EQ(main.m_aChannels.GetSize(), 0u);
}

// Seen from high above, the hill's top shows its grass layer.
TEST_F(IslandGl, SeenFromAboveItShowsItsTerrain)
{
    UseOcean();
    Place("Rock.xml", {0, 0, 0});
    m_camera.SetLookAt({0, 700, -80}, {0, 0, 0}, {0, 1, 0});
    const dxut::BmpImage image = DrawFrame();
    const uint32_t top = PixelAt(image, {0, 40, 0});
    const int r = int((top >> 16) & 0xFF), g = int((top >> 8) & 0xFF), b = int(top & 0xFF);
    EXPECT_GT(g, r) << std::hex << top;
    EXPECT_GT(g, b) << std::hex << top;
    EXPECT_GT(g, 15) << std::hex << top;
    // The sea floor round the foot shows the fourth layer, browner than the top.
    const uint32_t floor = PixelAt(image, {180, -20, 0});
    EXPECT_GT(int((floor >> 16) & 0xFF), int(floor & 0xFF)) << std::hex << floor;
    EXPECT_NE(floor, top);
}

// The sea's land-depth list: the main camera's collection puts the rock and
// the iceberg in the projected-grid sea's depth pass, which draws them
// before the camera's own scene; where the rock stands the depth is nearer than
// the far value the open sea keeps, and the list starts empty next frame.
TEST_F(IslandGl, TheMainCameraPutsIslandsInTheSeasLandDepthPass)
{
    UseOcean();
    CWaterObject* pSea = m_pEnvironment->GetSea();
    if (!pSea->GetDepthPass() || pSea->m_dwWaterMode != 3) {
        pSea->m_dwWaterMode = 3;
        ASSERT_TRUE(pSea->Init());
    }
    ASSERT_NE(pSea->GetDepthPass(), nullptr);
    const RenderToTexturePass& pass = *pSea->GetDepthPass();
    ASSERT_EQ(RenderToTexturePass::GetTargets(pass).GetTargetCount(), 1u);
    m_pEnvironment->SetRootObject(m_pRoot);
    CEnvironmentObject::PublishFor(m_pRoot);
    CIslandObject* pRock = Place("Rock.xml", {0, 0, 0});
    auto* pIceberg = PlaceFrom<CIceberg>("/ENVIRONMENTS/ICEBERGS/Iceberg.xml", {400, 0, 0});
    m_camera.SetLookAt({0, 700, -80}, {0, 0, 0}, {0, 1, 0});

    m_pRoot->UpdateScene();
    m_pRoot->AddToRenderCycle(m_camera);
    ASSERT_EQ(pass.objects.GetSize(), 2u);
    EXPECT_EQ(pass.objects[0], pRock->GetIslandMesh());
    EXPECT_EQ(pass.objects[1], pIceberg->GetIcebergMesh());
    testsupport::ShowCamera(m_camera, *m_pApi);
    EXPECT_EQ(pass.objects.GetSize(), 0u) << "the list is refilled every frame";

    API3DTexture* pTarget = RenderToTexturePass::GetTargets(pass).GetTarget(0)->AsTexture();
    ASSERT_NE(pTarget, nullptr);
    const API3DLevelDesc& desc = RenderToTexturePass::GetTargets(pass).GetTargetDesc(0);
    API3DLockedRect locked;
    ASSERT_TRUE(pTarget->LockRect(0, locked, nullptr, 0x10000000));
    auto depthAt = [&](const float3& p) {
        auto [x, y] = viewtest::PixelOf(m_camera, p, int32_t(desc.Width), int32_t(desc.Height));
        return reinterpret_cast<const float*>(static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch)[x];
    };
    const float fTop = depthAt({0, 40, 0});
    const float fSea = depthAt({-200, 0, -150});
    pTarget->UnlockRect(0);
    EXPECT_LT(fTop, 0.999f) << "the rock's top is drawn into the pass";
    EXPECT_GE(fTop, 0.0f);
    EXPECT_FLOAT_EQ(fSea, 1.0f) << "the open sea keeps the clear value";
    m_pEnvironment->SetRootObject(nullptr);
    CWaterObject::SetCurrent(nullptr);
}

// The AI's island map reads the placed rock's terrain: its top is blocked,
// the open sea is not, and a route planned straight through the rock goes
// round it clear of the shore (about 123 from the centre).
TEST_F(IslandGl, TheAIPlansARouteThroughTheRockRoundItsShore)
{
    Place("Rock.xml", {0, 0, 0});
    m_pRoot->UpdateScene();
    AI::CWavePathFinder finder;
    AI::CObstacleMap map;
    map.Init(&finder);
    map.Build();
    ASSERT_TRUE(map.IsBuilt());
    EXPECT_TRUE(map.IsPointBlocked(30.0f, 0.0f, 0.0f));
    EXPECT_FALSE(map.IsPointBlocked(30.0f, 0.0f, -600.0f));
    ARRAY<NAI::WayNode> path;
    ASSERT_TRUE(map.FindPath(path, 30.0f, 0.0f, -600.0f, 0.0f, 600.0f));
    ASSERT_GT(path.GetSize(), 0u);
    float2 from(0.0f, -600.0f);
    float fNearest = std::numeric_limits<float>::max();
    auto leg = [&](const float2& to) {
        for (int i = 0; i <= 20; ++i) {
            const float2 p = from + (to - from) * (float(i) / 20.0f);
            fNearest = std::min(fNearest, Length(p));
        }
        from = to;
    };
    for (const NAI::WayNode& node : path)
        leg(float2(node.m_vPosition.x, node.m_vPosition.z));
    leg(float2(0.0f, 600.0f));
    EXPECT_GT(fNearest, 123.0f) << "the route keeps off the shore";
}
