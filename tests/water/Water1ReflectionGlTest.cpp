// The first water surface's reflection and flare cameras: made through the
// client's services when the surface loads, drawing into two faces of the
// sky cube, the flare camera with the sun-flare quad in its immediate
// geometry; destroyed when the surface unloads.
#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "render/API3DCubeTexture.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CReflectCamera.h"
#include "view/CameraIds.h"
#include "world/WorldServices.h"

#include "../core/LogCapture.h"
#include "Water1GlFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// What the client does for the object model: reflection cameras of the
// first free id of their group, following the source.
class ReflectCameraServices : public WorldServices {
public:
    // Gives back a borrowed pointer: the camera stays owned by the list below until DestroyCamera.
    // Null means that the group has no free id.
    ICamera* CreateReflectCamera(uint32_t dwGroup, const RenderTargetSet& targets, ICamera* pSource) override
    {
        const uint32_t dwId = FindFreeReflectCameraId(dwGroup);
        if (dwId == CameraIds::kNone)
            return nullptr;
        // The source arrives as the interface; one that is not a CCamera becomes null here.
        cameras.push_back(std::make_unique<CReflectCamera>(dwId, targets, dynamic_cast<CCamera*>(pSource)));
        return cameras.back().get();
    }
    void DestroyCamera(ICamera*& pCamera) override
    {
        // Matches by address and destroys the camera with its list entry. The lambda holds a copy
        // of the pointer; the caller's own variable is then cleared through the reference, so it
        // cannot keep a dead camera.
        std::erase_if(cameras, [pCamera](const auto& p) { return p.get() == pCamera; });
        pCamera = nullptr;
    }
    std::vector<std::unique_ptr<CReflectCamera>> cameras;
};

// Hands out whatever direction the test stores. It is the way the light travels, so the sun itself
// stands at the opposite end.
class SunEnvironment : public IEnvironment {
public:
    float3 GetSunDirection() const override { return sunDirection; }
    float3 sunDirection;
};

class Water1ReflectionGl : public watertest::Water1GlFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Water1GlFixture::SetUp());
        // Has to be in place before a test calls Load, which is when the surface asks for its
        // cameras.
        WorldServices::Set(&m_services);
        m_pSource = std::make_unique<CCamera>(1);
        m_pSource->SetLookAt({0, 10, 0}, {0, 5, 100}, {0, 1, 0});
        // 0.6283185 radians is 36 degrees.
        m_pSource->SetProjection(0.6283185f, 1.0f, 1.0f, 5000.0f);
        m_pSource->SetOrigin(float3());
        CurrentFrame().pCamera = m_pSource.get();
        // The sun ahead of the eye, a little above the horizon.
        m_sun.sunDirection = Normalize(float3(0.0f, -0.05f, -1.0f));
        CurrentFrame().pEnvironment = &m_sun;
    }
    void TearDown() override
    {
        // The water goes first, while the services that take its cameras back and the source those
        // cameras follow still exist. The frame's raw pointers and the services are cleared after
        // that, so the next test finds nothing that points into this fixture.
        m_pWater.reset();
        m_pSource.reset();
        CurrentFrame().pCamera = nullptr;
        CurrentFrame().pEnvironment = nullptr;
        WorldServices::Set(nullptr);
        Water1GlFixture::TearDown();
    }

    // One frame of a camera into its targets, as the client draws it.
    void DrawCamera(ICamera& camera)
    {
        camera.Update();
        camera.Render();
        camera.CollectRenderList();
        camera.ResetRenderList();
        // Without this, later drawing would still go to the cube face.
        m_pApi->RestoreDefaultTargets(false, nullptr);
    }

    // Reads one texel of the face's top level, 4 bytes wide: x = 32 starts 128 bytes into its row,
    // and rows are Pitch bytes apart. The top byte is masked off, so opaque black, 0xFF000000,
    // reads as 0. A failed lock also returns 0, but fails the test as well.
    uint32_t Texel(uint32_t face, uint32_t x, uint32_t y)
    {
        API3DCubeTexture* pCube = Sea().GetCubeTexture()->AsCubeTexture();
        API3DLockedRect locked;
        EXPECT_TRUE(pCube->LockRect(face, 0, locked, nullptr, 0x10000000));
        uint32_t texel = 0;
        if (locked.pBits)
            std::memcpy(&texel, static_cast<const uint8_t*>(locked.pBits) + size_t(y) * uint32_t(locked.Pitch) + x * 4, 4);
        pCube->UnlockRect(face, 0);
        return texel & 0xFFFFFF;
    }

    ReflectCameraServices m_services;
    std::unique_ptr<CCamera> m_pSource;
    SunEnvironment m_sun;
};

