// A camera's frame on the real graphics API (Xvfb): its targets, their
// clearing and copies, its shader constants, and the immediate geometry it
// draws, read back in pixels.
#include "AllocationCounter.h"
#include "Dx9ApiFixture.h"
#include "../core/LogCapture.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "platform/gpu/Formats.h"
#include "render/API3DEffect.h"
#include "render/API3DFont.h"
#include "render/API3DTexture.h"
#include "render/CAPID3D.h"
#include "scene/SceneObjectRegistry.h"
#include "view/CCamera.h"
#include "view/CCameraDynamicObject.h"
#include "view/TargetParams.h"
#include "world/CAbstract3DObject.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws frames through the graphics API and checks them by reading pixels of the render target, or
// by asking the shared effect for the constants it was given. Frame aims a camera at the origin
// into a 64 x 64 target, Draw takes it through render, collect and reset, and Read, Project and
// NearColour then compare a world point's pixel with a colour. The geometry tests add a camera
// with room for immediate lines and text. Geometry has to be queued before Draw, whose reset
// empties the list. Frame values and the scene registry are shared by the process, so the
// tear-downs clear them.
constexpr uint32_t kReadOnly = 0x10000000;
constexpr uint32_t kSide = 64;
constexpr uint32_t kClearBlack = 0x00000000;

// Fog records by medium, for the constants.
class FogEnvironment : public IEnvironment {
public:
    // Word 0 is 0 above water and 100 below, so that one word tells which record reached the
    // shader. Words 3 to 5 are the same in both media and reach outside 0..1, which shows whether
    // a reader clamps them.
    bool GetFog(bool bUnderWater, float (&afFog)[9]) const override
    {
        for (int i = 0; i < 9; ++i)
            afFog[i] = bUnderWater ? 100.0f + float(i) : float(i) * 0.1f;
        afFog[3] = 1.2f, afFog[4] = 0.5f, afFog[5] = -0.1f;
        return true;
    }
};

// A camera whose under-water flag the test sets.
class WetCamera : public CCamera {
public:
    explicit WetCamera(uint32_t dwId) : CCamera(dwId) {}
    void SetUnderWater(bool b) { m_bUnderWater = b; }
    float TargetWidth() const { return GetTargetWidth(); }
};

// Records what the camera's list sweep hands back.
class OrderProbe : public CAbstract3DObject {
public:
    // Called when a queued item is drawn, not when it is submitted, so the recorded names give the
    // drawing order. Copying into a std::string keeps a name readable whatever becomes of the
    // effect.
    void DrawQueuedItem(ICamera&, API3DEffect* pEffect, uint32_t, uint32_t) override
    {
        drawn.push_back(pEffect->m_sName.c_str());
    }
    std::vector<std::string> drawn;
};

class CameraFrameTest : public testsupport::Dx9ApiFixture {
protected:
    void TearDown() override
    {
        // Tests store pointers to their own local cameras and environments in the process-wide
        // frame values. Unbinding here keeps the next test from following a pointer to a dead
        // object.
        CurrentFrame().Unbind();
        Dx9ApiFixture::TearDown();
    }

