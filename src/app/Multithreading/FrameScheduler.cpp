/*
 * Holds what the frame schedulers share: the pointer to the one made last, the binding of the
 * client's last scene root, the logic half of a frame, and the choice of variant. A variant's Tick
 * binds the root first, gives up the frame if there is none, and ends with RunLogicSteps.
 */
#include "app/Multithreading/FrameScheduler.h"

#include "config/FrameValues.h"
#include "app/GameClient.h"
#include "app/Multithreading/MulticoreFrameScheduler.h"
#include "app/Multithreading/SingleThreadedFrameScheduler.h"
#include "app/seams/ClientSeams.h"
#include "config/ISceneRoot.h"
#include "core/Logger.h"
#include "core/SystemUtils.h"

namespace {
constexpr const char* kFrameSchedulerLog = "Multithreading\\FrameScheduler";
} // namespace

FrameScheduler* FrameScheduler::s_pCurrent = nullptr;

FrameScheduler::FrameScheduler(CGameClient* pClient) : m_pClient(pClient) { s_pCurrent = this; }

FrameScheduler::~FrameScheduler() {
    // A scheduler made later may have taken the pointer over; destroying the older one must then
    // leave it alone.
    if (s_pCurrent == this)
        s_pCurrent = nullptr;
}

ISceneRoot* FrameScheduler::BindLastRoot() {
    ISceneRoot* pRoot = m_pClient->GetLastRoot();
    if (pRoot)
        m_pClient->MakeCurrent(pRoot, true);
    return pRoot;
}

void FrameScheduler::RunLogicSteps() {
    CGameClient& client = *m_pClient;
    client.SetInLogic(true);
    client.ProcessInput();
    // Input may have started a mission: its root updates in this same frame.
    ISceneRoot* pRoot = client.GetLastRoot();
    // BindLastRoot bound the root at the start of the frame, so binding again is needed only when
    // input has replaced it since.
    if (pRoot && pRoot != CurrentFrame().pRoot)
        client.MakeCurrent(pRoot, true);
    if (pRoot)
        pRoot->UpdateScene();
    ClientSeams::Network().Update();
    client.StepMissions();
    ClientSeams::Particles().PostStep(client.GetCameras());
    client.SetInLogic(false);
}

std::unique_ptr<FrameScheduler> CreateFrameScheduler(CGameClient* pClient) {
    return CreateFrameScheduler(pClient, GetProcessorCount());
}

std::unique_ptr<FrameScheduler> CreateFrameScheduler(CGameClient* pClient, int nProcessors) {
    // Either condition is enough: 8 processors with single_thread set still give the
    // single-threaded variant, as does a count of 1 or 0.
    if (nProcessors <= 1 || pClient->GetParams().single_thread) {
        Logger::Instance().Log(Logger::Notice, kFrameSchedulerLog, __LINE__, "Starting singlethreaded client...");
        return std::make_unique<MultithreadingFramework::SingleThreadedFrameScheduler>(pClient);
    }
    Logger::Instance().Log(Logger::Notice, kFrameSchedulerLog, __LINE__, "Starting multithreaded client...");
    return std::make_unique<MultithreadingFramework::MulticoreFrameScheduler>(pClient);
}
