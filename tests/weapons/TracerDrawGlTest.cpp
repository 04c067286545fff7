// The tracer manager on the real graphics API (Xvfb) with the shipped tracer
// materials: the back end records every indexed draw, and the picture is read
// back after presenting.
#include "AllocationCounter.h"
#include "Dx9ApiFixture.h"
#include "ListFrameDraw.h"
#include "LogCapture.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "core/XmlDocument.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "render/EffectCache.h"
#include "render/dx9/CAPID3Ddx9c.h"
#include "view/RenderListDraw.h"
#include "weapons/CTracerManager.h"
#include "world/RenderList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using TRACER = CTracerManager::TRACER;

// Records the vertex and triangle counts of every indexed draw.
class TracerRecordingApi : public CAPID3Ddx9c {
public:
    using CAPID3Ddx9c::CAPID3Ddx9c;
    // The counts are noted before the call goes on to the real API, so the picture is still drawn
    // as usual.
    void DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                              uint32_t startIndex, uint32_t primitiveCount) override
    {
        draws.push_back({numVertices, primitiveCount});
        CAPID3Ddx9c::DrawIndexedPrimitive(type, baseVertex, minIndex, numVertices, startIndex, primitiveCount);
    }
    struct Draw {
        uint32_t vertices;
        uint32_t triangles;
        bool operator==(const Draw&) const = default;
    };
    // Grows until a test clears it. Clearing keeps the vector's memory, which the allocation test
    // relies on.
    std::vector<Draw> draws;
};

// Looks along +x at the origin: screen x is world z / 16, screen y is
// world y / 16; the pass bits are the test's.
class TracerSideCamera : public ICamera {
public:
    int32_t GetType() const override { return 0; }
    void SetOrigin(const float3&) override {}
    uint32_t GetPassFlags() const override { return dwPasses; }
    RenderList* GetRenderList() override { return &list; }

    // Vectors are rows, so m[2][0] carries world z into screen x. World x gives only the depth,
    // with -10 to 10 falling on 0 to 1, and w stays 1, so size does not change with distance. On a
    // target 64 pixels wide a unit is 2 pixels: z = 3 lands on pixel 32 + 6 = 38.
    static float4x4 ViewProjection()
    {
        float4x4 m;
        m.m[0][2] = 1.0f / 20.0f;
        m.m[1][1] = 1.0f / 16.0f;
        m.m[2][0] = 1.0f / 16.0f;
        m.m[3][2] = 0.5f;
        m.m[3][3] = 1.0f;
        return m;
    }
    // The items queued this pass, in queue order.
    std::multiset<uint32_t> QueuedItems() const
    {
        // The set sorts the items and keeps repeats, so a comparison does not depend on which
        // bucket an item went to, but an item queued twice would show.
        std::multiset<uint32_t> items;
        for (uint32_t b = 0; b < list.GetBucketCount(); ++b)
            for (const RenderTextureGroup& group : list.GetBucket(b).m_aGroups)
                for (const QueuedDraw& draw : group.m_aDraws)
                    items.insert(draw.m_dwParam1);
        return items;
    }

    RenderList list;
    uint32_t dwPasses = 1;
};

// The streak is 8 units long, which is 16 pixels for the side camera. A smoke length of 0 gives a
// tracer that draws no smoke. The colour is mostly red, so that the pixel checks can tell it from
// grey smoke.
TRACER GlowingStreak(float fWidth, float fSmokeLength)
{
    TRACER record;
    record.tracerSize = float2{8.0f, fWidth};
    record.tracerColor = float4{1.0f, 0.25f, 0.15f, 1.0f};
    record.tracerIntensity = float4{1.0f, 1.0f, 1.0f, 1.0f};
    record.smokeSize = float2{fSmokeLength, 1.0f};
    record.smokeColor = float4{0.5f, 0.5f, 0.5f, 0.5f};
    return record;
}