    RefPtr<API3DBaseTexture> Target(uint32_t w, uint32_t h, uint32_t format = gpu::FMT_A8R8G8B8)
    {
        RefPtr<API3DBaseTexture> out;
        m_pApi->CreateTextureDesc(out, MakeTargetParams(w, h, format));
        EXPECT_TRUE(out);
        return out;
    }
    RefPtr<API3DSurface> Depth(uint32_t format)
    {
        RefPtr<API3DSurface> out;
        m_pApi->CreateDepthStencilSurface(out, kSide, kSide, format, 0, 0, true);
        EXPECT_TRUE(out);
        return out;
    }
    // A camera at (0, 0, 10) looking at the origin into a 64 x 64 target.
    void Frame(CCamera& camera)
    {
        camera.SetRenderTargets(RenderTargetSet(Target(kSide, kSide), true, -1));
        camera.SetLookAt({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        camera.SetOrigin({0.0f, 0.0f, 0.0f});
    }
    // The client's turn of one camera.
    static void Draw(CCamera& camera)
    {
        // Render has to come first, since collecting draws into the frame it opened. The reset
        // runs even when nothing was collected, so that queued items and chunks do not leak into
        // the next turn.
        camera.Render();
        if (camera.WantsLateCollect())
            camera.CollectRenderList();
        camera.ResetRenderList();
    }
    // Level 0 as 32-bit words (B, G, R, A bytes), top row first.
    static std::vector<uint32_t> Read(API3DBaseTexture& texture)
    {
        API3DTexture* p = texture.AsTexture();
        API3DLevelDesc desc;
        API3DLockedRect locked;
        if (!p || !p->GetLevelDesc(0, desc) || !p->LockRect(0, locked, nullptr, kReadOnly))
            return {};
        std::vector<uint32_t> words(size_t(desc.Width) * desc.Height);
        // Rows are copied one at a time because Pitch, the distance between rows in bytes, may
        // exceed Width * 4, and one large copy would then shear the picture. The 4 fits the
        // A8R8G8B8 and R32F targets read here.
        for (uint32_t y = 0; y < desc.Height; ++y)
            std::memcpy(&words[size_t(y) * desc.Width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 4);
        p->UnlockRect(0);
        return words;
    }
    static float AsFloat(uint32_t w)
    {
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    // The pixel a world point lands on.
    static std::pair<int, int> Project(const CCamera& camera, const float3& p)
    {
        // Dividing by w gives -1..1 across the target; y is turned over because row 0 is the top.
        // A point at (0, 0) after the divide lands on pixel (32, 32). The matrix expects positions
        // relative to the camera's origin, and Frame puts that at zero, so world points go in
        // unchanged.
        const float4 q = Transform(float4(p.x, p.y, p.z, 1.0f), camera.m_mxRelViewProj);
        return {int((q.x / q.w * 0.5f + 0.5f) * kSide), int((0.5f - q.y / q.w * 0.5f) * kSide)};
    }
    // Whether a pixel within one of (x, y) has the colour (RGB only).
    static bool NearColour(const std::vector<uint32_t>& pixels, std::pair<int, int> at, uint32_t rgb)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = at.first + dx, y = at.second + dy;
                if (x >= 0 && y >= 0 && x < int(kSide) && y < int(kSide) &&
                    (pixels[size_t(y) * kSide + x] & 0xFFFFFF) == rgb)
                    return true;
            }
        return false;
    }
    float SharedFloat(const char* pszName, uint32_t n, float* pOut)
    {
        const RefPtr<API3DEffect> pShared = m_pApi->GetSharedEffect();
        EXPECT_TRUE(pShared->GetFloats(pShared->GetParameterByName(pszName, API3DHANDLE::None()), pOut, n))
            << pszName;
        return pOut[0];
    }
    int32_t SharedInt(const char* pszName)
    {
        const RefPtr<API3DEffect> pShared = m_pApi->GetSharedEffect();
        int32_t n = -1;
        pShared->GetInt(pShared->GetParameterByName(pszName, API3DHANDLE::None()), n);
        return n;
    }

    testsupport::LogCapture m_log;
};

TEST_F(CameraFrameTest, ClearFlagsFollowTheDepthSurfaceAndTheDepthTargetHoldsMinusFar)
{
    // The flags are a sum: 1 for colour, 2 for depth, 4 for stencil. D16 has no stencil bits and
    // gives 1 + 2 = 3, D24S8 gives 1 + 2 + 4 = 7. Direct3D 9 fails a clear that names a buffer
    // which is not there, so the format has to decide.
    const struct {
        bool bDepth;
        uint32_t format;
        uint32_t flags;
    } cases[] = {{false, 0, 1}, {true, gpu::FMT_D16, 3}, {true, gpu::FMT_D24S8, 7}};
    for (const auto& c : cases) {
        RenderTargetSet set(Target(kSide, kSide), c.bDepth ? Depth(c.format) : RefPtr<API3DSurface>(), -1);
        EXPECT_EQ(CCamera::ClearFlagsFor(set), c.flags) << c.format;
    }
    CCamera camera(1);
    RenderTargetSet targets(Target(kSide, kSide), true, -1);
    const RefPtr<API3DBaseTexture> pDepth = Target(kSide, kSide, gpu::FMT_R32F);
    targets.AddTarget(pDepth, -1);
    camera.SetRenderTargets(targets);
    // A far plane of 16384 is stored as -16384, but 100000 stops at -65504, the lowest finite
    // 16-bit float, even though this target is R32F. Reading both the first and the last texel
    // catches a clear that covers only part of the target.
    for (const auto& [fFar, fExpected] : {std::pair{16384.0f, -16384.0f}, std::pair{100000.0f, -65504.0f}}) {
        camera.SetProjection(camera.m_fFov, camera.m_fAspect, camera.m_fNear, fFar);
        Draw(camera);
        const std::vector<uint32_t> depth = Read(*pDepth);
        ASSERT_FALSE(depth.empty());
        EXPECT_EQ(AsFloat(depth[0]), fExpected) << fFar;
        EXPECT_EQ(AsFloat(depth[kSide * kSide - 1]), fExpected) << fFar;
        EXPECT_EQ(Read(*camera.GetTargets().GetTarget(0))[100], kClearBlack);
    }
}

TEST_F(CameraFrameTest, TargetsChangeOnlyForAnotherSetAndResizeRebuildsEveryTarget)
{
    CCamera camera(1);
    int nSignals = 0;
    camera.m_sigTargetsChanged.connect([&](CCamera*, const RenderTargetSet&, const RenderTargetSet&) { ++nSignals; });
    RenderTargetSet set(Target(1024, 768), true, -1);
    set.AddTarget(Target(1024, 768, gpu::FMT_R32F), -1);
    camera.SetRenderTargets(set);
    EXPECT_EQ(nSignals, 1);
    EXPECT_FLOAT_EQ(camera.m_fAspect, 1024.0f / 768.0f) << "not the integer quotient 1";
    camera.SetRenderTargets(camera.GetTargets());
    EXPECT_EQ(nSignals, 1) << "the camera's own set emits nothing";

    const RefPtr<API3DBaseTexture> pFirst = camera.GetTargets().GetTarget(0);
    // The pointer is compared, not the size, because a target rebuilt at 1024 x 768 would have the
    // same dimensions as the old one. A size of 0 x 0 must leave the camera with its working
    // targets.
    for (const auto& [w, h] : {std::pair{1024u, 768u}, std::pair{0u, 0u}}) {
        camera.Resize(w, h);
        EXPECT_EQ(camera.GetTargets().GetTarget(0), pFirst) << w << " x " << h << " keeps the targets";
    }
    EXPECT_EQ(nSignals, 1);
    camera.Resize(320, 200);
    EXPECT_EQ(nSignals, 2);
    ASSERT_EQ(camera.GetTargets().GetTargetCount(), 2u);
    // The slots differ in format, so a rebuild that used one format for both would fail here. The
    // single extra signal covers the whole set, and the aspect follows as 320 / 200 = 1.6.
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(camera.GetTargets().GetTargetDesc(i).Width, 320u);
        EXPECT_EQ(camera.GetTargets().GetTargetDesc(i).Height, 200u);
    }
    EXPECT_EQ(camera.GetTargets().GetTargetDesc(0).Format, uint32_t(gpu::FMT_A8R8G8B8));
    EXPECT_EQ(camera.GetTargets().GetTargetDesc(1).Format, uint32_t(gpu::FMT_R32F));
    EXPECT_TRUE(camera.GetTargets().GetDepthStencil());
    EXPECT_FLOAT_EQ(camera.m_fAspect, 1.6f);
}

TEST_F(CameraFrameTest, BackBufferCopiesHoldThePictureAsDrawnWhenAsked)
{
    CCamera camera(1);
    Frame(camera);
    {
        // A camera without targets of its own drew into the back buffer.
        const float4 blue(0.0f, 0.0f, 1.0f, 1.0f);
        // Puts the back buffer in place before the clear; otherwise the blue could land in a
        // target bound earlier. The second camera never receives targets, so its copy must come
        // from here.
        m_pApi->RestoreDefaultTargets(false, RefPtr<API3DBaseTexture>());
        m_pApi->Clear(CAPID3D::CLEAR_TARGET, &blue, 1.0f, 0, 0, nullptr);
        CCamera drawsIntoBackBuffer(2);
        const RefPtr<API3DBaseTexture> pCopy = drawsIntoBackBuffer.GetBackBufferCopy();
        ASSERT_TRUE(pCopy);
        API3DLevelDesc desc;
        pCopy->GetDesc(desc);
        EXPECT_EQ(desc.Width, uint32_t(m_pApi->m_nBackBufferWidth));
        EXPECT_EQ(Read(*pCopy)[0] & 0xFFFFFF, 0x0000FFu);
    }
    // Leaves the camera's own target bound, so the clears below paint into it in place of real
    // drawing. Draw would not do, because the copies are taken while the frame is still open.
    camera.Render();
    const float4 red(1.0f, 0.0f, 0.0f, 1.0f), green(0.0f, 1.0f, 0.0f, 1.0f);
    m_pApi->Clear(CAPID3D::CLEAR_TARGET, &red, 1.0f, 0, 0, nullptr);
    const RefPtr<API3DBaseTexture> pFirst = camera.GetBackBufferCopy();
    ASSERT_TRUE(pFirst);
    EXPECT_EQ(Read(*pFirst)[0] & 0xFFFFFF, 0xFF0000u);
    m_pApi->Clear(CAPID3D::CLEAR_TARGET, &green, 1.0f, 0, 0, nullptr);
    // The texture is reused but its contents are copied anew, so whoever still holds pFirst now
    // sees green instead of red. A caller that needs the earlier picture cannot rely on that
    // pointer.
    const RefPtr<API3DBaseTexture> pSecond = camera.GetBackBufferCopy();
    EXPECT_EQ(pSecond, pFirst) << "one copy texture per target size";
    EXPECT_EQ(Read(*pSecond)[0] & 0xFFFFFF, 0x00FF00u);
    camera.EndFrame();
}

TEST_F(CameraFrameTest, ConstantsCarryTheViewTheFrameCamerasMediumAndTheOwnFog)
{
    // Channels are clamped to 0..1 and cut down to bytes: 1.2 gives 255 (FF), 0.5 gives 127.5 and
    // so 127 (7F), and -0.1 gives 0. The top byte stays 0.
    EXPECT_EQ(CCamera::PackFogColour(1.2f, 0.5f, -0.1f), 0x00FF7F00u);
    FogEnvironment environment;
    WetCamera main(1), reflection(0x10);
    main.SetUnderWater(true);
    // The frame's camera is wet and the drawn one dry, which separates two sources: isUnderWater
    // follows the frame's camera, while the fog record is chosen by the medium of the camera whose
    // constants are set.
    CurrentFrame().pCamera = &main;
    CurrentFrame().pEnvironment = &environment;
    Frame(reflection);
    reflection.SetShaderConstants();
    float values[16] = {};
    EXPECT_EQ(SharedInt("isUnderWater"), 1) << "the frame's camera is under water";
    SharedFloat("UnifiedFog", 9, values);
    // The shader's order differs from the record's: words 0 and 1 stay, words 3 to 8 move down by
    // one, and word 2 goes last. So 1.2 moves from word 3 to word 2, and 0.2 from word 2 to word
    // 8. Here 1.2 and -0.1 arrive unclamped, unlike in the packed colour.
    const float expected[9] = {0.0f, 0.1f, 1.2f, 0.5f, -0.1f, 0.6f, 0.7f, 0.8f, 0.2f};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(values[i], expected[i]) << "above-water fog, word " << i;
    SharedFloat("vcCamPos", 3, values);
    EXPECT_FLOAT_EQ(values[2], 10.0f);
    // Lines that keep a width on screen (tracers) need the target's pixels.
    EXPECT_GT(reflection.TargetWidth(), 0.0f);
    EXPECT_FLOAT_EQ(SharedFloat("fTargetWidth", 1, values), reflection.TargetWidth());
    SharedFloat("mxViewProj", 16, values);
    EXPECT_EQ(std::memcmp(values, &reflection.m_mxRelViewProj.m[0][0], sizeof(float) * 16), 0);
    // The inverse view takes the view's translation back to the eye.
    SharedFloat("mxInvView", 12, values);
    // The twelve floats are three rows of four with the translation in the last column, so element
    // 11 closes the third row and holds the eye's z.
    EXPECT_NEAR(values[11], 10.0f, 1e-4f);

    // With the media exchanged, both answers must change too; a value left over from the first
    // call, or taken from the wrong camera, would show.
    reflection.SetUnderWater(true);
    main.SetUnderWater(false);
    reflection.SetShaderConstants();
    EXPECT_EQ(SharedInt("isUnderWater"), 0);
    EXPECT_FLOAT_EQ(SharedFloat("UnifiedFog", 1, values), 100.0f) << "its own under-water fog";
}

TEST_F(CameraFrameTest, ListSortedByPriorityAndNotDrawnWhileTheFlagIsClear)
{
    CCamera camera(1);
    Frame(camera);
    OrderProbe probe;
    const StreamSlotArray streams;
    // Fullscreen is submitted first but must be drawn last, so a list drawn in submission order
    // fails. The expected order is lit, default, fullscreen.
    for (const char* pszMaterial : {"fullscreen", "lit", "default"})
        SubmitDraw(*camera.GetRenderList(), m_pApi->GetMaterial(pszMaterial, nullptr), 0, {}, streams, {}, &probe,
                   nullptr, 0, 0);
    Draw(camera);
    ASSERT_EQ(probe.drawn.size(), 3u);
    EXPECT_NE(probe.drawn[0].find("lit"), std::string::npos);
    EXPECT_NE(probe.drawn[2].find("fullscreen"), std::string::npos) << "the highest priority last";
    EXPECT_TRUE(camera.GetRenderList()->IsEmpty()) << "nothing of the list survives the frame";

    probe.drawn.clear();
    camera.m_bDrawList = false;
    SubmitDraw(*camera.GetRenderList(), m_pApi->GetMaterial("lit", nullptr), 0, {}, streams, {}, &probe, nullptr, 0,
               0);
    // The target is already black from the Draw above. Painting it red first makes a black pixel
    // afterwards proof that a camera which skips its list still clears.
    const float4 red(1.0f, 0.0f, 0.0f, 1.0f);
    m_pApi->SetRenderTarget(camera.GetTargets(), true);
    m_pApi->Clear(CAPID3D::CLEAR_TARGET, &red, 1.0f, 0, 0, nullptr);
    Draw(camera);
    EXPECT_TRUE(probe.drawn.empty());
    EXPECT_EQ(Read(*camera.GetTargets().GetTarget(0))[0] & 0xFFFFFF, 0u) << "still cleared";
    EXPECT_EQ(camera.m_vcPrevEye.z, 10.0f) << "the frame's view kept";
}

class CameraGeometryTest : public CameraFrameTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only leaves that function. The macro also stops
        // this one, so no camera is built on an API that failed to start.
        ASSERT_NO_FATAL_FAILURE(CameraFrameTest::SetUp());
        m_pCamera = std::make_unique<CCamera>(1);
        m_pCamera->SetDynamicCapacity(5000, 80000);
        Frame(*m_pCamera);
    }
    void TearDown() override
    {
        m_pCamera.reset();
        ClearSceneObjectRegistry();
        CameraFrameTest::TearDown();
    }
    std::vector<uint32_t> DrawFrame()
    {
        Draw(*m_pCamera);
        return Read(*m_pCamera->GetTargets().GetTarget(0));
    }
    static std::string Text(size_t n) { return std::string(n, 'W'); }

    std::unique_ptr<CCamera> m_pCamera;
};

