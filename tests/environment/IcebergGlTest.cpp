// Icebergs of the built game data on the real drawing path with the physics
// system: their list, their kinematic body and how they follow it, their
// two-textured mesh and its failures, their shadow and their picture.
#include "IslandSceneFixture.h"

#include "environment/CIceberg.h"
#include "environment/CIcebergMesh.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "scene/XMesh.h"
#include "world/WorldObjectRegistry.h"

#include <cstring>
#include <string>

namespace {

using testsupport::LevelLog;

class IcebergGl : public environmenttest::IslandScene {
protected:
    CIceberg* PlaceIceberg(const std::string& name, const float3& vcPosition)
    {
        return PlaceFrom<CIceberg>("/ENVIRONMENTS/ICEBERGS/" + name, vcPosition);
    }
    // The shipped description with one line replaced, under a new name.
    void WriteVariant(const std::string& name, const std::string& from, const std::string& to)
    {
        std::string text = testsupport::readFile(GameData() / "ENVIRONMENTS/ICEBERGS/Iceberg.xml");
        text.replace(text.find(from), from.size(), to);
        WriteEnvironment("ICEBERGS/" + name, text);
    }
};

float4x3 TranslatedIdentity(const float3& p)
{
    float4x3 mx = float4x3::Identity();
    mx.SetTranslation(p);
    return mx;
}

} // namespace

// Listed from construction; loaded, its kinematic body does not collide;
// attached, it collides; detached, it stops again; released, it leaves the
// list. (Kinematic bodies never sleep in the physics layer.)
TEST_F(IcebergGl, IsListedFromConstructionAndItsBodyCollidesOnlyWhileAttached)
{
    const uint32_t nBefore = GetWorldObjectCount(WorldTypeIds::kIceberg);
    auto* pIceberg = new CIceberg();
    EXPECT_EQ(GetWorldObjectCount(WorldTypeIds::kIceberg), nBefore + 1) << "before it is loaded";
    EXPECT_EQ(pIceberg->GetTypeId(), WorldTypeIds::kIceberg);
    XmlDocument doc(StringA("/ENVIRONMENTS/ICEBERGS/Iceberg.xml"), false);
    pIceberg->LoadXml(doc);
    CPhysActor* pIce = pIceberg->GetPhysModel() ? pIceberg->GetPhysModel()->GetActor(0) : nullptr;
    ASSERT_NE(pIce, nullptr);
    EXPECT_EQ(pIce->GetCollisionGroup(), CIceberg::kIcebergGroup);
    EXPECT_TRUE(pIce->IsKinematic());
    EXPECT_FALSE(pIce->IsCollisionEnabled());
    EXPECT_FALSE(pIce->GetBuoyancy());
    EXPECT_EQ(pIceberg->GetBoundingRadius(), 45.0f);

    m_pRoot->AttachChild(pIceberg);
    EXPECT_TRUE(pIce->IsCollisionEnabled());
    m_pRoot->DetachChild(pIceberg);
    EXPECT_FALSE(pIce->IsCollisionEnabled());
    pIceberg->Release();
    EXPECT_EQ(GetWorldObjectCount(WorldTypeIds::kIceberg), nBefore);
}