class TracerDrawGlTest : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        // A failed base set-up must end this one too, since everything after it uses the API.
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        CurrentFrame().Unbind();
        CurrentFrame().fGameTime = 10.0f;
        // The step also sets the tracers' speed: Fly moves them 10 units within 0.1 seconds, which
        // is 100 units a second.
        CurrentFrame().fStep = 0.1f;
        CurrentFrame().vcOrigin = float3{};
        // The shaders take the projection from the shared effect and not from the camera, so the
        // camera's matrix has to be put there by hand.
        const float4x4 viewProj = TracerSideCamera::ViewProjection();
        m_pApi->GetSharedEffect()->SetValueByName("mxViewProj", &viewProj.m[0][0], 16);
        const float3 pivot{};
        m_pApi->GetSharedEffect()->SetValueByName("vcPivot", &pivot.x, 3);
    }
    void TearDown() override
    {
        // The manager goes first, while the API it was made on still exists. As a member it would
        // otherwise live until after the base TearDown.
        m_pManager.reset();
        CurrentFrame().Unbind();
        Dx9ApiFixture::TearDown();
    }
    std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings) override
    {
        auto pApi = std::make_unique<TracerRecordingApi>(pSettings);
        // The caller owns the API; this pointer only looks into it and is good until the base
        // fixture lets it go.
        m_pRecorder = pApi.get();
        return pApi;
    }
    CTracerManager& Manager()
    {
        // Made on first use, so that a test can change the materials before the manager reads
        // their batch sizes.
        if (!m_pManager)
            m_pManager = std::make_unique<CTracerManager>();
        return *m_pManager;
    }
    // A tracer flying along +z through the point.
    int32_t Fly(const TRACER& record, const float3& at)
    {
        const int32_t nHandle = Manager().AddTracer(record, true, CurrentFrame().fGameTime);
        // Two positions are needed to give the tracer a direction: the first lies 10 units back
        // along z, the second is the point itself.
        Manager().SetTracerPosition(nHandle, at - float3{0, 0, 10});
        Manager().SetTracerPosition(nHandle, at);
        return nHandle;
    }
    // Collects and queues for the camera, draws its list over black and
    // reads the picture back; the recorder keeps only this frame's draws.
    dxut::BmpImage DrawFrame(TracerSideCamera& camera)
    {
        // The tracers are gathered before they are queued, and the queue is filled before the list
        // is drawn. The recorder is emptied just before the drawing, so draws of earlier frames do
        // not count.
        Manager().Update(float4x3::Identity());
        Manager().AddToRenderCycle(camera, 1, 0);
        m_pRecorder->draws.clear();
        return testsupport::DrawListOverBlack(*m_pApi, camera, camera.list);
    }

    // Declared before the other members here, so it is destroyed after them and still catches what
    // they log as they go.
    testsupport::LogCapture m_log;
    TracerRecordingApi* m_pRecorder = nullptr;
    std::unique_ptr<CTracerManager> m_pManager;
};

TEST_F(TracerDrawGlTest, FortyTracersAreDrawnInBatchesOfTheMaterialsSize)
{
    // The expected draws are worked out from 16, so a material with another batch size stops the
    // test here with a clear reason.
    ASSERT_EQ(Manager().GetTracerBatch(), 16u);
    ASSERT_GT(Manager().GetSmokeBatch(), 0u);
    for (int i = 0; i < 40; ++i)
        Fly(GlowingStreak(0.2f, 0.0f), float3{0, float(i % 5) - 2.0f, float(i / 5) - 4.0f});
    TracerSideCamera camera;
    DrawFrame(camera);
    using Draw = TracerRecordingApi::Draw;
    // Each tracer takes 11 vertices and 7 triangles. Forty of them make two full batches of 176
    // vertices and 112 triangles, and a rest of eight with 88 and 56.
    EXPECT_EQ(m_pRecorder->draws, (std::vector<Draw>{{16 * 11, 16 * 7}, {16 * 11, 16 * 7}, {8 * 11, 8 * 7}}));
}

