#include "CameraFixture.h"
#include "Dx9ApiFixture.h"
#include "LogCapture.h"

#include "config/FrameValues.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "view/CCamera.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleSystem.h"
#include "view/RenderListDraw.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A camera that keeps the list its objects queue into.
class ListCamera : public CCamera {
public:
    ListCamera() : CCamera(1) {}
    RenderList* GetRenderList() override { return &list; }
    RenderList list;
};

constexpr uint32_t kBackground = 0x0000FFu;

// Red sprites of size 4 for two seconds, fading from opaque to clear.
void MakeFadingSmoke(ParticleDesc& layer) {
    layer.type = ParticleDesc::BILLBOARD;
    layer.behaviour = ParticleDesc::ENABLED;
    layer.camera_mask = 1;
    layer.mesh = "particle.vq";
    layer.LoadMesh();
    layer.life_time.AddKey(0.0f, 2.0f);
    layer.size.x.AddKey(0.0f, 4.0f);
    layer.size.y.AddKey(0.0f, 4.0f);
    layer.color.rgb.m_keys[0] = RGBModifier::Key{0.0f, 255, 0, 0};
    layer.color.rgb.m_nCount = 1;
    layer.color.rgb.Prepare();
    layer.color.alpha.m_keys[0] = AlphaModifier::Key{0.0f, 255};
    layer.color.alpha.m_keys[1] = AlphaModifier::Key{1.0f, 0};
    layer.color.alpha.m_nCount = 2;
    layer.color.alpha.Prepare();
    layer.UpdateBehaviourFlags();
}

class ParticleDrawGlTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        CurrentFrame().fGameTime = 1.0f;
        CurrentFrame().vcOrigin = float3{};
        m_camera.SetProjection(1.0f, 1.0f, 0.5f, 100.0f);
        m_camera.SetLookAt(float3{0, 0, -10}, float3{}, float3{0, 1, 0});
        m_camera.SetOrigin(float3{});
        m_cameras.AddTail(&m_camera);
        m_system.Load();
    }
    void TearDown() override
    {
        m_system.ReleaseAll();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        Dx9ApiFixture::TearDown();
    }

    // One frame of the particle steps at the time, drawn over blue.
    dxut::BmpImage DrawFrame(float fTime)
    {
        CurrentFrame().fGameTime = fTime;
        m_system.PostStep(m_cameras);
        m_system.PreStep();
        m_system.Update();
        m_camera.list.Reset();
        m_system.PrepareCameras(m_cameras);
        m_camera.list.Sort();
        float4x4 viewProj;
        EXPECT_TRUE(m_camera.GetViewProjection(viewProj));
        m_pApi->GetSharedEffect()->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
        m_pApi->BeginScene();
        const float4 clear(0.0f, 0.0f, 1.0f, 1.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &clear, 1.0f, 0, 0, nullptr);
        DrawRenderList(m_camera.list, m_camera);
        m_pApi->EndScene();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }
    std::pair<uint32_t, uint32_t> PixelOf(const float3& p) const
    {
        return viewtest::PixelOf(m_camera, p, m_pApi->m_nBackBufferWidth, m_pApi->m_nBackBufferHeight);
    }
    static uint32_t Red(uint32_t rgb) { return rgb >> 16; }

    testsupport::LogCapture m_log;
    ListCamera m_camera;
    ParticleSystem::CameraList m_cameras;
    ParticleSystem m_system;
};

} // namespace

// Sprites appear where they were spawned, nowhere else, and fade with
// their colour curve's alpha.
TEST_F(ParticleDrawGlTest, SmokeAppearsWhereSpawnedAndFades)
{
    ParticleEffectDesc effect;
    MakeFadingSmoke(*effect.particles.AddNew());
    ASSERT_FALSE(effect.particles[0].mesh_indices.IsEmpty()) << "the sprite quad of the built game data";
    CRootObject* pRoot = new CRootObject();
    CParticleEmitter* pEmitter = m_system.CreateEmitter(pRoot, &effect, 0);
    pRoot->AttachChild(pEmitter);
    const float3 left{-3.0f, 0.0f, 0.0f};
    const float3 right{3.0f, 1.0f, 0.0f};
    m_system.Spawn(*pEmitter, ParticleSpawn{0, 1.0f, left});
    m_system.Spawn(*pEmitter, ParticleSpawn{0, 1.0f, right});

    const dxut::BmpImage early = DrawFrame(1.1f);
    for (const float3& p : {left, right}) {
        const auto [x, y] = PixelOf(p);
        EXPECT_GT(Red(early.PixelRgb(x, y)), 200u) << x << ", " << y;
    }
    for (const float3& p : {float3{0, 0, 0}, float3{0, -4, 0}, float3{-3, 4, 0}}) {
        const auto [x, y] = PixelOf(p);
        EXPECT_EQ(early.PixelRgb(x, y), kBackground) << x << ", " << y;
    }

    const dxut::BmpImage late = DrawFrame(2.8f);
    const auto [x, y] = PixelOf(left);
    EXPECT_LT(Red(late.PixelRgb(x, y)), 60u) << "alpha 0.1 of red over blue";
    EXPECT_GT(Red(late.PixelRgb(x, y)), 0u);

    const dxut::BmpImage gone = DrawFrame(3.5f);
    EXPECT_EQ(gone.PixelRgb(x, y), kBackground);
    pRoot->Release();
}