TEST_F(CameraGeometryTest, CapacitiesRefuseWhatDoesNotFit)
{
    CCamera& camera = *m_pCamera;
    const float3 anchor(0.0f, 0.0f, 0.5f);
    // A character takes 6 indices and 160 vertex bytes, so 416 make 2496 and 66560. One more would
    // make 2502 and 66720, still under the 5000 and 80000 set in SetUp, so the limit for one text
    // is tighter than those totals. A text over it is dropped whole, not cut short.
    camera.DrawText3DDefault(anchor, Text(416).c_str());
    EXPECT_EQ(camera.GetIndicesUsed(), 2496u);
    EXPECT_EQ(camera.GetVertexBytesUsed(), 66560u);
    camera.ResetDynamicGeometry();
    camera.DrawText3DDefault(anchor, Text(417).c_str());
    EXPECT_EQ(camera.GetIndicesUsed(), 0u) << "417 characters never fit";

    // Over-reserving answers null and keeps the used count.
    ASSERT_NE(camera.ReserveDynamicVertices(100), nullptr);
    // With 100 bytes taken, 79901 more would make 80001, one byte over the capacity. The refusal
    // must not count the failed request, or later smaller ones would be refused too.
    EXPECT_EQ(camera.ReserveDynamicVertices(80000 - 99), nullptr);
    EXPECT_EQ(camera.GetVertexBytesUsed(), 100u);

    // A chunk whose vertices lie in reserved space is copied while the
    // staging grows under it.
    CCamera fresh(2);
    fresh.SetDynamicCapacity(5000, 80000);
    // A LineVertex is three floats and a colour, 16 bytes, so two fill 32. DrawLineList appends a
    // copy of them, which doubles the staging to 64 while its source lies inside it; storage
    // released before the copy would leave pReserved pointing at freed memory.
    auto* pReserved = reinterpret_cast<LineVertex*>(fresh.ReserveDynamicVertices(2 * sizeof(LineVertex)));
    ASSERT_NE(pReserved, nullptr);
    pReserved[0] = {{1.0f, 2.0f, 3.0f}, 0xFF123456u};
    pReserved[1] = {{4.0f, 5.0f, 6.0f}, 0xFF654321u};
    EXPECT_EQ(fresh.GetVertexStagingSize(), 32u) << "grown to exactly the size needed";
    fresh.DrawLineList(pReserved, nullptr, 2);
    EXPECT_EQ(fresh.GetVertexStagingSize(), 64u);
    EXPECT_EQ(fresh.GetVertexBytesUsed(), 64u) << "the chunk takes the capacity twice";
    EXPECT_EQ(fresh.GetDynamicObject()->GetChunkCount(), 1u);

    CCamera reflection(0x10);
    reflection.DrawText3DDefault(anchor, "a");
    const LineVertex line[2] = {};
    reflection.DrawLineList(line, nullptr, 2);
    EXPECT_EQ(reflection.GetIndicesUsed() + reflection.GetVertexBytesUsed(), 0u) << "no capacity, no chunks";
    EXPECT_EQ(reflection.GetDynamicObject()->GetChunkCount(), 0u);
}