// Unlike an island it keeps its height, and after a step its update stands
// it where its body is, so a pose given to the body shows on the iceberg;
// the step alone leaves the pose the cameras read alone.
TEST_F(IcebergGl, KeepsItsHeightAndFollowsItsBodyAfterAStep)
{
    CIceberg* pIceberg = PlaceIceberg("Iceberg.xml", {100, 5, -40});
    CPhysActor* pIce = pIceberg->GetPhysModel()->GetActor(0);
    EXPECT_EQ(pIceberg->GetLocalMatrix().Translation(), float3(100, 5, -40));
    EXPECT_EQ(pIce->GetGlobalPose().Translation(), float3(100, 5, -40));
    pIceberg->SetDirection({1, 0, 0});
    EXPECT_NEAR(pIce->GetGlobalPose().Row(2).x, 1.0f, 1e-5f) << "turned, the body turns too";

    const float4x3 mxMoved = TranslatedIdentity({-30, 2, 70});
    pIce->SetGlobalPose(mxMoved);
    PhysicsAPI::Instance().Simulate(1.0f / 60.0f);
    EXPECT_EQ(pIceberg->GetLocalMatrix().Translation(), float3(100, 5, -40)) << "not from the physics step";
    pIceberg->Update(float4x3::Identity());
    EXPECT_EQ(pIceberg->GetLocalMatrix().Translation(), pIce->GetGlobalPose().Translation());
    EXPECT_EQ(pIceberg->GetLocalMatrix().Row(2), pIce->GetGlobalPose().Row(2));
    EXPECT_EQ(pIceberg->GetLocalMatrix().Translation(), float3(-30, 2, 70));
}

// The sides, the top and their normal maps on the main subset; the build
// ends silently at a missing texture.
TEST_F(IcebergGl, ItsMainSubsetTakesTheTexturesUpToTheFirstMissingOne)
{
    CIceberg* pIceberg = PlaceIceberg("Iceberg.xml", {0, 0, 0});
    const CIcebergMesh* pMesh = pIceberg->GetIcebergMesh();
    ASSERT_NE(pMesh, nullptr);
    ASSERT_GE(pMesh->GetMainSubset(), 0);
    EXPECT_EQ(pMesh->GetRenderSubsets()[uint32_t(pMesh->GetMainSubset())].m_aTextures.GetSize(), 4u);
    EXPECT_EQ(pMesh->GetTiles()[0], 4.0f);
    EXPECT_EQ(pMesh->GetTiles()[1], 2.0f);
    EXPECT_NEAR(pIceberg->GetPhysicsBounds().m_vcMax.y, 18.0f, 1e-3f);

    WriteVariant("NoTop.xml", "Ice/snow.dds", "Ice/missing.dds");
    const CIcebergMesh* pBare = PlaceIceberg("NoTop.xml", {300, 0, 0})->GetIcebergMesh();
    ASSERT_GE(pBare->GetMainSubset(), 0);
    EXPECT_EQ(pBare->GetRenderSubsets()[uint32_t(pBare->GetMainSubset())].m_aTextures.GetSize(), 1u)
        << "only the side texture";
}

// What cannot be an iceberg mesh still loads as an iceberg drawing nothing.
TEST_F(IcebergGl, AMeshThatCannotBeBuiltLeavesAnEmptyIceberg)
{
    XMesh mesh;
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    level.m_aSubsets.AddNew()->m_sName = "side";
    EXPECT_FALSE(CIcebergMesh::MarkIceMaterial(mesh)) << "no subset begins with main";
    level.m_aSubsets.AddNew()->m_sName = "MAINice";
    EXPECT_TRUE(CIcebergMesh::MarkIceMaterial(mesh));
    EXPECT_EQ(level.m_aSubsets[1].m_sMaterial, "\\Environment\\Iceberg");

    // A missing file, a texture named as the mesh, and the sea's flat
    // projection mesh, which has no subset beginning with main.
    struct Case {
        const char* pszMesh;
        const char* pszLog;
    };
    const Case cases[] = {
        {"ENVIRONMENTS/ICEBERGS/Ice/none.vq", "iceberg mesh 'ENVIRONMENTS/ICEBERGS/Ice/none.vq' not found"},
        {"ENVIRONMENTS/ICEBERGS/Ice/ice.dds", "'ENVIRONMENTS/ICEBERGS/Ice/ice.dds' is not a mesh file"},
        {"ENVIRONMENTS/proj_tex.vq", "iceberg mesh 'ENVIRONMENTS/proj_tex.vq' has no main subset"}};
    for (const Case& c : cases) {
        WriteVariant("Broken.xml", "ENVIRONMENTS/ICEBERGS/Ice/iceberg.vq", c.pszMesh);
        LevelLog log;
        CIceberg* pIceberg = PlaceIceberg("Broken.xml", {0, 0, 0});
        EXPECT_EQ(pIceberg->GetIcebergMesh()->GetMesh(), nullptr) << c.pszMesh;
        EXPECT_EQ(pIceberg->GetIcebergMesh()->GetMainSubset(), -1) << c.pszMesh;
        EXPECT_GE(log.LevelOf(c.pszLog), 4) << c.pszMesh;
        EXPECT_FALSE(pIceberg->GetPhysicsBounds().IsValid()) << c.pszMesh;
        m_camera.SetLookAt({0, 200, -10}, {0, 0, 0}, {0, 1, 0});
        DrawFrame();
    }
}

