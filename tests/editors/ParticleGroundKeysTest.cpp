// The particle ground under the input manager fed with synthetic SDL events
// (Xvfb): holding left Ctrl places it in front of the camera at its distance.
#include "editors/CParticleGround.h"

#include "world/CRootObject.h"

#include "config/Forum.h"
#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "config/InputSystem.h"

#include "platform/input/InputClock.h"
#include "platform/window/Dxut.h"

#include "SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Feeds key events through the SDL queue into the input system and checks where the particle
// ground ends up. Time comes from a counter that the test moves on, so no real clock takes part.
// Frame carries each event along the whole path: input system, then forum, then the ground's own
// update, which reads the camera bound in CurrentFrame.
uint32_t g_groundKeysTicks = 0;
uint32_t GroundKeysTicks() { return g_groundKeysTicks; }

class GroundKeysCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    float3 GetEyePosition() const override { return eye; }
    float3 GetLookVector() const override { return {0.0f, 0.0f, 1.0f}; }
    float3 eye{1.0f, 2.0f, 3.0f};
};

class ParticleGroundKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dxut::Init({"-windowed"})) << dxut::LastError();
        ASSERT_TRUE(dxut::CreateWindow("Korvane")) << dxut::LastError();
        // Installed before the input system is built, so that system never sees the real clock.
        dinput::SetTickSource(&GroundKeysTicks);
        g_groundKeysTicks = 1000;
        m_input = std::make_unique<InputSystem>();
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(dxut::GetHWND());
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        // The focus event is queued and used up by a first Frame, so the window counts as focused
        // before a key arrives. No ground exists yet, so that frame runs only the input part.
        SDL_PushEvent(&e);
        Frame();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = true;
        CurrentFrame().vcOrigin = float3{};
        CurrentFrame().fGameTime = 1.0f;
        m_pRoot = new CRootObject();
        CurrentFrame().pRoot = m_pRoot;
        CurrentFrame().pCamera = &m_camera;
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion ends SetUp early, and then there is no root to
        // release.
        if (m_pRoot)
            m_pRoot->Release();
        CurrentFrame().Unbind();
        CurrentFrame().bInLogic = false;
        m_input.reset();
        m_forum.Clear();
        dinput::SetTickSource(nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        dxut::Reset();
    }
    // One input frame, then the ground's update.
    void Frame()
    {
        // Each frame lasts 20 ms, so the first one passes 1.02 seconds to the forum. Input goes
        // first and the ground last, which lets a key pushed before the call count within it.
        g_groundKeysTicks += 20;
        m_input->Update();
        m_forum.Update(float(g_groundKeysTicks) / 1000.0f);
        if (CParticleGround* pGround = CParticleGround::Get())
            pGround->Update(float4x3::Identity());
    }
    float3 Place() const { return CParticleGround::Get()->GetLocalMatrix().Translation(); }

    Forum m_forum;
    std::unique_ptr<InputSystem> m_input;
    GroundKeysCamera m_camera;
    CRootObject* m_pRoot = nullptr;
};

TEST_F(ParticleGroundKeysTest, HoldingLeftControlPlacesTheGroundInFrontOfTheCamera)
{
    CParticleGround::Toggle({});
    Frame();
    EXPECT_EQ(float3{}, Place()) << "without the key it stays";
    testsupport::PushKeyEvent(SDL_SCANCODE_LCTRL, true);
    Frame();
    EXPECT_EQ((float3{1.0f, 2.0f, 13.0f}), Place()) << "the camera's eye plus its view at distance 10";
    // No new key event is sent: the ground has to take the new eye from the held key alone, 0 + 10
    // along z.
    m_camera.eye = {5.0f, 0.0f, 0.0f};
    Frame();
    EXPECT_EQ((float3{5.0f, 0.0f, 10.0f}), Place()) << "it follows while held";
    testsupport::PushKeyEvent(SDL_SCANCODE_LCTRL, false);
    Frame();
    // Moved only after a frame has taken in the release. Were the key still held, the ground would
    // jump to (0, 0, 10).
    m_camera.eye = {0.0f, 0.0f, 0.0f};
    Frame();
    EXPECT_EQ((float3{5.0f, 0.0f, 10.0f}), Place()) << "released, it stays";
}

} // namespace