TEST_F(CameraGeometryTest, VerticesWithoutIndicesDrawNothing)
{
    // Reserving only hands out bytes. No chunk with indices refers to them, so this white line,
    // which would cross the middle of the picture, must leave no trace.
    uint8_t* pVertices = m_pCamera->ReserveDynamicVertices(2 * sizeof(LineVertex));
    ASSERT_NE(pVertices, nullptr);
    const LineVertex line[2] = {{{-3.0f, 0.0f, 0.0f}, 0xFFFFFFFFu}, {{3.0f, 0.0f, 0.0f}, 0xFFFFFFFFu}};
    std::memcpy(pVertices, line, sizeof(line));
    const std::vector<uint32_t> pixels = DrawFrame();
    for (uint32_t p : pixels)
        ASSERT_EQ(p & 0xFFFFFF, 0u);
}

TEST_F(CameraGeometryTest, LinesOfTwoChunksLandWhereTheyProject)
{
    CCamera& camera = *m_pCamera;
    // Seven vertices: three lines; the seventh starts none.
    const uint32_t red = 0xFFFF0000u;
    const LineVertex first[7] = {{{-2.0f, 2.0f, 0.0f}, red}, {{2.0f, 2.0f, 0.0f}, red},
                                 {{-2.0f, 1.0f, 0.0f}, red}, {{2.0f, 1.0f, 0.0f}, red},
                                 {{-2.0f, 0.0f, 0.0f}, red}, {{2.0f, 0.0f, 0.0f}, red},
                                 {{-2.0f, -1.0f, 0.0f}, red}};
    // Another colour and height than the first chunk, so that a second chunk drawn with the first
    // one's vertices would not pass.
    const LineVertex second[2] = {{{-1.0f, -2.0f, 0.0f}, 0xFF00FF00u}, {{1.0f, -2.0f, 0.0f}, 0xFF00FF00u}};
    camera.DrawLineList(first, nullptr, 7);
    camera.DrawLineList(second, nullptr, 2);
    EXPECT_EQ(camera.GetDynamicObject()->GetChunkCount(), 2u);
    const std::vector<uint32_t> pixels = DrawFrame();
    ASSERT_EQ(pixels.size(), size_t(kSide) * kSide);
    for (float y : {2.0f, 1.0f, 0.0f})
        EXPECT_TRUE(NearColour(pixels, Project(camera, {0.0f, y, 0.0f}), 0xFF0000)) << y;
    EXPECT_FALSE(NearColour(pixels, Project(camera, {-2.0f, -0.5f, 0.0f}), 0xFF0000)) << "no fourth line";
    EXPECT_TRUE(NearColour(pixels, Project(camera, {0.0f, -2.0f, 0.0f}), 0x00FF00)) << "the second chunk";
    EXPECT_EQ(camera.GetDynamicObject()->GetChunkCount(), 0u) << "chunks live one frame";
}