TEST_F(TracerDrawGlTest, PassBitsChooseTracersAndSmoke)
{
    Fly(GlowingStreak(0.2f, 12.0f), float3{});
    struct Case {
        uint32_t passes;
        std::multiset<uint32_t> items;
    };
    // Smoke goes with the passes 0x001 and 0x008 only, while the tracers also take the bits of
    // 0xFF0. A bit outside of these, such as 0x1000, queues nothing.
    const Case cases[] = {
        {0x001, {CTracerManager::kSmokeItem, CTracerManager::kTracerItem}},
        {0x008, {CTracerManager::kSmokeItem, CTracerManager::kTracerItem}},
        {0xFF0, {CTracerManager::kTracerItem}},
        {0x100, {CTracerManager::kTracerItem}},
        {0x1000, {}},
    };
    for (const Case& c : cases) {
        // A new camera for each case starts with an empty list, so items of the case before cannot
        // be counted again.
        TracerSideCamera camera;
        camera.dwPasses = c.passes;
        Manager().Update(float4x3::Identity());
        Manager().AddToRenderCycle(camera, 1, 0);
        EXPECT_EQ(camera.QueuedItems(), c.items) << std::hex << c.passes;
    }
}

TEST_F(TracerDrawGlTest, TheStreakIsDrawnInTheTracerColourUntilItHasFlownOn)
{
    int32_t nHandle = Fly(GlowingStreak(2.0f, 0.0f), float3{});
    TracerSideCamera camera;
    // The streak lies along screen x through the middle, 16 pixels long.
    const dxut::BmpImage carried = DrawFrame(camera);
    // The colour is packed as red, green, blue from the high byte down. The checks compare the
    // channels with each other, because blending and fading may shift their exact values.
    const uint32_t centre = carried.PixelRgb(32, 32);
    const uint32_t red = (centre >> 16) & 0xFF, green = (centre >> 8) & 0xFF, blue = centre & 0xFF;
    EXPECT_GT(red, 150u) << std::hex << centre;
    EXPECT_GT(red, 2 * green) << std::hex << centre;
    EXPECT_GE(green, blue) << std::hex << centre;
    EXPECT_NE(carried.PixelRgb(38, 32), 0u) << "the head, 3 units ahead";
    // Above, below, behind and ahead of the streak. It covers about pixels 24 to 40, so 42 is just
    // past the head.
    for (const auto& [x, y] : {std::pair{32, 8}, std::pair{32, 56}, std::pair{4, 32}, std::pair{42, 32}})
        EXPECT_EQ(carried.PixelRgb(uint32_t(x), uint32_t(y)), 0u) << x << ", " << y;

    // Released, it flies on at 100 units a second and fades; once a whole
    // second has passed it is gone.
    Manager().ReleaseTracer(nHandle, 10.0f);
    // After 0.02 seconds at 100 units a second the head is 2 units, or 4 pixels, further on: from
    // about 40 to 44, which covers pixel 42 that was black before.
    CurrentFrame().fGameTime = 10.0f + 0.02f;
    const dxut::BmpImage flying = DrawFrame(camera);
    EXPECT_NE(flying.PixelRgb(42, 32), 0u) << "2 units on, the head has moved ahead";
    CurrentFrame().fGameTime = 11.0f;
    const dxut::BmpImage gone = DrawFrame(camera);
    // The tracer must be gone and not just faded out: an invisible streak would still be recorded
    // as a draw.
    EXPECT_TRUE(m_pRecorder->draws.empty());
    EXPECT_EQ(gone.PixelRgb(40, 32), 0u);
}

