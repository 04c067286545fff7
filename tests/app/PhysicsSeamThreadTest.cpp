// The real physics system behind the client's seam: set up at every mission
// switch and stepped by both schedulers (on a TBB task in the multicore one;
// this file also runs in the thread-sanitizer build).
#include "ClientFixture.h"

#include "app/Multithreading/MulticoreFrameScheduler.h"
#include "app/Multithreading/SingleThreadedFrameScheduler.h"
#include "app/PhysicsSystemSeam.h"
#include "app/seams/StartupSeams.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Sdk.h"
#include "world/CBuoyancySolverObject.h"

namespace clienttest {
namespace {

enum class PhysicsVariant { Single, Multicore };

class PhysicsSeamThreadTest : public ClientFixture, public ::testing::WithParamInterface<PhysicsVariant> {
protected:
    void SetUp() override
    {
        PhysicsAPI::DestroyInstance();
        ClientSeams::SetPhysics(&m_physics);
    }
    void TearDown() override
    {
        ClientFixture::TearDown();
        PhysicsAPI::DestroyInstance();
    }
    void StartWithScheduler()
    {
        Start();
        UseScheduler(GetParam() == PhysicsVariant::Multicore);
        RunFrames(2); // the first frame loads the menu mission
    }

    PhysicsSystemSeam m_physics;
};

TEST_P(PhysicsSeamThreadTest, MissionSwitchSetsTheSceneUpAndFramesStepIt)
{
    StartWithScheduler();
    PhysicsAPI& api = PhysicsAPI::Instance();
    ASSERT_TRUE(api.IsInitialized());
    EXPECT_TRUE(m_logCapture.Contains("Physics initialized"));
    auto pBox = std::make_unique<CPhysActor>(3, false, true);
    rigid::ShapeDesc box;
    box.type = rigid::ShapeType::Box;
    pBox->GetSDKActor()->createShape(box);
    int nSteps = 0;
    api.m_sigPostStep.connect([&](float) { ++nSteps; });
    RunFrames(30);
    EXPECT_GT(nSteps, 0);
    EXPECT_LT(pBox->GetGlobalPoseSDK().Translation().y, 0.0f);
    pBox.reset();
    m_pClient->SwitchMission("menu");
    EXPECT_TRUE(api.IsInitialized());
    EXPECT_EQ(api.GetActorCount(), 0u);
}

TEST_P(PhysicsSeamThreadTest, BuoyancySolverStandsUnderEachMissionRoot)
{
    StartWithScheduler();
    CBuoyancySolverObject* pSolver = m_physics.GetBuoyancySolverObject();
    for (int nSwitch = 0; nSwitch < 2; ++nSwitch) {
        CAbstract3DObject* pRoot = m_seams.host.Root();
        ASSERT_NE(pRoot, nullptr);
        EXPECT_EQ(pSolver->GetParent(), pRoot);
        EXPECT_EQ(pRoot->FindChild("buoyancy_solver"), pSolver);
        m_pClient->SwitchMission("menu");
        RunFrames(2);
    }
}

// The probe runs before the launcher shows: it makes the library and no scene.
TEST_P(PhysicsSeamThreadTest, ProbeMakesAndReleasesTheLibraryOnceAndNoScene)
{
    int nError = -1;
    const uint64_t nScenes = rigid::Sdk::ScenesMade();
    EXPECT_TRUE(PhysicsSystemSeam::Probe(nError));
    EXPECT_EQ(nError, 0);
    EXPECT_EQ(rigid::Sdk::ScenesMade(), nScenes);
    StartupSeams::SetPhysicsProbe(&PhysicsSystemSeam::Probe);
    EXPECT_TRUE(StartupSeams::ProbePhysics(nError));
    StartupSeams::ResetAll();
}

INSTANTIATE_TEST_SUITE_P(Schedulers, PhysicsSeamThreadTest,
                         ::testing::Values(PhysicsVariant::Single, PhysicsVariant::Multicore));

} // namespace
} // namespace clienttest
