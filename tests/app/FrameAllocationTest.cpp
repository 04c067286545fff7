// Steady-state frames of the game client allocate nothing: the client's frame
// and tick, both frame schedulers, input polling with no events, the forum
// and a mission whose think does nothing; and the graphics seam's clear and
// present over a real device.
#include "AllocationCounter.h"
#include "ApiDeviceFixture.h"
#include "ClientTestSeams.h"
#include "GlDeviceFixture.h"
#include "TempDir.h"

#include "LogCapture.h"

#include "app/ApiGraphicsSeam.h"
#include "app/Multithreading/MulticoreFrameScheduler.h"
#include "app/Multithreading/SingleThreadedFrameScheduler.h"
#include "config/StartupSettings.h"
#include "platform/window/Dxut.h"
#include "render/dx9/CAPID3Ddx9c.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace clienttest;
using testsupport::AllocationWindow;
using testsupport::PrintFirstAllocation;

// The warm-up frames run uncounted, so the mission load in the first frame and buffers that grow
// on first use are over before counting starts. Both numbers enter the later checks: 50 + 200 =
// 250 thinks, frames and root updates.
constexpr int kWarmUpFrames = 50;
constexpr int kMeasuredFrames = 200;

// The task library starts its worker threads on demand, and each allocates
// as it starts: every worker joins one task here, before counting, so that
// none starts inside the window. Bounded, in case a worker never comes.
void StartAllWorkerThreads() {
    // This figure includes the calling thread, so with 4 threads the calling thread and 3 workers
    // are expected to meet in the loop below.
    const int nThreads = tbb::this_task_arena::max_concurrency();
    std::atomic<int> nArrived{0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The simple partitioner splits the range down to single indices, so 4 threads get 4 separate
    // bodies and none is handed two as one chunk.
    tbb::parallel_for(
        0, nThreads,
        [&](int) {
            ++nArrived;
            // A thread that waits here cannot take a second body, which leaves the others to
            // threads not yet started. After the deadline the bodies return with however many have
            // arrived.
            while (nArrived < nThreads && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        },
        tbb::simple_partitioner());
}

// Seams that do their work without recording it, so only the client's own
// allocations are counted.
class QuietCamera : public ICamera {
public:
    // The root is only pointed to, not owned; QuietHost passes its own root, and the cameras made
    // by QuietCameras have none.
    explicit QuietCamera(ISceneRoot* pRoot = nullptr) : m_pRoot(pRoot) {}
    int32_t GetType() const override { return 0x1; }
    void SetOrigin(const float3& vcOrigin) override { m_vcOrigin = vcOrigin; }
    ISceneRoot* GetSceneRoot() const override { return m_pRoot; }
    bool Update() override {
        ++m_nUpdates;
        return false;
    }
    void Render() override { ++m_nRenders; }

    ISceneRoot* m_pRoot;
    float3 m_vcOrigin;
    int m_nUpdates = 0;
    int m_nRenders = 0;
};

// A real root with a hundred children under it.
class QuietRoot : public CRootObject {
public:
    static constexpr int kChildren = 100;
    QuietRoot() {
        SetLayerMask(0xFFFFFFFFu);
        for (int i = 0; i < kChildren; ++i) {
            auto* pChild = new CAbstract3DObject();
            // The x coordinate is the child's index, so child 99 stands at (99, 0, 0), which the
            // test looks for after its frames.
            pChild->GetLocalPosition() = float3(float(i), 0.0f, 0.0f);
            // The qualified name calls the base class's attach directly and bypasses virtual
            // dispatch.
            CAbstract3DObject::AttachChild(pChild);
        }
    }
    // Counts the call and then does the real work, so the updates of the hundred children fall
    // inside the measured frames.
    void UpdateScene() override {
        ++m_nUpdates;
        CRootObject::UpdateScene();
    }
    int m_nUpdates = 0;
};

// Lets a unique_ptr hold a scene object: the pointer's reference is given back through Release,
// where the default deleter would call delete on it.
struct ReleaseQuietRoot {
    void operator()(CAbstract3DObject* pObject) const { pObject->Release(); }
};

// A mission whose think does nothing.
class IdleMission : public IMission {
public:
    explicit IdleMission(const StringA& sName) : m_sName(sName) {}
    const StringA& GetName() const override { return m_sName; }
    int32_t GetKind() const override { return m_nKind; }
    void SetKind(int32_t nKind) override { m_nKind = nKind; }
    ISceneRoot* GetRoot() const override { return m_pRoot; }
    bool HasThinkHook() const override { return true; }
    // The count shows that the measured frames did run the mission; frames that skipped it could
    // pass as free of allocations too.
    bool Think() override {
        ++m_nThinks;
        return true;
    }
    void ProcessScriptInput() override {}
    void RunScript() override {}

    StringA m_sName;
    int32_t m_nKind = -1;
    // Borrowed from the host, which fills it in SetMission and releases the root itself.
    ISceneRoot* m_pRoot = nullptr;
    int m_nThinks = 0;
};

// Owns the scene root and shares ownership of the mission. MakeRoot registers a root and its
// camera with the current client, and Destroy takes both out again, so both need a current client.
class QuietHost : public IMissionHost {
public:
    void Create() override { MakeRoot(); }
    RefPtr<IMission> CreateMission(const StringA& sName) override {
        RefPtr<IMission> pMission(new IdleMission(sName));
        // The host keeps its own reference so that the test can read the think count through
        // Mission() after the frames have run.
        m_pMission = pMission;
        return pMission;
    }
    // Keeps a root that exists, so a mission load goes on with the one from Create; a new one is
    // made only when there is none.
    void ReleaseCurrentMission() override {
        if (!m_pRoot)
            MakeRoot();
    }
    // The cast holds because CreateMission makes nothing but IdleMission objects. A null mission
    // must not be passed.
    void SetMission(const RefPtr<IMission>& pMission) override {
        static_cast<IdleMission*>(pMission.Get())->m_pRoot = m_pRoot.get();
    }
    ISceneRoot* GetSceneRoot() const override { return m_pRoot.get(); }
    // The client lets go of the root first, as current root, in its list and through its cameras;
    // only then is the reference released. In the other order the client would hold a pointer to a
    // root that may be gone. A second call returns early.
    void Destroy() override {
        m_pMission.Reset();
        if (!m_pRoot)
            return;
        CClient* pClient = CClient::Current();
        pClient->ResetCurrent();
        pClient->RemoveSceneRoot(m_pRoot.get());
        pClient->DestroyCamerasOfRoot(m_pRoot.get());
        m_pRoot.reset();
    }
    IdleMission* Mission() { return static_cast<IdleMission*>(m_pMission.Get()); }

    std::unique_ptr<QuietRoot, ReleaseQuietRoot> m_pRoot;
    RefPtr<IMission> m_pMission;

private:
    // The root comes first because the camera takes its address. The camera is set before the root
    // is added and made current, so the client does not meet a root without one.
    void MakeRoot() {
        m_pRoot.reset(new QuietRoot());
        CClient* pClient = CClient::Current();
        m_pRoot->SetCamera(pClient->AddCamera(new QuietCamera(m_pRoot.get())));
        pClient->AddSceneRoot(m_pRoot.get());
        pClient->MakeCurrent(m_pRoot.get(), true);
    }
};

// Not ready until the client initialises it, and ready from then on.
struct QuietGui : GuiSeam {
    bool IsReady() const override { return m_bReady; }
    void Initialize(const StringA&) override { m_bReady = true; }
    bool m_bReady = false;
};

struct QuietParticles : ParticleSeam {
    bool IsEnabled() const override { return true; }
};

struct QuietCameras : CameraSeam {
    ICamera* CreateMainCamera() override { return new QuietCamera(); }
    ICamera* CreateReflectCamera(int32_t, const RenderTargetSet*, ICamera*) override { return new QuietCamera(); }
};

class FrameAllocations : public ::testing::Test {
protected:
    void SetUp() override {
        // A window, so the input system polls real devices (that see no events).
        ASSERT_TRUE(dxut::Init({"-windowed"})) << dxut::LastError();
        ASSERT_TRUE(dxut::CreateWindow("Korvane")) << dxut::LastError();
        // The seams receive addresses of the fixture's members, and they must be registered before
        // Start, since the client calls its host while it is being built.
        ClientSeams::SetGui(&m_gui);
        ClientSeams::SetParticles(&m_particles);
        ClientSeams::SetCameras(&m_cameras);
        ClientSeams::SetMissions(&m_host);
    }
    void TearDown() override {
        // The client goes first because its destructor still calls the seams, the host's Destroy
        // among them. The seams are reset next, events left in the queue are dropped so that the
        // next test does not read them, and the window goes last.
        m_pClient.reset();
        ClientSeams::ResetAll();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        dxut::Reset();
    }
    void Start(bool bSingleThread) {
        m_pClient = std::make_unique<CGameClient>(TestParams());
        m_pClient->SetTimeSource(&m_time);
        m_time.m_fPerRead = 0.016;
        GainFocus();
        if (bSingleThread)
            m_pClient->SetFrameScheduler(
                std::make_unique<MultithreadingFramework::SingleThreadedFrameScheduler>(m_pClient.get()));
        else
            m_pClient->SetFrameScheduler(
                std::make_unique<MultithreadingFramework::MulticoreFrameScheduler>(m_pClient.get()));
    }
    // The focused window's devices are acquired and read every frame.
    static void GainFocus() {
        // The focus event is written by hand and queued, so the devices are read even if the
        // desktop gives the test's window no focus.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(dxut::GetHWND());
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        SDL_PushEvent(&e);
    }
    // The order matters: start the workers, warm up, then open the window. The measured loop makes
    // no assertions, so that the test framework's own work stays out of the count.
    int CountFrameAllocations() {
        StartAllWorkerThreads();
        for (int i = 0; i < kWarmUpFrames; ++i)
            EXPECT_TRUE(m_pClient->Frame());
        AllocationWindow window;
        for (int i = 0; i < kMeasuredFrames; ++i)
            m_pClient->Frame();
        return window.Stop();
    }
    testsupport::LogCapture m_logCapture;
    QuietGui m_gui;
    QuietParticles m_particles;
    QuietCameras m_cameras;
    QuietHost m_host;
    FakeTime m_time;
    std::unique_ptr<CGameClient> m_pClient;
};

TEST_F(FrameAllocations, SteadyFramesAllocateNothingOnEitherScheduler) {
    for (const bool bSingleThread : {false, true}) {
        SCOPED_TRACE(bSingleThread ? "single-threaded" : "multicore");
        Start(bSingleThread);
        const int nAllocations = CountFrameAllocations();
        EXPECT_EQ(nAllocations, 0);
        if (nAllocations != 0)
            PrintFirstAllocation();
        // Zero allocations prove little if the frames did nothing, so the counts below show that
        // mission, client and root each went through all 250 frames.
        ASSERT_NE(m_host.Mission(), nullptr);
        EXPECT_EQ(m_host.Mission()->m_nThinks, kWarmUpFrames + kMeasuredFrames) << "the mission ran every frame";
        EXPECT_EQ(m_pClient->GetFrameRate().GetTotalFrames(), kWarmUpFrames + kMeasuredFrames);
        ASSERT_NE(m_host.m_pRoot, nullptr);
        EXPECT_EQ(m_host.m_pRoot->m_nUpdates, kWarmUpFrames + kMeasuredFrames);
        const CAbstract3DObject* pLast = m_host.m_pRoot->GetChild(QuietRoot::kChildren - 1);
        ASSERT_NE(pLast, nullptr);
        EXPECT_EQ(pLast->GetWorldMatrixRelative().Translation(), float3(QuietRoot::kChildren - 1, 0.0f, 0.0f))
            << "every child of the root was updated";
        // The old client must be gone before Start builds the next one, because Start would
        // otherwise construct the new client while the old still exists.
        m_pClient.reset();
    }
}

// The clear that starts a frame and the present that ends it, through the
// graphics API's Direct3D 9 back end over the GL device.
using GraphicsSeamAllocations = apitest::ApiDeviceFixture;

TEST_F(GraphicsSeamAllocations, ClearAndPresentAllocateNothing) {
    ApiGraphicsSeam seam(*m_pApi, "");
    for (int i = 0; i < kWarmUpFrames; ++i) {
        seam.BeginFrame();
        seam.Present();
    }
    // Opened only after 50 pairs of clear and present, so what the seam and the device set up on
    // first use is not counted.
    AllocationWindow window;
    for (int i = 0; i < kMeasuredFrames; ++i) {
        seam.BeginFrame();
        seam.Present();
    }
    const int nAllocations = window.Stop();
    EXPECT_EQ(nAllocations, 0);
    if (nAllocations != 0)
        PrintFirstAllocation();
}

} // namespace
