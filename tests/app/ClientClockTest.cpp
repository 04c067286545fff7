// The real-time clock, the frame statistics, the pause toggle and the
// current values of a frame.
#include <memory>
#include "ClientFixture.h"

#include "config/FrameValues.h"
#include "core/LogRealClock.h"
#include "render/RenderTargetSet.h"
#include "world/WorldServices.h"

namespace clienttest {
namespace {

using ClientClockTest = ClientFixture;

// Series mode adds 1/30 s per Tick and leaves the time source alone. The fake timer would add ten
// seconds per read, so a single stray read would show in both the step and the read count.
TEST_F(ClientClockTest, SeriesAdvancesExactlyOneThirtiethWhateverTimePassed) {
    Start();
    m_time.m_fPerRead = 10.0; // every frame seems to take ten seconds
    m_pClient->Tick();
    const float fStart = CurrentFrame().fRealTime;
    m_pClient->ToggleSeries();
    const int nReads = m_time.m_nReads;
    for (int i = 1; i <= 30; ++i) {
        m_pClient->Tick();
        EXPECT_NEAR(CurrentFrame().fRealStep, 1.0f / 30.0f, 1e-5f);
    }
    // 1/30 has no exact binary form, so thirty additions come to one second only within a
    // tolerance. The 0.125 s step of the next test needs none.
    EXPECT_NEAR(CurrentFrame().fRealTime - fStart, 1.0f, 1e-4f);
    EXPECT_EQ(m_time.m_nReads, nReads) << "a series never reads the timer";
    // The second toggle ends the series, and the following Tick measures the timer again, which
    // moves ten seconds per read.
    m_pClient->ToggleSeries();
    m_pClient->Tick();
    EXPECT_GT(CurrentFrame().fRealStep, 1.0f) << "stopping the series returns to real time";
}

TEST_F(ClientClockTest, ConstantFrameTimeReplacesTheTimer) {
    Start();
    m_time.m_fPerRead = 10.0;
    m_pClient->SetConstantFrameTime(0.125f);
    m_pClient->Tick();
    const float fStart = CurrentFrame().fRealTime;
    const int nReads = m_time.m_nReads;
    for (int i = 0; i < 8; ++i) {
        m_pClient->Tick();
        // 0.125 is a power of two, so the steps and their sums are exact in float and plain
        // equality holds: 8 * 0.125 = 1.
        EXPECT_EQ(CurrentFrame().fRealStep, 0.125f);
    }
    EXPECT_EQ(CurrentFrame().fRealTime - fStart, 1.0f);
    EXPECT_EQ(m_time.m_nReads, nReads) << "the timer is not read";
}

TEST_F(ClientClockTest, ConstantFrameTimeStartsTheClockAtZero) {
    // However long the start took, the clock and the frame-rate samples are
    // the frame count times the step.
    Start();
    m_time.m_fNow = 1.7; // a slow start
    // Setting the source samples it at once: the frame's time reads 1.7 before any Tick.
    m_pClient->SetTimeSource(&m_time);
    ASSERT_EQ(CurrentFrame().fRealTime, 1.7f);
    // This discards the 1.7 s already on the clock, so the first Tick gives 0.125 and not 1.825.
    m_pClient->SetConstantFrameTime(0.125f);
    for (int i = 1; i <= 25; ++i) {
        m_pClient->Tick();
        m_pClient->FrameUpdate();
        if (i == 1)
            EXPECT_EQ(CurrentFrame().fRealTime, 0.125f);
    }
    EXPECT_EQ(CurrentFrame().fRealTime, 3.125f);
    // A sample closes only once more than 3 s have passed. Frame 24 stands at exactly 3.0 s and
    // leaves it open; frame 25 closes it at 3.125 s, and 25 / 3.125 = 8 frames per second.
    EXPECT_EQ(m_pClient->GetFrameRate().GetSamples(), 1);
    EXPECT_EQ(m_pClient->GetFrameRate().GetAverage(), 8.0f);
}

TEST_F(ClientClockTest, FrameTimeNeverBelowMinimumSleepsOneMillisecondAtATime) {
    Start();
    m_time.m_fPerRead = 0.0;
    // With reads costing nothing, only sleeping moves the fake clock, 0.04 ms at a time. Three
    // sleeps add 0.12 ms where two add just 0.08 ms, so the count shows that Tick stops sleeping
    // as soon as the minimum is reached.
    m_time.m_fPerSleep = 0.00004;
    const int nSleeps = m_time.m_nSleeps;
    m_pClient->Tick();
    EXPECT_GE(CurrentFrame().fRealStep, CGameClient::kMinFrameTime);
    EXPECT_EQ(m_time.m_nSleeps - nSleeps, 3);
    // A slow frame sleeps not at all.
    for (int i = 0; i < 2; ++i) {
        m_time.m_fNow += 0.02;
        m_pClient->Tick();
    }
    EXPECT_EQ(m_time.m_nSleeps - nSleeps, 3);
    EXPECT_NEAR(CurrentFrame().fRealStep, 0.02f, 1e-5f);
}

TEST_F(ClientClockTest, PauseToggleLeavesFixedClocksAlone) {
    Start();
    CallLog log;
    TestRoot free(log, "free"), fixed(log, "fixed");
    for (TestRoot* pRoot : {&free, &fixed}) {
        pRoot->SetGameTime(7.0f);
        pRoot->Resume();
        m_pClient->AddSceneRoot(pRoot);
    }
    fixed.SetFixedTimeMode(true);
    // A pause is only requested here. UpdateCameras carries it out and clears the request, so the
    // clocks are checked after that call.
    m_pClient->RequestPause();
    m_pClient->UpdateCameras();
    EXPECT_FALSE(m_pClient->IsPauseRequested());
    EXPECT_TRUE(free.Clock().bPaused);
    EXPECT_FALSE(fixed.Clock().bPaused);
    EXPECT_EQ(m_seams.sound.m_fScale, 0.0f);

    m_pClient->RequestPause();
    m_pClient->UpdateCameras();
    EXPECT_FALSE(free.Clock().bPaused);
    // On resuming, the previous time is set 0.01 s behind the game time, so the first step is 0.01
    // s however long the pause was. The offset is real time minus game time, which lets the game
    // go on from 7.0.
    EXPECT_FLOAT_EQ(free.Clock().fPrevTime, 7.0f - 0.01f);
    EXPECT_FLOAT_EQ(free.Clock().fStep, 0.01f);
    EXPECT_FLOAT_EQ(free.Clock().fOffset, CurrentFrame().fRealTime - 7.0f);
    EXPECT_EQ(m_seams.sound.m_fScale, 1.0f);
    EXPECT_EQ(fixed.Clock().fTime, 7.0f);
    // The roots live on this test's stack while the client lists them by pointer, so they must
    // leave the list before the body ends.
    m_pClient->RemoveSceneRoot(&free);
    m_pClient->RemoveSceneRoot(&fixed);
}

TEST_F(ClientClockTest, FixedTimeModeMakesTheMissionRootIgnorePause) {
    for (const bool bFixed : {false, true}) {
        INITIAL_PARAMS params = TestParams();
        params.fixed_time_mode = bFixed;
        Start(params);
        RunFrames(2);
        TestRoot* pRoot = m_seams.host.Root();
        ASSERT_NE(pRoot, nullptr);
        EXPECT_EQ(pRoot->Clock().bFixedTime, bFixed);
        m_pClient->RequestPause();
        RunFrames(1);
        EXPECT_EQ(pRoot->Clock().bPaused, !bFixed) << "fixed_time_mode " << bFixed;
        // Drop this client so that the second pass starts a new one with the other mode.
        m_pClient.reset();
    }
}

TEST_F(ClientClockTest, LogKeepsFlushingEveryThirtySecondsOfClientTime) {
    // The listener outlives this test body (the fixture destroys the logger),
    // so the count it writes to is shared, not a local.
    struct FlushCounter : ILogListener {
        void Write(int, const char*, const char*, int, const StringA&, int) override {}
        void Flush() override { ++*pnFlushes; }
        std::shared_ptr<int> pnFlushes = std::make_shared<int>(0);
    };
    auto pCounter = std::make_unique<FlushCounter>();
    // The listener is about to be moved into the logger, so the test keeps its own share of the
    // count.
    const std::shared_ptr<int> pnFlushes = pCounter->pnFlushes;
    Logger::Instance().AddListener(std::move(pCounter));
    // Real time stands still here, so only the client's time flushes.
    LogRealClock::Set([] { return 0.0; });
    // The log has just flushed on its own clock, which reads far beyond the
    // client's timer that starts near 0.
    Logger::Instance().FlushIfDue();
    // Read after FlushIfDue, so a flush made there is not counted.
    const int nBefore = *pnFlushes;
    Start();
    m_time.m_fPerRead = 0.0;
    for (int i = 0; i < 7; ++i) {
        m_time.m_fNow += 10.0;
        m_pClient->Tick();
    }
    // Copied before the fixed clock is removed, so a flush on the restored clock cannot enter the
    // count. Seven steps of 10 s pass the 30 s interval at about 30 and 60 s, hence two flushes.
    const int nFlushes = *pnFlushes;
    LogRealClock::Set(nullptr);
    EXPECT_EQ(nFlushes - nBefore, 2) << "70 s of frames flush twice";
}

// The minimum stays 0 for two samples, so the 20 of the second is never recorded. The third sets
// it to 60 and the fourth lowers it to 10, while the maximum counts from the first sample.
TEST(FrameRateStats, MinimumIsFirstTakenFromTheThirdSample) {
    FrameRateStats stats;
    // Samples 3.1 s apart at 30, 20, 60 and 10 frames per second.
    const struct { int frames; float fps; float min; float max; } samples[] = {
        {93, 30.0f, 0.0f, 30.0f}, {62, 20.0f, 0.0f, 30.0f}, {186, 60.0f, 60.0f, 60.0f}, {31, 10.0f, 10.0f, 60.0f}};
    float fSampleStart = 0.0f;
    for (const auto& s : samples) {
        // All frames but the last are counted at 3.0 s, which does not yet close a sample; the
        // last, at 3.1 s, does. For the first row that is 93 / 3.1 = 30.
        for (int i = 1; i < s.frames; ++i)
            EXPECT_FALSE(stats.CountFrame(fSampleStart + 3.0f));
        fSampleStart += 3.1f;
        EXPECT_TRUE(stats.CountFrame(fSampleStart));
        EXPECT_NEAR(stats.GetCurrent(), s.fps, 0.05f);
        EXPECT_NEAR(stats.GetMinimum(), s.min, 0.05f);
        EXPECT_NEAR(stats.GetMaximum(), s.max, 0.05f);
    }
    EXPECT_NEAR(stats.GetAverage(), (30.0f + 20.0f + 60.0f + 10.0f) / 4.0f, 0.05f);
    EXPECT_EQ(stats.GetSamples(), 4);
    EXPECT_EQ(stats.GetTotalFrames(), 93 + 62 + 186 + 31);
}

TEST_F(ClientClockTest, MakeCurrentPublishesAndResetCurrentRestoresUnboundValues) {
    Start();
    CallLog log;
    TestRoot root(log, "r");
    TestCamera camera(log, 1);
    root.SetCamera(&camera);
    root.SetGameTime(5.0f);
    root.Resume();
    root.SetViewerPosition({10.0f, 3.0f, -5.0f});
    root.UpdateScene();  // takes the origin's x and z
    // Unbind whatever Start left current before the signals are connected, so both counters see
    // only the calls below.
    m_pClient->ResetCurrent();
    int nBound = 0, nUnbound = 0;
    m_pClient->m_signalRootBound.connect([&](ISceneRoot* pRoot, bool bMove) { nBound += pRoot == &root && bMove; });
    m_pClient->m_signalRootUnbound.connect([&] { ++nUnbound; });

    m_pClient->MakeCurrent(&root, true);
    // A reference to the live values, so the checks after ResetCurrent read the new state through
    // it.
    const FrameValues& v = CurrentFrame();
    EXPECT_EQ(v.fGameTime, 5.0f);
    EXPECT_EQ(v.fPrevGameTime, 5.0f - 0.01f);
    EXPECT_EQ(v.fStep, 0.01f);
    // The viewer's height of 3 is dropped: the origin follows x and z only.
    EXPECT_EQ(v.vcOrigin, float3(10.0f, 0.0f, -5.0f));
    EXPECT_EQ(v.pRoot, &root);
    EXPECT_EQ(v.pCamera, &camera);
    EXPECT_EQ(camera.m_vcOrigin, float3(10.0f, 0.0f, -5.0f));
    EXPECT_TRUE(camera.m_bCurrent);

    m_pClient->ResetCurrent();
    EXPECT_EQ(v.fGameTime, -1.0f);
    EXPECT_EQ(v.fPrevGameTime, -1.0f);
    EXPECT_EQ(v.fStep, 0.0f);
    EXPECT_EQ(v.vcOrigin, float3(0.0f, 200000.0f, 0.0f));
    EXPECT_EQ(v.pRoot, nullptr);
    EXPECT_EQ(v.pCamera, nullptr);
    EXPECT_EQ(v.pEnvironment, nullptr);
    // An unbound camera gets a different far origin from the one in the frame values.
    EXPECT_EQ(camera.m_vcOrigin, float3(0.0f, -1e13f, 0.0f));
    EXPECT_FALSE(camera.m_bCurrent);
    EXPECT_EQ(nBound, 1);
    EXPECT_EQ(nUnbound, 1);
}

TEST_F(ClientClockTest, ReflectionCamerasTakeFreeTypeWordsThenMinusOne) {
    Start();
    std::vector<int32_t> types;
    for (int i = 0; i < 5; ++i)
        types.push_back(m_pClient->CreateReflectCamera()->GetType());
    // Each camera takes the lowest free bit from 0x100 to 0x800. With all four taken, the fifth
    // gets -1 and no word of its own.
    EXPECT_EQ(types, (std::vector<int32_t>{0x100, 0x200, 0x400, 0x800, -1}));
    ICamera* pSecond = m_pClient->FindCamera(0x200);
    m_pClient->DestroyCamera(pSecond);
    // DestroyCamera takes the pointer by reference and nulls it.
    EXPECT_EQ(pSecond, nullptr);
    EXPECT_EQ(m_seams.cameras.m_nDestroyed, 1);
    EXPECT_EQ(m_pClient->CreateReflectCamera()->GetType(), 0x200) << "a freed type word is taken again";
}

// The object model's reflection cameras (the sea's) are the client's: they
// join its list and leave it through the client; one the client no longer
// lists is only forgotten.
TEST_F(ClientClockTest, ObjectModelReflectionCamerasAreTheClients) {
    Start();
    WorldServices& services = WorldServices::Get();
    // The first argument is a mask of the type words allowed, and the lowest free one is taken:
    // 0x10 from 0xF0, 0x100 from 0xF00.
    ICamera* pReflect = services.CreateReflectCamera(0xF0, RenderTargetSet(), nullptr);
    ICamera* pFlare = services.CreateReflectCamera(0xF00, RenderTargetSet(), nullptr);
    ASSERT_NE(pReflect, nullptr);
    ASSERT_NE(pFlare, nullptr);
    EXPECT_EQ(pReflect->GetType(), 0x10);
    EXPECT_EQ(pFlare->GetType(), 0x100);
    EXPECT_EQ(m_pClient->FindCamera(0x10), pReflect);
    services.DestroyCamera(pReflect);
    EXPECT_EQ(pReflect, nullptr);
    EXPECT_EQ(m_pClient->FindCamera(0x10), nullptr);
    EXPECT_EQ(m_seams.cameras.m_nDestroyed, 1);
    // The client's DestroyCamera nulls the pointer it is given, so a copy stands in for a holder
    // that still has the old address.
    ICamera* pStale = pFlare;
    m_pClient->DestroyCamera(pFlare);
    services.DestroyCamera(pStale);
    EXPECT_EQ(pStale, nullptr);
    EXPECT_EQ(m_seams.cameras.m_nDestroyed, 2) << "destroyed once, by the client";
}

TEST_F(ClientClockTest, CamerasAreUpdatedInUpdateOrderAndDrawnInRenderOrder) {
    // Without the host's camera the list holds just the three added below, so whole orders can be
    // compared.
    m_seams.host.m_bWithCamera = false;
    Start();
    CallLog log;
    TestRoot root(log, "r");
    m_pClient->AddSceneRoot(&root);
    m_pClient->MakeCurrent(&root, true);
    const struct { int32_t type, update, render; } cameraSpecs[] = {{1, 3, 1}, {2, 1, 3}, {3, 2, 2}};
    for (const auto& s : cameraSpecs) {
        auto* pCamera = new TestCamera(log, s.type);
        pCamera->m_fUpdateOrder = s.update;
        pCamera->m_fRenderOrder = s.render;
        m_pClient->AddCamera(pCamera);
    }
    auto order = [&] {
        std::vector<int32_t> types;
        for (ICamera* pCamera : m_pClient->GetCameras())
            types.push_back(pCamera->GetType());
        return types;
    };
    // Each pass sorts the client's own list, lowest order first, so the list shows the order of
    // the last pass. Update orders 3, 1, 2 for types 1, 2, 3 give 2, 3, 1; render orders 1, 3, 2
    // then give 1, 3, 2.
    m_pClient->UpdateCameras();
    EXPECT_EQ(order(), (std::vector<int32_t>{2, 3, 1}));
    m_pClient->RenderCameras();
    EXPECT_EQ(order(), (std::vector<int32_t>{1, 3, 2}));
    m_pClient->RemoveSceneRoot(&root);
}

} // namespace
} // namespace clienttest