TEST_F(TracerDrawGlTest, AStreakThinnerThanAPixelKeepsAWidthOnScreenOnceTheCameraTellsItsPixels)
{
    // A hundredth of a pixel across: nothing covers a pixel's centre.
    Fly(GlowingStreak(0.005f, 0.0f), float3{});
    TracerSideCamera camera;
    // Counts the clearly red pixels in a window of 12 by 8 around the middle. The window is
    // shorter than the streak, so its soft ends do not matter.
    const auto lit = [](const dxut::BmpImage& image) {
        int n = 0;
        for (uint32_t y = 28; y < 36; ++y)
            for (uint32_t x = 26; x < 38; ++x) {
                const uint32_t c = image.PixelRgb(x, y);
                n += ((c >> 16) & 0xFF) > 100 && ((c >> 16) & 0xFF) > 2 * ((c >> 8) & 0xFF);
            }
        return n;
    };
    EXPECT_EQ(lit(DrawFrame(camera)), 0) << "without the camera's pixels the streak keeps its own width";
    // The side camera's projection: a unit is 1/16 of the half-view at any
    // depth; the target is 64 pixels wide, so two pixels are a unit.
    float4x4 projection;
    projection.m[0][0] = 1.0f / 16.0f;
    const float fWidth = 64.0f;
    m_pApi->GetSharedEffect()->SetValueByName("mxProj", &projection.m[0][0], 16);
    m_pApi->GetSharedEffect()->SetValueByName("fTargetWidth", &fWidth, 1);
    const dxut::BmpImage shown = DrawFrame(camera);
    // The shared effect keeps its values between draws, so both are set back once the frame has
    // been read.
    const float4x4 none;
    const float fNone = 0.0f;
    m_pApi->GetSharedEffect()->SetValueByName("mxProj", &none.m[0][0], 16);
    m_pApi->GetSharedEffect()->SetValueByName("fTargetWidth", &fNone, 1);
    // About two pixels across along the 16 of its length.
    EXPECT_GE(lit(shown), 16) << "a line in the tracer colour";
    EXPECT_EQ(shown.PixelRgb(32, 26), 0u) << "and no wider than a few pixels";
}

TEST_F(TracerDrawGlTest, ShellsOfAMeshAreDrawnInTheirOwnBatches)
{
    // The shipped ammunition's shell mesh, found from a record's folder.
    const std::string sFolder = std::string(std::getenv("KORVANE_BIN")) + "/gamedata/WEAPONS/_AMMO_TYPES/";
    TRACER record = GlowingStreak(0.2f, 0.0f);
    record.shellMesh = "shell.vq";
    // The mesh name is looked up beside the record file whose path is given here. The vertices and
    // indices end up in the record, which every shell below shares.
    record.LoadShell((sFolder + "AmmoTypeManager.xml").c_str());
    ASSERT_FALSE(record.shellVertices.IsEmpty());
    const uint32_t nBatch = Manager().GetShellBatch();
    ASSERT_GT(nBatch, 0u);
    // Three more than a batch, so that there is one full draw and one with a rest.
    const uint32_t nShells = nBatch + 3;
    for (uint32_t i = 0; i < nShells; ++i)
        Fly(record, float3{0, 0, float(i) * 0.1f});
    // All of them fly with the same record, so they must share one group; split groups could not
    // fill a batch.
    ASSERT_EQ(Manager().GetGroupCount(), 1u);
    TracerSideCamera camera;
    DrawFrame(camera);
    const uint32_t nVertices = record.shellVertices.GetSize();
    const uint32_t nTriangles = record.shellIndices.GetSize() / 3;
    using Draw = TracerRecordingApi::Draw;
    const std::vector<Draw> shells{{nBatch * nVertices, nBatch * nTriangles}, {3 * nVertices, 3 * nTriangles}};
    // Two full batches and a rest hold for 33 to 48 shells, which means a shell batch of 30 to 45.
    // A material with another size needs another list here.
    const std::vector<Draw> streaks{{16 * 11, 16 * 7}, {16 * 11, 16 * 7}, {(nShells - 32) * 11, (nShells - 32) * 7}};
    // The tracer streaks come in their own draws beside the shells'.
    std::vector<Draw> expected = shells;
    expected.insert(expected.end(), streaks.begin(), streaks.end());
    // The test does not fix whether shells or streaks are drawn first, so both lists are sorted
    // the same way before they are compared.
    std::vector<Draw> drawn = m_pRecorder->draws;
    std::sort(drawn.begin(), drawn.end(), [](const Draw& a, const Draw& b) {
        return a.vertices != b.vertices ? a.vertices < b.vertices : a.triangles < b.triangles;
    });
    std::sort(expected.begin(), expected.end(), [](const Draw& a, const Draw& b) {
        return a.vertices != b.vertices ? a.vertices < b.vertices : a.triangles < b.triangles;
    });
    EXPECT_EQ(drawn, expected);
}

