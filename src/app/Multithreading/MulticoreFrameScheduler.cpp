#include "app/Multithreading/MulticoreFrameScheduler.h"

#include "config/FrameValues.h"
#include "app/GameClient.h"
#include "app/seams/ClientSeams.h"
#include "config/ISceneRoot.h"

#include <atomic>
#include <cstdint>

namespace {

// The task library orders a spawn before the task and a task before the join;
// these two counters state the same order in code we build, so that the
// thread checker (which cannot see inside the library) sees it too.
std::atomic<uint32_t> s_aSpawned{0};
std::atomic<uint32_t> s_aFinished{0};

void BeforeSpawn() { s_aSpawned.fetch_add(1, std::memory_order_release); }
void TaskBegins() { (void)s_aSpawned.load(std::memory_order_acquire); }
void TaskEnds() { s_aFinished.fetch_add(1, std::memory_order_release); }
void AfterJoin() { (void)s_aFinished.load(std::memory_order_acquire); }

} // namespace

void TickPhysicsTask::execute() const {
    TaskBegins();
    // The main thread binds the root before spawning and leaves its clock
    // alone until the join.
    ISceneRoot* pRoot = CurrentFrame().pRoot;
    if (pRoot && !pRoot->Clock().bPaused)
        ClientSeams::Physics().Step();
    TaskEnds();
}

void TickParticlesTask::execute() const {
    TaskBegins();
    ParticleSeam& particles = ClientSeams::Particles();
    if (!pClient->IsNotDrawn() && particles.IsEnabled())
        particles.PreStep();
    TaskEnds();
}

namespace MultithreadingFramework {

MulticoreFrameScheduler::MulticoreFrameScheduler(CGameClient* pClient)
    : FrameScheduler(pClient), m_arena(tbb::task_arena::automatic), m_pGroup(std::make_unique<tbb::task_group>()) {
    m_arena.initialize();
}

MulticoreFrameScheduler::~MulticoreFrameScheduler() {
    Join();
    m_arena.terminate();
}

void MulticoreFrameScheduler::Join() {
    m_arena.execute([this] { m_pGroup->wait(); });
    AfterJoin();
}

void MulticoreFrameScheduler::Tick() {
    ISceneRoot* pRoot = BindLastRoot();
    if (!pRoot)
        return;
    CGameClient& client = *m_pClient;
    BeforeSpawn();
    m_arena.execute([this] {
        m_pGroup->run(TickPhysicsTask{m_pClient});
        m_pGroup->run(TickParticlesTask{m_pClient});
    });
    ParticleSeam& particles = ClientSeams::Particles();
    const bool bDrawn = !client.IsNotDrawn();
    if (bDrawn) {
        pRoot->ApplyLights();
        client.CollectCameras();
        Join();
        particles.Update();
        particles.PrepareCameras(client.GetCameras());
        client.RenderCameras();
    }
    client.StepGui();
    if (!bDrawn) {
        Join();
        particles.Update();
    }
    RunLogicSteps();
}

} // namespace MultithreadingFramework
