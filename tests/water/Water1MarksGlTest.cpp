// Drops and foam paths drawn on the first water surface through the graphics
// API (the Direct3D 9 back end over OpenGL under Xvfb), with the game's own
// mark effects: each patch covers the water under its mark and nothing else,
// and a drop beyond the grid is drawn on the flat projected-texture mesh.
#include "platform/gpu/Device.h"
#include "platform/gpu/Surface.h"
#include "render/TextureLoadParams.h"
#include "scene/CSceneObject.h"
#include "view/CCamera.h"
#include "view/CCameraDynamicObject.h"

#include "Water1GlFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using watertest::TestCamera;

class Water1MarksGl : public watertest::Water1GlFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Water1GlFixture::SetUp());
        CurrentFrame().fGameTime = 20.0f;
        ASSERT_TRUE(Sea().Load());
        Sea().SetWorkerCount(0);
        WriteImage("ENVIRONMENTS/white.dds", 4, [](uint8_t* p, uint32_t, uint32_t) { p[0] = p[1] = p[2] = p[3] = 255; });
        m_pApi->GetTexture(m_pWhite, "ENVIRONMENTS/white.dds", TextureLoadParams());
        ASSERT_TRUE(m_pWhite);
        m_textures.Add(m_pWhite);
        m_textures.Add(m_pWhite);
    }
    void TearDown() override
    {
        m_textures.SetSize(0);
        m_pWhite.Reset();
        Water1GlFixture::TearDown();
    }
    RefPtr<API3DMaterial> Material(const char* pszName)
    {
        RefPtr<API3DMaterial> pMaterial = m_pApi->GetMaterial(pszName, nullptr);
        EXPECT_TRUE(pMaterial);
        if (pMaterial) {
            EXPECT_NE(pMaterial->GetEffect(0), m_pApi->GetSharedEffect()) << pszName << " did not build";
        }
        return pMaterial;
    }
    // A drop of radius r at (x, z), its texture white.
    void AddDrop(float x, float z, float r)
    {
        WaterRenderItem item;
        item.pDynamicMaterial = Material("Environment/WaterProjDynamic");
        item.pFlatMaterial = Material("Environment/WaterProjFlat");
        item.aTextures.Add(m_pWhite);
        item.mWorld = float4x4::Identity();
        item.mWorld.m[0][0] = r;
        item.mWorld.m[1][1] = item.mWorld.m[2][2] = 0.0f;
        item.mWorld.m[1][2] = item.mWorld.m[2][1] = r;
        item.mWorld.m[3][0] = x;
        item.mWorld.m[3][2] = z;
        item.vcColor = float4(1, 1, 1, 1);
        m_pWater->m_aRenderItems.SetSize(0);
        m_pWater->m_aRenderItems.Add(item);
    }

    // The frame's marks (those chosen: all when null) drawn onto a cleared
    // target as the camera's list would draw them; the pixels that differ
    // from the clear colour.
    uint32_t DrawMarks(TestCamera& camera, bool (*pChoose)(const CWater1&, const CWater1::DrawRecord&) = nullptr)
    {
        CWater1& sea = Sea();
        sea.StartFrame(camera);
        const std::vector<CWater1::DrawRecord> draws = sea.GetDrawRecords();
        sea.WaitForWorker(camera);
        auto target = gpu::Surface::Create(64, 64, gpu::FMT_A8R8G8B8, gpu::USAGE_RENDERTARGET);
        m_device->SetRenderTarget(0, target.get());
        m_device->Clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        for (const CWater1::DrawRecord& draw : draws) {
            if (pChoose && !pChoose(sea, draw))
                continue;
            auto& material = const_cast<API3DMaterial&>(*draw.pMaterial);
            const bool bFlat = draw.dwKind == 3 && sea.GetDropRecords()[draw.dwRecord].bFlatMesh;
            if (bFlat) {
                const SceneObjectSubset& flat = sea.GetFlatMesh()->m_aSubsets[0];
                DrawItem(material, m_textures, flat.m_aStreams[0].pBuffer, flat.m_aStreams[0].dwStride,
                         flat.m_pIndexBuffer, camera, sea, draw.dwKind, draw.dwRecord);
            } else {
                DrawItem(material, m_textures, sea.GetVertexBuffer(), sizeof(CWater1::GridVertex),
                         sea.GetIndexBuffer(), camera, sea, draw.dwKind, draw.dwRecord);
            }
        }
        std::vector<uint8_t> pixels;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
        m_device->SetRenderTarget(0, nullptr);
        m_pixels.assign(size_t(w) * h, false);
        uint32_t lit = 0;
        for (size_t i = 0; i < m_pixels.size(); ++i)
            lit += m_pixels[i] = pixels[i * 4] + pixels[i * 4 + 1] + pixels[i * 4 + 2] > 0;
        return lit;
    }

    RefPtr<API3DBaseTexture> m_pWhite;
    ARRAY<RefPtr<API3DBaseTexture>> m_textures;
    std::vector<bool> m_pixels;
};

