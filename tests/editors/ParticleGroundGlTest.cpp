// The particle ground previewing an effect on the real graphics API (Xvfb):
// a burst played in front of the camera shows in the pixels read back, and
// the layer's colour curve edited on the editor's colour page changes them.
#include "editors/CPEMainDlg.h"
#include "editors/CParticleGround.h"

#include "config/FrameValues.h"
#include "platform/dialogs/Desktop.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "view/CCamera.h"
#include "view/CParticleEmitter.h"
#include "view/ParticleServices.h"
#include "view/ParticleSystem.h"
#include "view/RenderListDraw.h"
#include "world/CRootObject.h"
#include "world/RenderList.h"

#include "Dx9ApiFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Plays a particle effect through the ground, draws it with the real device and judges it by the
// colour of the centre pixel. The fixture builds a one-layer effect in a particle system, installs
// that system as the service the ground plays through, and shares one game clock and camera
// through CurrentFrame. Each call of Frame updates the ground first, then steps the particles,
// fills and sorts the camera's render list, draws it and reads the picture back. The colour page
// edits the very layer the system draws from, so a later burst shows the new colour.
class GroundGlCamera : public CCamera {
public:
    GroundGlCamera() : CCamera(1) {}
    RenderList* GetRenderList() override { return &list; }
    RenderList list;
};

// A red sprite of size 4 living half a second.
void MakePreviewLayer(ParticleDesc& layer)
{
    layer.name = "spark";
    layer.type = ParticleDesc::BILLBOARD;
    layer.behaviour = ParticleDesc::ENABLED;
    layer.camera_mask = 1;
    // The mesh name has to be set before LoadMesh; SetUp then asserts that indices arrived, since
    // a layer without them would leave the picture blue.
    layer.mesh = "particle.vq";
    layer.LoadMesh();
    layer.life_time.AddKey(0.0f, 0.5f);
    layer.size.x.AddKey(0.0f, 4.0f);
    layer.size.y.AddKey(0.0f, 4.0f);
    // The key is written straight into the array, so the count has to be set by hand and Prepare
    // called after both.
    layer.color.rgb.m_keys[0] = RGBModifier::Key{0.0f, 255, 0, 0};
    layer.color.rgb.m_nCount = 1;
    layer.color.rgb.Prepare();
    layer.color.alpha.m_keys[0] = AlphaModifier::Key{0.0f, 255};
    layer.color.alpha.m_nCount = 1;
    layer.color.alpha.Prepare();
    layer.UpdateBehaviourFlags();
}

class ParticleGroundGlTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        dialogs::Desktop::Instance().Reset();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        CurrentFrame().fGameTime = 1.0f;
        CurrentFrame().vcOrigin = float3{};
        m_camera.SetProjection(1.0f, 1.0f, 0.5f, 100.0f);
        // From z -10 looking at the origin, a ground toggled at the origin lies ten units ahead in
        // the middle of the picture, which is the pixel Centre reads.
        m_camera.SetLookAt(float3{0, 0, -10}, float3{}, float3{0, 1, 0});
        m_camera.SetOrigin(float3{});
        m_cameras.AddTail(&m_camera);
        m_system.Load();
        ParticleServices::Set(&m_system);
        ParticleEffectDesc& effect = m_system.GetEffects().emplace_back();
        effect.name = "editor_preview";
        effect.period_time = 1.0f;
        effect.periods = 1;
        MakePreviewLayer(*effect.particles.AddNew());
        ASSERT_FALSE(effect.particles[0].mesh_indices.IsEmpty()) << "the sprite quad of the built game data";
        m_pRoot = new CRootObject();
        m_pRoot->Resume();
        CurrentFrame().pRoot = m_pRoot;
        CurrentFrame().pCamera = &m_camera;
    }
    void TearDown() override
    {
        // The scene goes first, taking the ground and its emitter with it while the particle
        // system and the service pointer are still in place.
        m_pRoot->Release();
        m_system.ReleaseAll();
        ParticleServices::Set(nullptr);
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        dialogs::Desktop::Instance().Reset();
        Dx9ApiFixture::TearDown();
    }
    // The ground's update at the time, then the particle steps and a frame
    // drawn over blue a tenth of a second later.
    dxut::BmpImage Frame(float fTime)
    {
        // The previous time is whatever the last frame ended on. Frame(1.2f) after Frame(1.0f)
        // runs the ground from 1.1 to 1.2 and draws at 1.3, when a burst is a tenth of a second
        // old.
        CurrentFrame().fPrevGameTime = CurrentFrame().fGameTime;
        CurrentFrame().fGameTime = fTime;
        CParticleGround::Get()->Update(float4x3::Identity());
        CurrentFrame().fGameTime = fTime + 0.1f;
        m_system.PostStep(m_cameras);
        m_system.PreStep();
        m_system.Update();
        // Emptied before PrepareCameras fills it again, so nothing from the last frame is drawn
        // twice; sorting has to wait until the list is full.
        m_camera.list.Reset();
        m_system.PrepareCameras(m_cameras);
        m_camera.list.Sort();
        float4x4 viewProj;
        EXPECT_TRUE(m_camera.GetViewProjection(viewProj));
        m_pApi->GetSharedEffect()->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
        m_pApi->BeginScene();
        // Blue shares no channel with the red or green spark, so an uncovered centre reads
        // 0x0000FF and cannot pass for a particle.
        const float4 clear(0.0f, 0.0f, 1.0f, 1.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &clear, 1.0f, 0, 0, nullptr);
        DrawRenderList(m_camera.list, m_camera);
        m_pApi->EndScene();
        m_pApi->Present();
        dxut::BmpImage shown;
        EXPECT_TRUE(dxut::ReadBackBuffer(shown));
        return shown;
    }
    // The pixel comes packed as 0xRRGGBB: the tests shift by 16 for red and by 8 for green, and
    // mask the low byte for blue.
    uint32_t Centre(const dxut::BmpImage& image) const
    {
        return image.PixelRgb(m_pApi->m_nBackBufferWidth / 2, m_pApi->m_nBackBufferHeight / 2);
    }

    testsupport::LogCapture m_log;
    GroundGlCamera m_camera;
    ParticleSystem::CameraList m_cameras;
    ParticleSystem m_system;
    CRootObject* m_pRoot = nullptr;
};

} // namespace

TEST_F(ParticleGroundGlTest, ABurstShowsInFrontOfTheCameraAndFollowsAnEditedColourCurve)
{
    // Toggling first creates the ground, so the Play further down starts the effect at once
    // instead of spending itself on placing the ground.
    CParticleGround::Toggle(float3{});
    ASSERT_NE(CParticleGround::Get(), nullptr);
    const dxut::BmpImage empty = Frame(1.0f);
    EXPECT_EQ(0x0000FFu, Centre(empty)) << "nothing plays yet";

    CParticleGround::Play("editor_preview", CParticleGround::kOnce);
    const dxut::BmpImage red = Frame(1.2f);
    EXPECT_GT(Centre(red) >> 16, 200u) << std::hex << Centre(red);
    EXPECT_LT(Centre(red) & 0xFF, 60u) << std::hex << Centre(red);

    // The editor's colour page makes the layer's colour key green.
    CPEMainDlg dlg;
    // The dialog works on the same system that draws, so no copying back is needed between the
    // edit and the next burst.
    ASSERT_TRUE(dlg.Create(&m_system));
    ParticleDesc& layer = m_system.GetEffects().back().particles[0];
    dlg.Tree().SelectItem(dlg.FindItem(&layer.color));
    ASSERT_EQ(&dlg.ColorPage(), dlg.Host().GetPage());
    CPEModifierRGBCtrl& strip = dlg.ColorPage().Rgb();
    // The only key sits at time 0, at the left end of the strip, so a press at x 4 picks key 0.
    strip.OnMouseMove({4, 10}, 0);
    strip.OnLButtonDown({4, 10});
    strip.OnLButtonUp({4, 10});
    ASSERT_EQ(0, strip.GetSelected());
    strip.SetSelectedColor(dialogs::Rgb(0, 255, 0));
    EXPECT_EQ(255, layer.color.rgb.m_keys[0].green);
    EXPECT_EQ(0, layer.color.rgb.m_keys[0].red);

    // The red spark has died; the next burst is green.
    CParticleGround::Play("editor_preview", CParticleGround::kOnce);
    // The first burst came at 1.2 and its particles live 0.5 seconds, so they are gone by 1.7.
    // Only the new burst can colour the frame drawn at 2.1.
    const dxut::BmpImage green = Frame(2.0f);
    EXPECT_GT((Centre(green) >> 8) & 0xFF, 200u) << std::hex << Centre(green);
    EXPECT_LT(Centre(green) >> 16, 60u) << std::hex << Centre(green);
}