TEST_F(Water1ReflectionGl, CamerasFollowTheBehaviourAndLeaveWithTheSurface)
{
    CWater1& sea = Sea();
    // The same surface is loaded three times without an Unload between. The exact camera counts
    // show that each Load drops the cameras of the one before.
    for (const uint32_t behaviour : {0u, 1u, 3u}) {
        sea.m_dwBehaviour = behaviour;
        ASSERT_TRUE(sea.Load());
        const bool bFlare = (behaviour & CWater1::kDrawFlare) != 0;
        ASSERT_EQ(m_services.cameras.size(), bFlare ? 2u : 1u) << behaviour;
        ASSERT_NE(sea.GetReflectCamera(), nullptr);
        // The same id every round: the earlier camera must have freed it before the new one was
        // made.
        EXPECT_EQ(sea.GetReflectCamera()->GetCameraId(), 0x10u);
        const auto& reflect = static_cast<CReflectCamera&>(*sea.GetReflectCamera());
        EXPECT_EQ(reflect.GetSource(), m_pSource.get());
        ASSERT_EQ(reflect.GetTargets().GetTargetCount(), 1u);
        EXPECT_EQ(reflect.GetTargets().GetTarget(0), sea.GetCubeTexture());
        EXPECT_EQ(reflect.GetTargets().GetTargetFace(0), 5);
        EXPECT_EQ(reflect.GetIndexCapacity(), 0u) << "the reflection camera draws no immediate geometry";
        EXPECT_EQ(sea.GetFlareCamera() != nullptr, bFlare);
        if (bFlare) {
            const auto& flare = static_cast<CReflectCamera&>(*sea.GetFlareCamera());
            EXPECT_EQ(flare.GetCameraId(), 0x100u);
            EXPECT_EQ(flare.GetTargets().GetTargetFace(0), 4);
            // Indices are counted singly, vertices in bytes: room for at least two quads of 6
            // indices and for one quad's 4 vertices.
            EXPECT_GE(flare.GetIndexCapacity(), 12u);
            EXPECT_GE(flare.GetVertexCapacity(), 4 * sizeof(CWater1::FlareVertex));
        }
        ASSERT_NE(sea.GetFlatMesh(), nullptr) << "the generated flat mesh";
        // Still 1 after the repeated loads, so none of them leaves a reference behind.
        EXPECT_EQ(GetSceneObjectUseCount(sea.GetFlatMesh()), 1);
        // Each draw hands the stored scale to both cameras.
        sea.m_fReflectCameraScaleArea = 1.25f;
        watertest::TestCamera main({0, 10, 0}, {0, 5, 100});
        ASSERT_NO_FATAL_FAILURE(DrawFrame(sea, main));
        for (const auto& pCamera : m_services.cameras)
            EXPECT_EQ(pCamera->m_fFovScale, 1.25f);
    }
    // Fetched before Unload, so that the use count can still be asked for afterwards.
    CSceneObject* pFlat = sea.GetFlatMesh();
    sea.Unload();
    EXPECT_TRUE(m_services.cameras.empty());
    EXPECT_EQ(sea.GetReflectCamera(), nullptr);
    EXPECT_EQ(GetSceneObjectUseCount(pFlat), 0);
}

