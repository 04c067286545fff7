// The ambient groups drawn on the real graphics API (Xvfb) with the
// generated gull mesh: every awake member of a mesh entry is drawn in the
// entry's queued draws, a gull's wings follow its wing phase, and the
// picture is read back after presenting.
#include "Dx9ApiFixture.h"
#include "GroupFixture.h"

#include "ambient/CGR_Gull.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/dx9/CAPID3Ddx9c.h"
#include "platform/window/Dxut.h"
#include "view/RenderListDraw.h"
#include "world/RenderList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class MemberDrawCounter : public CAPID3Ddx9c {
public:
    using CAPID3Ddx9c::CAPID3Ddx9c;
    void DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                              uint32_t startIndex, uint32_t primitiveCount) override
    {
        ++nDraws;
        CAPID3Ddx9c::DrawIndexedPrimitive(type, baseVertex, minIndex, numVertices, startIndex, primitiveCount);
    }
    uint32_t nDraws = 0;
};

// Looks along -z at the origin: screen x is world x / 0.8, screen y world y / 0.8.
class FrontCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return 1; }
    RenderList* GetRenderList() override { return &list; }
    float3 GetEyePosition() const override { return {0.0f, 0.0f, 10.0f}; }
    static float4x4 ViewProjection()
    {
        float4x4 m;
        m.m[0][0] = 1.25f;
        m.m[1][1] = 1.25f;
        m.m[2][2] = -1.0f / 20.0f;
        m.m[3][2] = 0.5f;
        m.m[3][3] = 1.0f;
        return m;
    }
    RenderList list;
};

class GroupDrawGlTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        os::Random::Seed(5);
        CurrentFrame().Unbind();
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
        const float4x4 viewProj = FrontCamera::ViewProjection();
        m_pApi->GetSharedEffect()->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
    }
    void TearDown() override
    {
        if (CGR_GeneralManager* pManager = CGR_GeneralManager::Find())
            pManager->Release();
        PhysicsAPI::DestroyInstance();
        ClearSceneObjectRegistry();
        CurrentFrame().Unbind();
        Dx9ApiFixture::TearDown();
    }
    std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings) override
    {
        auto pApi = std::make_unique<MemberDrawCounter>(pSettings);
        m_pCounter = pApi.get();
        return pApi;
    }
    // Gulls at the origin facing the camera's way, wings at the phase.
    CGR_AbstractGeneral::Group& Gulls(int nCount)
    {
        CGR_GeneralManager::SpawnGroup({}, nCount, 0.0f, 0.0f, {}, "GULLS", "G", "gull.vq");
        CGR_AbstractGeneral::Group& group = *CGR_GeneralManager::Instance().FindGroup("G");
        for (CGR_Ancestor* pMember : group.members)
            pMember->m_mxDraw = float4x3::Identity();
        return group;
    }
    dxut::BmpImage DrawFrame()
    {
        FrontCamera camera;
        CGR_GeneralManager::Instance().AddToRenderCycle(camera, 1, 0);
        m_pCounter->nDraws = 0;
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
    // Lit pixels above and below a band around the middle row.
    static std::pair<int, int> LitAboveAndBelow(const dxut::BmpImage& image)
    {
        int nAbove = 0, nBelow = 0;
        const int nBand = image.height / 10;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; x += 2) {
                if (image.PixelRgb(x, y) == 0u)
                    continue;
                if (y < image.height / 2 - nBand)
                    ++nAbove;
                else if (y > image.height / 2 + nBand)
                    ++nBelow;
            }
        return {nAbove, nBelow};
    }

    MemberDrawCounter* m_pCounter = nullptr;
};

TEST_F(GroupDrawGlTest, GullsAreDrawnWithTheirWingsWhereTheWingPhasePutsThem)
{
    CGR_AbstractGeneral::Group& group = Gulls(1);
    CGR_Gull& gull = dynamic_cast<CGR_Gull&>(*group.members[0]);
    // Phase 0: wings raised; half way: lowered.
    gull.Animate(1, 0.0f);
    const auto [nUpAbove, nUpBelow] = LitAboveAndBelow(DrawFrame());
    EXPECT_EQ(m_pCounter->nDraws, 3u);
    gull.Animate(1, 0.5f);
    const auto [nDownAbove, nDownBelow] = LitAboveAndBelow(DrawFrame());
    EXPECT_GT(nUpAbove, 0);
    EXPECT_GT(nDownBelow, 0);
    EXPECT_GT(nUpAbove, nUpBelow);
    EXPECT_GT(nDownBelow, nDownAbove);
}

TEST_F(GroupDrawGlTest, EveryAwakeMemberOfAnEntryIsDrawnAndSleepersAreNot)
{
    CGR_AbstractGeneral::Group& group = Gulls(4);
    DrawFrame();
    EXPECT_EQ(m_pCounter->nDraws, 3u * 4u);
    group.members[1]->m_bAsleep = true;
    group.members[2]->m_bAsleep = true;
    DrawFrame();
    EXPECT_EQ(m_pCounter->nDraws, 3u * 2u);
}

} // namespace