TEST_F(Water1MarksGl, DropAndFoamPatchesDrawOnlyUnderTheirMarks)
{
    Material("Environment/FoamPathFlat");
    TestCamera camera({0, 20, 0}, {0, 0, 0.01f});
    // A drop of radius 2 at the centre of the view.
    AddDrop(0, 0, 2);
    const uint32_t drop = DrawMarks(camera);
    ASSERT_EQ(Sea().GetDropRecords().size(), 1u);
    EXPECT_GT(drop, 40u);
    EXPECT_LT(drop, 64u * 64u / 4u) << "a 4 x 4 square of a 13 x 13 view";
    EXPECT_TRUE(m_pixels[32 * 64 + 32]);
    EXPECT_FALSE(m_pixels[2 * 64 + 2]);

    // A foam path off the centre, young and at full speed.
    m_pWater->m_aRenderItems.SetSize(0);
    FOAM_TRAIL& trail = m_pWater->m_lstFoamTrails.AddTail(FOAM_TRAIL())->value;
    trail.bActive = true;
    trail.fWidth = 2;
    trail.fLifeTime = 10;
    trail.fUpperSpeed = 10;
    trail.pTexture = m_pWhite;
    trail.pPatchMaterial = Material("Environment/FoamPathDynamic");
    for (float z : {-12.0f, -4.0f, 4.0f, 12.0f}) {
        FOAM_TRAIL::SPOT spot;
        spot.fTime = CurrentFrame().fGameTime - 0.1f;
        spot.vcPos = float2(-3.5f, z);
        spot.vcDirection = float2(0, 10);
        spot.pTexture = m_pWhite;
        trail.lstSpots.AddTail(spot);
    }
    const uint32_t foam = DrawMarks(camera);
    EXPECT_EQ(Sea().GetFoamPathRecords().size(), 3u);
    EXPECT_GT(foam, 40u);
    EXPECT_FALSE(m_pixels[32 * 64 + 32]) << "the band lies beside the centre";
}

// A drop that reaches past the grid's last ring is drawn on the flat mesh,
// and its part inside the grid as a patch as well.
TEST_F(Water1MarksGl, DropPastTheGridIsDrawnOnTheFlatMeshToo)
{
    ASSERT_NE(Sea().GetFlatMesh(), nullptr);
    TestCamera camera({0, 10, 0}, {0, 0, 55});
    AddDrop(0, 55, 8);
    const uint32_t all = DrawMarks(camera);
    const auto& drops = Sea().GetDropRecords();
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_TRUE(drops[0].bFlatMesh);
    EXPECT_EQ(drops[0].iFirstIndex, 0);
    EXPECT_EQ(drops[0].dwIndexCount, uint32_t(Sea().GetFlatMesh()->m_aSubsets[0].m_nTriangleCount) * 3);
    EXPECT_FALSE(drops[1].bFlatMesh);
    EXPECT_EQ(uint32_t(drops[1].iFirstIndex), Sea().GetGridIndexCount() + Sea().GetFarIndexCount());
    EXPECT_GT(drops[1].dwIndexCount, 0u);
    EXPECT_GT(all, 20u);
    const uint32_t flat = DrawMarks(camera, [](const CWater1& sea, const CWater1::DrawRecord& draw) {
        return sea.GetDropRecords()[draw.dwRecord].bFlatMesh;
    });
    EXPECT_GT(flat, 0u) << "the flat mesh draws the drop";
    EXPECT_LE(flat, all);
}

// Beyond the grid a foam path becomes a flat strip in the main camera's own
// geometry: one chunk of the frame's strip vertices and indices.
TEST_F(Water1MarksGl, StripsBeyondTheGridGoToTheMainCamerasGeometry)
{
    CCamera camera(1);
    camera.SetDynamicCapacity(20000, 200000);
    camera.SetProjection(0.6283185f, 1.0f, 1.0f, 5000.0f);
    camera.SetLookAt({0, 30, 0}, {0, 0, 90}, {0, 1, 0});
    camera.SetOrigin({0, 0, 0});
    auto frame = [&]() {
        Sea().StartFrame(camera);
        Sea().WaitForWorker(camera);
        const uint32_t chunks = camera.GetDynamicObject()->GetChunkCount();
        camera.ResetRenderList();
        return chunks;
    };
    EXPECT_EQ(frame(), 0u);
    FOAM_TRAIL& trail = m_pWater->m_lstFoamTrails.AddTail(FOAM_TRAIL())->value;
    trail.bActive = true;
    trail.fWidth = 12;
    trail.fLifeTime = 10;
    trail.fUpperSpeed = 10;
    trail.pTexture = m_pWhite;
    trail.pStripMaterial = Material("Environment/FoamPathFlat");
    for (float z : {60.0f, 80.0f, 100.0f, 120.0f, 140.0f}) {
        FOAM_TRAIL::SPOT spot;
        spot.fTime = CurrentFrame().fGameTime - 0.1f;
        spot.vcPos = float2(0, z);
        spot.vcDirection = float2(0, 10);
        spot.pTexture = m_pWhite;
        trail.lstSpots.AddTail(spot);
    }
    EXPECT_EQ(frame(), 1u);
    EXPECT_EQ(Sea().GetStripVertices().size(), 10u);
    EXPECT_TRUE(Sea().GetStripChunks().empty()) << "handed over, then forgotten";
    // An inactive trail hands nothing over.
    trail.bActive = false;
    EXPECT_EQ(frame(), 0u);
}

} // namespace