TEST_F(Water1ReflectionGl, ReflectionCameraFillsItsCubeFaceAndTheFlareCameraDrawsTheSun)
{
    m_pApi->m_nShaderLevel = 3;
    CWater1& sea = Sea();
    sea.m_dwBehaviour = 3;
    ASSERT_TRUE(sea.Load());
    ASSERT_TRUE(sea.GetCubeTexture() && sea.GetCubeTexture()->AsCubeTexture());
    // Read before the camera draws: only a face that starts out non-zero can show that the clear
    // reached it.
    const uint32_t sky = Texel(5, 32, 32);
    ASSERT_NE(sky, 0u) << "the generated sky";

    DrawCamera(*sea.GetReflectCamera());
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{32u, 32u}, std::pair{63u, 63u}})
        EXPECT_EQ(Texel(5, x, y), 0u) << "the reflection's clear colour at " << x << "," << y;
    EXPECT_EQ(Texel(0, 32, 32), Texel(1, 32, 32)) << "other faces keep the sky";
    EXPECT_NE(Texel(0, 32, 32), 0u);

    // A main camera's pass hands the sun-flare quad to the flare camera.
    ICamera& flare = *sea.GetFlareCamera();
    // Comes before the quad is built, because the quad is placed from this camera's eye and far
    // distance.
    flare.Update();
    watertest::TestCamera main({0, 10, 0}, {0, 5, 100});
    sea.AddToRenderCycle(main, 0, 0);
    const DynamicMeshChunk& quad = sea.GetSunFlareChunk();
    ASSERT_EQ(quad.nVertexCount, 4u);
    const auto* pVertices = static_cast<const CWater1::FlareVertex*>(quad.aStreams[0].pData);
    EXPECT_EQ(pVertices[0].dwColor, CWater1::PackFlareColor(sea.m_vcSunFlareColor));
    EXPECT_EQ(pVertices[3].vcUv, float2(1.0f, 1.0f));
    // Half the flare camera's far distance toward the sun.
    const float fFar = static_cast<CCamera&>(flare).m_fFar;
    const float3 centre = quad.mxWorld.Translation() - static_cast<CCamera&>(flare).m_vcEye;
    EXPECT_NEAR(Length(centre), fFar * 0.5f, fFar * 1e-4f);
    // The sun lies against the light's direction, hence the minus; 0.9999 allows a deviation of
    // about 0.8 degrees.
    EXPECT_GT(Dot(Normalize(centre), -m_sun.sunDirection), 0.9999f);
    EXPECT_NEAR(Length(quad.mxWorld.Row(1)), sea.m_vcSunFlareScale.y * fFar, fFar * 1e-4f);
    // Two triangles over the 4 vertices, already in the camera's geometry before it renders.
    EXPECT_EQ(static_cast<CCamera&>(flare).GetIndicesUsed(), 6u);

    // The steps of DrawCamera are written out here because the view matrix has to be set on the
    // effect before CollectRenderList draws the quad.
    flare.Render();
    // This device has no shared effect: the flare's own takes the camera's view.
    quad.pSubset->m_pMaterial->GetEffect(0)->SetValueByName(
        "mxViewProj", &static_cast<CCamera&>(flare).m_mxRelViewProj.m[0][0], 16);
    flare.CollectRenderList();
    flare.ResetRenderList();
    m_pApi->RestoreDefaultTargets(false, nullptr);
    EXPECT_NE(Texel(4, 32, 32), 0u) << "the sun's glint in the middle of the flare face";
    EXPECT_EQ(Texel(4, 0, 32), 0u) << "beside the quad the clear colour";
}

TEST_F(Water1ReflectionGl, WithoutACubeTextureNoCameraDrawsIntoTheDefault)
{
    CWater1& sea = Sea();
    sea.m_dwBehaviour = 3;
    sea.m_sRenderCubeTex = "missing_cube.dds";
    // Capturing starts before Load, since the message about the missing texture is logged there.
    testsupport::LogCapture log;
    // A missing cube texture does not fail the load. Behaviour 3 would otherwise give two cameras;
    // here there are none, and the frame below has to draw without them.
    ASSERT_TRUE(sea.Load());
    EXPECT_TRUE(m_services.cameras.empty());
    EXPECT_TRUE(log.Contains("missing_cube.dds"));
    watertest::TestCamera main({0, 10, 0}, {0, 5, 100});
    ASSERT_NO_FATAL_FAILURE(DrawFrame(sea, main));
}

} // namespace