// In the open sea's sun the iceberg hands its own mesh to the camera's
// shadow pass, and from above its snow top shows lighter than its sides.
TEST_F(IcebergGl, ThrowsItsShadowWithItsOwnMeshAndShowsItsSnowTop)
{
    UseOcean();
    CIceberg* pIceberg = PlaceIceberg("Iceberg.xml", {0, 0, 0});
    m_camera.SetLookAt({0, 160, -140}, {0, 0, 0}, {0, 1, 0});
    auto* pShadows = dynamic_cast<CShadowMap*>(m_camera.GetShadowMap());
    ASSERT_NE(pShadows, nullptr) << "the shipped sea casts shadows";
    m_pRoot->UpdateScene();
    m_pRoot->ApplyLights();
    m_pRoot->AddToRenderCycle(m_camera);
    bool bCaster = false;
    for (const LargeShadowCaster& caster : pShadows->m_aLargeCasters)
        bCaster = bCaster || caster.pObject == pIceberg->GetIcebergMesh();
    EXPECT_TRUE(bCaster) << "its mesh is a large caster";

    const dxut::BmpImage image = DrawFrame();
    const uint32_t top = PixelAt(image, {0, 18, 0});
    const uint32_t side = PixelAt(image, {0, 0, -27});
    const auto brightness = [](uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    EXPECT_GT(brightness(top), brightness(side)) << std::hex << top << " over " << side;
    EXPECT_GE(top & 0xFF, (top >> 16) & 0xFF) << "snow and ice are bluish white";
}

// On the real drawing path the camera's shadow pass draws the iceberg into
// the shadow map: a good part of the map is no longer its clear value.
TEST_F(IcebergGl, ItsMeshIsDrawnIntoTheShadowMap)
{
    UseOcean();
    PlaceIceberg("Iceberg.xml", {0, 0, 0});
    m_camera.SetLookAt({0, 160, -140}, {0, 0, 0}, {0, 1, 0});
    auto* pShadows = dynamic_cast<CShadowMap*>(m_camera.GetShadowMap());
    ASSERT_NE(pShadows, nullptr);
    DrawFrame();
    API3DBaseTexture* pMap = pShadows->GetCurrentTexture();
    API3DTexture* pTexture = pMap ? pMap->AsTexture() : nullptr;
    ASSERT_NE(pTexture, nullptr);
    API3DLevelDesc desc;
    API3DLockedRect locked;
    ASSERT_TRUE(pMap->GetLevelDesc(0, desc));
    ASSERT_TRUE(pTexture->LockRect(0, locked, nullptr, 0x10000000));  // read only
    const uint32_t nBytes = desc.Width ? uint32_t(locked.Pitch) / desc.Width : 0;
    ASSERT_GT(nBytes, 0u);
    // The map's corner is beyond the iceberg: the clear value.
    const auto* pBits = static_cast<const uint8_t*>(locked.pBits);
    uint32_t nCovered = 0;
    for (uint32_t y = 0; y < desc.Height; ++y)
        for (uint32_t x = 0; x < desc.Width; ++x)
            nCovered += std::memcmp(pBits + size_t(y) * locked.Pitch + size_t(x) * nBytes, pBits, nBytes) != 0;
    pTexture->UnlockRect(0);
    EXPECT_GT(nCovered, desc.Width * desc.Height / 50) << "of " << desc.Width << " x " << desc.Height;
}
