// The garbage facing on the real graphics API (Xvfb) with the generated
// garbage mesh and its clone effect: the back end records every indexed
// draw, and the picture is read back after presenting.
#include "AmbientFixture.h"
#include "Dx9ApiFixture.h"
#include "LogCapture.h"

#include "ambient/CGarbageFacing.h"
#include "config/ICamera.h"
#include "physics/PhysicsAPI.h"
#include "platform/window/Dxut.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/dx9/CAPID3Ddx9c.h"
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "view/RenderListDraw.h"
#include "world/RenderList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class DrawRecordingApi : public CAPID3Ddx9c {
public:
    using CAPID3Ddx9c::CAPID3Ddx9c;
    void DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                              uint32_t startIndex, uint32_t primitiveCount) override
    {
        triangles.push_back(primitiveCount);
        CAPID3Ddx9c::DrawIndexedPrimitive(type, baseVertex, minIndex, numVertices, startIndex, primitiveCount);
    }
    std::vector<uint32_t> triangles;
};

// Looks along +x at the origin: screen x is world z / 4, screen y world y / 4.
class SideCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    RenderList* GetRenderList() override { return &list; }
    static float4x4 ViewProjection()
    {
        float4x4 m;
        m.m[0][2] = 1.0f / 20.0f;
        m.m[1][1] = 1.0f / 4.0f;
        m.m[2][0] = 1.0f / 4.0f;
        m.m[3][2] = 0.5f;
        m.m[3][3] = 1.0f;
        return m;
    }
    RenderList list;
};

class GarbageDrawGlTest : public testsupport::Dx9ApiFixture {
protected:
    static constexpr const char* kMesh = "OBJECTS/ambient/garbage.vq";

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        os::Random::Seed(3);
        CurrentFrame().Unbind();
        CurrentFrame().fGameTime = 10.0f;
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        const float4x4 viewProj = SideCamera::ViewProjection();
        m_pApi->GetSharedEffect()->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
    }
    void TearDown() override
    {
        if (CLots* pLots = CLots::FindLots())
            pLots->Release();
        PhysicsAPI::DestroyInstance();
        ClearSceneObjectRegistry();
        CurrentFrame().Unbind();
        Dx9ApiFixture::TearDown();
    }
    std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings) override
    {
        auto pApi = std::make_unique<DrawRecordingApi>(pSettings);
        m_pRecorder = pApi.get();
        return pApi;
    }
    // Sets the clone count of the mesh's effect before the facing reads it.
    void SetCloneCount(int32_t nCount)
    {
        CSceneObject* pMesh = GetSceneObject(kMesh);
        ASSERT_NE(pMesh, nullptr);
        for (const SceneObjectSubset& subset : pMesh->m_aSubsets) {
            ASSERT_TRUE(subset.m_pMaterial);
            const RefPtr<API3DEffect> pEffect = subset.m_pMaterial->GetEffect(0);
            ASSERT_TRUE(pEffect);
            pEffect->SetIntArrayByName("nClonesCount", &nCount, 1);
        }
        UnrefSceneObject(pMesh);
    }
    // Ten crates at the origin, placed and stepped once.
    CGarbageFacing& PlaceCrates(const char* pszCount)
    {
        const std::string sText =
            std::string("<?xml version=\"1.0\"?><root><m_vecSwarmStorage><clsid>CGarbageSwarm</clsid>"
                        "<m_sName>G</m_sName></m_vecSwarmStorage>"
                        "<m_vecUnitFacing><clsid>CGarbageFacing</clsid><m_sName>g</m_sName><m_sMesh>") +
            kMesh +
            "</m_sMesh></m_vecUnitFacing><m_vecUnitStorage><clsid>CGarbageUnit</clsid><m_sName>c</m_sName>"
            "<m_fPhysRad val=\"0.5\"/></m_vecUnitStorage><m_vecDescStorage><clsid>SSwarmDesc</clsid>"
            "<m_sUnitName>c</m_sUnitName><m_sSwarmName>G</m_sSwarmName><m_sUnitFacingName>g</m_sUnitFacingName>"
            "<m_dwUnitCount val=\"" +
            pszCount + "\"/></m_vecDescStorage></root>";
        XmlDocument doc;
        EXPECT_TRUE(doc.ParseText(sText.c_str()));
        doc.SetTransferMode(EDAX_MODE_FILES);
        CLots& lots = CLots::GetLots();
        lots.LoadXml(doc);
        lots.PutSwarmAtPos("G", "G_0", float3{});
        lots.Update(float4x3::Identity());
        return dynamic_cast<CGarbageFacing&>(*lots.GetFacings()[0]);
    }
    dxut::BmpImage DrawFrame()
    {
        SideCamera camera;
        CLots::GetLots().AddToRenderCycle(camera, 1, 0);
        m_pRecorder->triangles.clear();
        camera.list.Sort();
        m_pApi->BeginScene();
        const float4 clear(0.0f, 0.0f, 0.0f, 1.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &clear, 1.0f, 0, 0, nullptr);
        DrawRenderList(camera.list, camera);
        m_pApi->EndScene();
        m_pApi->Present();
        camera.list.Reset();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }

    testsupport::LogCapture m_log;
    DrawRecordingApi* m_pRecorder = nullptr;
};

TEST_F(GarbageDrawGlTest, TenPiecesWithFourClonesAreDrawnFourFourAndTwoPerSubset)
{
    ASSERT_NO_FATAL_FAILURE(SetCloneCount(4));
    CGarbageFacing& facing = PlaceCrates("10");
    ASSERT_EQ(facing.GetSubsetCount(), 2u);
    const CSceneObject& mesh = *facing.GetMesh();
    std::vector<uint32_t> expected;
    for (uint32_t s : mesh.m_aLevels[uint32_t(mesh.m_iMainDetailLevel)].m_aSubsets) {
        EXPECT_EQ(facing.GetCloneCount(s), 4u) << ::testing::PrintToString(m_log.Lines());
        const uint32_t nTriangles = uint32_t(mesh.m_aSubsets[s].m_nTriangleCount);
        for (uint32_t nPieces : {4u, 4u, 2u})
            expected.push_back(nPieces * nTriangles);
    }
    const dxut::BmpImage shown = DrawFrame();
    std::vector<uint32_t> drawn = m_pRecorder->triangles;
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
    // The crates at the origin cover the middle; the corners keep the clear.
    EXPECT_NE(shown.PixelRgb(shown.width / 2, shown.height / 2), 0u);
    EXPECT_EQ(shown.PixelRgb(1, 1), 0u);
}

TEST_F(GarbageDrawGlTest, DisabledPiecesAreNotDrawn)
{
    ASSERT_NO_FATAL_FAILURE(SetCloneCount(4));
    PlaceCrates("6");
    CLots::GetLots().DisableSwarm("G_0");
    const dxut::BmpImage shown = DrawFrame();
    EXPECT_TRUE(m_pRecorder->triangles.empty());
    EXPECT_EQ(shown.PixelRgb(shown.width / 2, shown.height / 2), 0u);
}

} // namespace
