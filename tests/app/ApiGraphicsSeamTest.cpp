// The client's graphics seam over the real graphics API: the frame values
// reach the shared effect, and the back buffer is bound again for the GUI.
#include "ApiDeviceFixture.h"
#include "ClientTestSeams.h"

#include "app/ApiGraphicsSeam.h"
#include "config/FrameValues.h"
#include "platform/gpu/Formats.h"
#include "render/API3DEffect.h"

#include <gtest/gtest.h>

namespace {

using apitest::ApiDeviceFixture;
using ApiGraphicsSeamTest = ApiDeviceFixture;

// Reads up to four floats, the size of the buffer, and returns the first. The others go to pRest,
// which needs room for count - 1 values: with a count of 3, x is returned and y and z land in
// pRest[0] and pRest[1]. The buffer starts at -1, so a failed read does not pass for a zero.
float SharedValue(API3DEffect& effect, const char* pszName, uint32_t count = 1, float* pRest = nullptr) {
    float values[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    EXPECT_TRUE(effect.GetFloats(effect.GetParameterByName(pszName, API3DHANDLE::None()), values, count)) << pszName;
    for (uint32_t i = 1; i < count && pRest; ++i)
        pRest[i - 1] = values[i];
    return values[0];
}

TEST_F(ApiGraphicsSeamTest, TheClientsFramesPutTheirValuesIntoTheSharedEffect) {
    clienttest::RecordingSeams seams;
    ApiGraphicsSeam graphics(*m_pApi, "");
    ClientSeams::SetGraphics(&graphics);
    clienttest::FakeTime time;
    // The clock moves on as it is read, which gives the real step above zero that is checked
    // below.
    time.m_fPerRead = 0.25;
    {
        // The client lives in an inner block so that it is gone before the seam is taken away and
        // graphics, a local, is destroyed.
        CGameClient client(clienttest::TestParams());
        client.SetTimeSource(&time);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(client.Frame());
        const FrameValues& v = CurrentFrame();
        ASSERT_NE(v.pRoot, nullptr) << "the menu mission's root is bound";
        const RefPtr<API3DEffect> pShared = m_pApi->GetSharedEffect();
        ASSERT_TRUE(pShared);
        // Set before the roots advance their clocks in the frame.
        const float fTime = SharedValue(*pShared, "fTime");
        EXPECT_GT(fTime, 0.0f);
        EXPECT_LE(fTime, v.fGameTime);
        EXPECT_EQ(SharedValue(*pShared, "fSysTime"), v.fRealTime);
        EXPECT_EQ(SharedValue(*pShared, "fSysTimeDiff"), v.fRealStep);
        EXPECT_GT(v.fRealStep, 0.0f);
        float yz[2] = {};
        EXPECT_EQ(SharedValue(*pShared, "vcPivot", 3, yz), v.vcOrigin.x);
        EXPECT_EQ(yz[0], v.vcOrigin.y);
        EXPECT_EQ(yz[1], v.vcOrigin.z);
    }
    ClientSeams::SetGraphics(nullptr);
}

TEST_F(ApiGraphicsSeamTest, RestoringTheTargetsBindsTheBackBufferAgain) {
    ApiGraphicsSeam graphics(*m_pApi, "");
    graphics.BeginFrame();
    const RefPtr<API3DBaseTexture> pBackBuffer = m_pApi->m_CurrentTargets.GetTarget(0);
    ASSERT_TRUE(pBackBuffer);
    TextureLoadParams params;
    params.Width = 16, params.Height = 16, params.MipLevels = 1;
    params.Format = int32_t(gpu::FMT_A8R8G8B8);
    params.Usage = TextureLoadParams::USAGE_RENDERTARGET;
    params.AccessClass = 0x52200000; // default pool
    RefPtr<API3DBaseTexture> pTarget;
    m_pApi->CreateTextureDesc(pTarget, params);
    ASSERT_TRUE(pTarget);
    const RenderTargetSet other(pTarget, false, 0);
    m_pApi->SetRenderTarget(other, false);
    // Without this check a target that was never switched would let the restore below pass for
    // nothing.
    ASSERT_EQ(m_pApi->m_CurrentTargets.GetTarget(0), pTarget);
    for (const bool bCopy : {false, true}) {
        graphics.RestoreDefaultTargets(bCopy);
        EXPECT_EQ(m_pApi->m_CurrentTargets.GetTarget(0), pBackBuffer) << bCopy;
        // Binds the other target again, so that the second round also starts away from the back
        // buffer and has something to restore.
        m_pApi->SetRenderTarget(other, false);
    }
}

} // namespace