TEST_F(CameraGeometryTest, FramesOfTheSameChunksAllocateNothingAndStillDraw)
{
    CCamera& camera = *m_pCamera;
    ASSERT_TRUE(m_pApi->m_pDefaultFont);
    // A caller's subset as a rope's or a foam strip's: material, texture and
    // a channel block, kept by the caller and only pointed at by its chunk.
    GameObjectSubset textured;
    textured.m_pMaterial = m_pApi->GetMaterial("Gui/line", nullptr);
    textured.m_aTextures.Add(m_pApi->m_pDefaultFont->GetTexture());
    NamedFloatArray& block = *textured.m_aChannels.AddNew();
    block.m_sName = "PATH_FOAM_DATA";
    block.m_Values.SetSize(8);
    const LineVertex red[2] = {{{-2.0f, 1.0f, 0.0f}, 0xFFFF0000u}, {{2.0f, 1.0f, 0.0f}, 0xFFFF0000u}};
    const LineVertex green[2] = {{{-2.0f, -1.0f, 0.0f}, 0xFF00FF00u}, {{2.0f, -1.0f, 0.0f}, 0xFF00FF00u}};
    const uint16_t indices[2] = {0, 1};
    // The chunk only points at the vertices, the indices and the subset. They are locals of the
    // test and must stay alive and unmoved for as long as the chunk is added to a frame.
    DynamicMeshChunk chunk;
    chunk.AddStream(red, sizeof(red), sizeof(LineVertex));
    chunk.pIndices = indices;
    chunk.nIndexCount = chunk.nVertexCount = 2;
    chunk.nPrimitiveType = DynamicMeshChunk::kLineList;
    chunk.nPrimitiveCount = 1;
    chunk.pSubset = &textured;
    const auto frame = [&] {
        camera.AddDynamicChunk(chunk);
        camera.DrawLineList(green, nullptr, 2);
        camera.AddDynamicChunk(chunk);
        Draw(camera);
    };
    // Three unmeasured frames let buffers and lists grow to the size this mix of chunks needs, so
    // the measured ones can reuse them.
    for (int i = 0; i < 3; ++i)
        frame();

    camera.AddDynamicChunk(chunk);
    const ARRAY<GameObjectSubset>& staged = camera.GetDynamicObject()->GetRenderSubsets();
    ASSERT_EQ(staged.GetSize(), 1u);
    EXPECT_EQ(staged[0].m_aTextures.GetSize(), 1u) << "the camera keeps its own copy of the subset";
    EXPECT_EQ(staged[0].m_aChannels[0].m_Values.GetSize(), 8u);
    camera.ResetDynamicGeometry();

    testsupport::AllocationWindow window;
    for (int i = 0; i < 50; ++i)
        frame();
    // Stopped before the checks, so that work done by the test framework or by reading pixels is
    // not counted against the frames.
    const int nAllocations = window.Stop();
    EXPECT_EQ(nAllocations, 0);
    if (nAllocations)
        testsupport::PrintFirstAllocation();

    camera.AddDynamicChunk(chunk);
    camera.DrawLineList(green, nullptr, 2);
    const std::vector<uint32_t> pixels = DrawFrame();
    EXPECT_TRUE(NearColour(pixels, Project(camera, {0.0f, 1.0f, 0.0f}), 0xFF0000)) << "the caller's chunk";
    EXPECT_TRUE(NearColour(pixels, Project(camera, {0.0f, -1.0f, 0.0f}), 0x00FF00)) << "the camera's own line";
}

