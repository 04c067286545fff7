// A rope drawn by a main camera on the real graphics API (Xvfb): its tube
// lands along the rope in the flag material with the tricolour texture.
#include "springs/CPhysRope.h"

#include "Dx9ApiFixture.h"

#include "config/FrameValues.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/gpu/Formats.h"
#include "render/API3DTexture.h"
#include "render/CAPID3D.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CCamera.h"
#include "view/CCameraDynamicObject.h"
#include "view/TargetParams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kSide = 64;
constexpr uint32_t kReadOnly = 0x10000000;

class PhysRopeDrawGlTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        // If the base fixture fails, this returns at once instead of going on without a working
        // graphics API. The macro is needed because a fatal failure inside a called function does
        // not stop its caller.
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        m_saved = CurrentFrame();
        CurrentFrame().vcOrigin = float3{};
        // The physics instance is shared by the whole program, so one left by an earlier test is
        // dropped before a new one is set up.
        PhysicsAPI::DestroyInstance();
        PhysicsAPI::Instance().Init();
    }
    void TearDown() override
    {
        // The order matters: the rope is tied to the bodies and goes first, then the bodies, then
        // the physics they were made under. The graphics API goes last, since the rope holds a
        // material and a texture.
        m_pRope.reset();
        m_bodies.clear();
        PhysicsAPI::DestroyInstance();
        CurrentFrame() = m_saved;
        ClearSceneObjectRegistry();
        Dx9ApiFixture::TearDown();
    }

    // A camera at (0, 0, 10) looking at the origin into a 64 x 64 target.
    std::unique_ptr<CCamera> Camera(uint32_t dwId, uint32_t nVertexBytes)
    {
        auto pCamera = std::make_unique<CCamera>(dwId);
        // The second number is the room for vertices in bytes. The tests vary it to see what a
        // rope does when its tube does not fit.
        pCamera->SetDynamicCapacity(20000, nVertexBytes);
        RefPtr<API3DBaseTexture> target;
        m_pApi->CreateTextureDesc(target, MakeTargetParams(kSide, kSide, gpu::FMT_A8R8G8B8));
        EXPECT_TRUE(target);
        pCamera->SetRenderTargets(RenderTargetSet(target, true, -1));
        pCamera->SetLookAt({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        pCamera->SetOrigin({0.0f, 0.0f, 0.0f});
        return pCamera;
    }
    // A thick rope from (-3, 0, 0) to (3, 0, 0) between two fixed bodies.
    CPhysRope& HangRope()
    {
        m_pRope = std::make_unique<CPhysRope>();
        m_pRope->Setup(0.2f, float2{-20.0f, 20.0f}, 6.0f, 0.4f, 6.0f);
        // The ends at -3 and 3 are held by bodies the fixture owns, because Connect is given plain
        // pointers and the rope is used after this function returns. The returned reference is
        // good until the next HangRope or TearDown.
        for (float x : {-3.0f, 3.0f}) {
            m_bodies.push_back(std::make_unique<CPhysActor>(3, false, false));
            m_bodies.back()->SetGlobalPosition({x, 0.0f, 0.0f});
        }
        EXPECT_TRUE(m_pRope->Connect(m_bodies[0].get(), float3{}, m_bodies[1].get(), float3{}, 100.0f));
        m_pRope->Update(float4x3::Identity());
        return *m_pRope;
    }
    std::vector<uint32_t> Draw(CCamera& camera)
    {
        camera.Render();
        if (camera.WantsLateCollect())
            camera.CollectRenderList();
        camera.ResetRenderList();
        API3DTexture* p = camera.GetTargets().GetTarget(0)->AsTexture();
        API3DLockedRect locked;
        // Failure gives an empty vector, so a caller has to check the size before passing the
        // pixels to At.
        if (!p || !p->LockRect(0, locked, nullptr, kReadOnly))
            return {};
        // Rows are copied one by one because the texture's pitch may be larger than the 64 * 4 =
        // 256 bytes of a row.
        std::vector<uint32_t> words(size_t(kSide) * kSide);
        for (uint32_t y = 0; y < kSide; ++y)
            std::memcpy(&words[size_t(y) * kSide], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kSide * 4);
        p->UnlockRect(0);
        return words;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, const CCamera& camera, const float3& p)
    {
        // Dividing by w gives -1 to 1 across the view, which is mapped to 0 to 64, with y turned
        // over because row 0 is at the top. A point in the middle of the view lands on pixel (32,
        // 32). The point must project inside the target, as the index is not clamped. The mask
        // drops alpha, so black compares as 0.
        const float4 q = Transform(float4(p.x, p.y, p.z, 1.0f), camera.m_mxRelViewProj);
        const int x = int((q.x / q.w * 0.5f + 0.5f) * kSide), y = int((0.5f - q.y / q.w * 0.5f) * kSide);
        return pixels[size_t(y) * kSide + size_t(x)] & 0xFFFFFF;
    }

    FrameValues m_saved;
    std::vector<std::unique_ptr<CPhysActor>> m_bodies;
    std::unique_ptr<CPhysRope> m_pRope;
};

TEST_F(PhysRopeDrawGlTest, TheTubesPixelsLieAlongTheRope)
{
    CPhysRope& rope = HangRope();
    ASSERT_TRUE(rope.m_pMaterial) << "the flag material";
    ASSERT_TRUE(rope.m_pTexture) << "the tricolour";
    auto pCamera = Camera(1, 200000);
    rope.AddToRenderCycle(*pCamera, 0, 0);
    EXPECT_EQ(pCamera->GetDynamicObject()->GetChunkCount(), 1u);
    const std::vector<uint32_t> pixels = Draw(*pCamera);
    ASSERT_EQ(pixels.size(), size_t(kSide) * kSide);
    // The samples stop at 2.5, short of the pinned ends at 3.
    for (float x : {-2.5f, -1.0f, 0.0f, 1.0f, 2.5f})
        EXPECT_NE(At(pixels, *pCamera, {x, 0.0f, 0.0f}), 0u) << x;
    for (float y : {-1.5f, 1.5f})
        EXPECT_EQ(At(pixels, *pCamera, {0.0f, y, 0.0f}), 0u) << "nothing beside the rope";
    // The texture runs along the rope: white at A's end, red at B's.
    const uint32_t nearA = At(pixels, *pCamera, {-2.5f, 0.0f, 0.0f});
    const uint32_t nearB = At(pixels, *pCamera, {2.5f, 0.0f, 0.0f});
    // Red is in bits 16 to 23 and blue in the lowest 8. White has the two nearly equal and red
    // does not, so shading that dims all channels alike does not upset the comparison.
    EXPECT_GT((nearB >> 16) & 0xFF, (nearB & 0xFF) + 8) << "red over blue";
    EXPECT_NEAR(double((nearA >> 16) & 0xFF), double(nearA & 0xFF), 8.0) << "white";

    // Another material takes effect at the next build, with the tube as it was.
    const RefPtr<API3DMaterial> pFlag = rope.m_pMaterial;
    rope.m_sMaterial = "lit";
    rope.Rebuild();
    EXPECT_NE(rope.m_pMaterial, pFlag);
    EXPECT_EQ(rope.m_Subset.m_pMaterial, rope.m_pMaterial);
}

TEST_F(PhysRopeDrawGlTest, CamerasWithoutRoomOrOfOtherPassesGetNothing)
{
    CPhysRope& rope = HangRope();
    // Each case spoils one thing: no vertex room, too little of it, a camera id of another pass,
    // and -1 as the last argument. The first test draws with id 1, 200000 bytes and 0, so the
    // refusal comes from the value that differs.
    const struct {
        uint32_t id;
        uint32_t vertexBytes;
        int32_t lod;
    } cases[] = {{1, 0, 0}, {1, 1000, 0}, {0x10, 200000, 0}, {1, 200000, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vertexBytes);
        auto pCamera = Camera(c.id, c.vertexBytes);
        rope.AddToRenderCycle(*pCamera, 0, c.lod);
        EXPECT_EQ(pCamera->GetDynamicObject()->GetChunkCount(), 0u);
    }
}

} // namespace