TEST_F(TracerDrawGlTest, SteadyFramesAllocateNothing)
{
    // Tracers are released and new ones take their slots, every frame.
    std::vector<int32_t> handles;
    // These tracers have smoke as well, so the buffers of both kinds are exercised.
    for (int i = 0; i < 40; ++i)
        handles.push_back(Fly(GlowingStreak(0.2f, 12.0f), float3{0, float(i % 5) - 2.0f, float(i / 5) - 4.0f}));
    TracerSideCamera camera;
    int nFrame = 0;
    const auto frame = [&] {
        CurrentFrame().fGameTime += 0.1f;
        // Goes round the 40 handles one per frame. The reference puts the new tracer's handle in
        // place of the released one.
        int32_t& nHandle = handles[size_t(nFrame++ % 40)];
        Manager().ReleaseTracer(nHandle, CurrentFrame().fGameTime);
        nHandle = Fly(GlowingStreak(0.2f, 12.0f), float3{0, 1, 0});
        // A handle whose tracer is no longer there gives null and is passed over.
        for (int32_t n : handles)
            if (CTracerManager::TRACER_DATA* pTracer = Manager().GetTracer(n))
                Manager().SetTracerPosition(*pTracer, pTracer->position + float3{0, 0, 0.5f});
        Manager().Update(float4x3::Identity());
        Manager().AddToRenderCycle(camera, 1, 0);
        m_pRecorder->draws.clear();
        // The list is drawn directly here, as DrawFrame would also read back a picture. Reset then
        // empties the list for the next frame, since the one camera is used throughout.
        camera.list.Sort();
        DrawRenderList(camera.list, camera);
        camera.list.Reset();
    };
    // Sixty frames replace each of the 40 tracers at least once and span 6 seconds, long enough
    // for released ones to fade out, so the buffers have reached their full size before counting
    // starts.
    for (int i = 0; i < 60; ++i)
        frame();
    // Without any draws a count of zero allocations would prove nothing.
    ASSERT_FALSE(m_pRecorder->draws.empty());
    testsupport::AllocationWindow window;
    for (int i = 0; i < 100; ++i)
        frame();
    // The window is closed before anything is checked or printed, as that may allocate too.
    const int nAllocations = window.Stop();
    if (nAllocations != 0)
        testsupport::PrintFirstAllocation();
    EXPECT_EQ(nAllocations, 0);
}

TEST_F(TracerDrawGlTest, AMaterialWithoutBatchSizeDrawsNothingOfItsKind)
{
    // A tracer material whose effect names no batch size.
    m_pApi->GetEffectCache().SetMaterialRedirect(RedirectEntry{"TRACERS/TMTracer", "default"});
    EXPECT_EQ(Manager().GetTracerBatch(), 0u);
    EXPECT_TRUE(m_log.Contains("iBatchObjectsNumber"));
    Fly(GlowingStreak(2.0f, 12.0f), float3{});
    TracerSideCamera camera;
    const dxut::BmpImage shown = DrawFrame(camera);
    // The smoke still draws; the streak list is left alone.
    ASSERT_EQ(m_pRecorder->draws.size(), 1u);
    // The smoke of a single tracer: 8 vertices and 6 triangles. A streak would have added a draw
    // of 11 and 7.
    EXPECT_EQ(m_pRecorder->draws[0], (TracerRecordingApi::Draw{8, 6}));
    // Even a draw asked for directly ends at once.
    RefPtr<API3DEffect> pEffect = m_pApi->GetMaterial("TRACERS/TMSmoke", nullptr)->GetEffect(0);
    m_pRecorder->draws.clear();
    // The effect passed in is a working one, so it is the batch size of 0 that must stop this
    // draw.
    Manager().DrawQueuedItem(camera, pEffect.Get(), CTracerManager::kTracerItem, 0);
    EXPECT_TRUE(m_pRecorder->draws.empty());
    (void)shown;
}

} // namespace