TEST_F(CameraGeometryTest, AxesAndTheirLabelAppearWhereTheyProject)
{
    CCamera& camera = *m_pCamera;
    ASSERT_TRUE(m_pApi->m_pDefaultFont);
    // Axes of length 2 start at (-1, -1, 0), so +x ends at (1, -1, 0) and +y at (-1, 1, 0). The
    // points tested below, (0, -1, 0) and (-1, 0, 0), are their midpoints, away from the corner
    // where the lines meet.
    const float4x3 scale(float3(2.0f, 0.0f, 0.0f), float3(0.0f, 2.0f, 0.0f), float3(0.0f, 0.0f, 2.0f),
                         float3(-1.0f, -1.0f, 0.0f));
    camera.DrawAxes(scale, "AXES");
    const std::vector<uint32_t> pixels = DrawFrame();
    EXPECT_TRUE(NearColour(pixels, Project(camera, {0.0f, -1.0f, 0.0f}), 0xFF0000)) << "+x";
    EXPECT_TRUE(NearColour(pixels, Project(camera, {-1.0f, 0.0f, 0.0f}), 0x00DC00)) << "+y";
    // The label starts at the origin and runs right, hanging down from it.
    const auto [x0, y0] = Project(camera, {-1.0f, -1.0f, 0.0f});
    bool bLabel = false;
    // Starting two pixels in keeps clear of the lines at the corner. A label pixel needs red,
    // green and blue above 0x40 together; the x axis, FF0000, and the y axis, 00DC00, each have
    // channels at 0 and cannot be taken for one.
    for (int y = y0 + 2; y < std::min(int(kSide), y0 + 14) && !bLabel; ++y)
        for (int x = x0 + 2; x < std::min(int(kSide), x0 + 30) && !bLabel; ++x) {
            const uint32_t p = pixels[size_t(y) * kSide + x];
            bLabel = (p & 0xFF) > 0x40 && ((p >> 8) & 0xFF) > 0x40 && ((p >> 16) & 0xFF) > 0x40;
        }
    EXPECT_TRUE(bLabel) << "light label pixels right of and below the origin";

    // Behind the near plane: axes without a label.
    float4x3 behind = scale;
    // The eye is at z = 10 and looks towards smaller z, so an origin at z = 20 lies behind it. One
    // chunk remains, for the lines; a label would have added another.
    behind.SetTranslation({0.0f, 0.0f, 20.0f});
    camera.DrawAxes(behind, "AXES");
    EXPECT_EQ(camera.GetDynamicObject()->GetChunkCount(), 1u);
    camera.ResetDynamicGeometry();
}

} // namespace
