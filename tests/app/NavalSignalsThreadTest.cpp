// A vessel's AI thinks inside the hull body's physics step, which the
// multicore scheduler runs as a worker task: the signals the vessel passes on
// from it still reach their handlers on the main thread, in the frame's
// scene update (this file also runs in the thread-sanitizer build).
#include "ClientFixture.h"

#include "app/Multithreading/MulticoreFrameScheduler.h"
#include "app/Multithreading/SingleThreadedFrameScheduler.h"
#include "app/PhysicsSystemSeam.h"
#include "config/FrameValues.h"
#include "core/XmlDocument.h"
#include "naval/CNavalObject.h"
#include "naval/NavalServices.h"
#include "physics/PhysicsAPI.h"
#include "scene/SceneObjectRegistry.h"

#include "GameDataFolder.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace clienttest {
namespace {

// An AI that raises a sighting on every think.
struct SightingAI : INavalAI {
    void Update(float) override
    {
        nThinks.fetch_add(1);
        pVessel->RaiseAISignal(NavalStepEvent::EnemyDetect);
    }
    CNavalObject* pVessel = nullptr;
    std::atomic<int> nThinks{0};
};

struct SightingServices : INavalServices {
    INavalAI* CreateAI(CNavalObject& vessel) override
    {
        pAI = new SightingAI();
        pAI->pVessel = &vessel;
        return pAI;
    }
    SightingAI* pAI = nullptr;
};

class NavalSignalsThreadTest : public ClientFixture, public ::testing::WithParamInterface<Scheduler> {
protected:
    void SetUp() override
    {
        std::filesystem::copy(std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "NAVALS",
                              m_data.GameData() / "NAVALS", std::filesystem::copy_options::recursive);
        PhysicsAPI::DestroyInstance();
        ClientSeams::SetPhysics(&m_physics);
        NavalServices::Register(&m_services);
    }
    void TearDown() override
    {
        ClientFixture::TearDown();
        NavalServices::Register(nullptr);
        PhysicsAPI::DestroyInstance();
        ClearSceneObjectRegistry();
    }
    void StartWithScheduler()
    {
        Start();
        UseScheduler(GetParam() == Scheduler::Multicore);
        RunFrames(2); // the first frame loads the menu mission
    }
    // The torpedo boat in the running mission's scene.
    CNavalObject* LaunchBoat()
    {
        CRootObject* pRoot = m_seams.host.Root();
        CurrentFrame().Bind(*pRoot);
        auto* pBoat = new CNavalObject();
        XmlDocument doc(m_data.DataPath("NAVALS/Elco/def.xml"), false);
        pBoat->LoadXml(doc);
        pRoot->AttachChild(pBoat);
        CurrentFrame().Unbind();
        return pBoat;
    }

    testsupport::GameDataFolder m_data;
    PhysicsSystemSeam m_physics;
    SightingServices m_services;
};

TEST_P(NavalSignalsThreadTest, TheAIsSignalsReachTheirHandlersOnTheMainThread)
{
    StartWithScheduler();
    CNavalObject* pBoat = LaunchBoat();
    ASSERT_NE(m_services.pAI, nullptr);
    ASSERT_NE(pBoat->GetHullActor(), nullptr);
    const std::thread::id main = std::this_thread::get_id();
    int nHeard = 0;
    int nElsewhere = 0;
    pBoat->signalEnemyDetect.connect([&] {
        ++nHeard;
        nElsewhere += std::this_thread::get_id() != main ? 1 : 0;
    });
    RunFrames(120);
    EXPECT_GT(m_services.pAI->nThinks.load(), 2) << "the AI thinks in the hull's physics step";
    EXPECT_EQ(nElsewhere, 0);
    // Every think raised one sighting; all but the last frame's were heard.
    EXPECT_GE(nHeard + static_cast<int>(pBoat->GetWaitingStepEvents()), m_services.pAI->nThinks.load());
    EXPECT_GT(nHeard, 2);
}

INSTANTIATE_TEST_SUITE_P(Schedulers, NavalSignalsThreadTest,
                         ::testing::Values(Scheduler::Single, Scheduler::Multicore));

} // namespace
} // namespace clienttest
