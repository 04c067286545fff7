// The frame scheduler's order of work, single-threaded and on TBB tasks.
// Every test here also runs in the thread-sanitizer build.
#include "ClientFixture.h"

#include "config/FrameValues.h"
#include "app/Multithreading/MulticoreFrameScheduler.h"
#include "app/Multithreading/SingleThreadedFrameScheduler.h"

namespace clienttest {
namespace {

using Calls = std::vector<std::string>;

enum class Variant { Single, Multicore };

class FrameSchedulerThreadTest : public ClientFixture, public ::testing::WithParamInterface<Variant> {
protected:
    // Leaves the menu mission loaded with two thinks behind it; the think counts expected further
    // down start from that 2.
    void StartWithScheduler() {
        Start();
        UseScheduler(GetParam() == Variant::Multicore);
        RunFrames(2); // the first frame loads the menu mission
    }
    // Looks the root up at each call, so after a mission switch it gives the new root. A reference
    // taken earlier still names the old one.
    TestRoot& Root() { return *m_seams.host.Root(); }
};

// Gives the position of the first match, or calls.size() when the call is absent. In the tests,
// "less than size" therefore means the call was made and "equal to size" means it was not.
size_t IndexOf(const Calls& calls, const std::string& sCall) {
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), sCall) - calls.begin());
}


TEST_P(FrameSchedulerThreadTest, DrawnFrameRunsTheTickInOrder) {
    StartWithScheduler();
    const Calls calls = RunFrames(1);
    const Calls head = {"graphics.begin", "camera.update"};
    // Everything from the particle update on runs on the main thread, in one order for both variants.
    const Calls tail = {"particles.update", "particles.prepare", "root.beginrender", "camera.render",
                        "root.endrender", "graphics.targets", "gui.frame", "mission.input", "root.update:root1",
                        "network.update", "think:menu", "particles.post", "graphics.present"};
    // With one thread the whole frame has a single valid order, so all 19 calls are compared: the
    // 2 of the head and 17 more. Physics and the particle pre-step come ahead of the particle
    // update here, and the light pass after it.
    if (GetParam() == Variant::Single) {
        Calls expected = head;
        for (const char* pszCall : {"physics.step", "particles.prestep", "particles.update", "root.lights",
                                    "particles.prepare", "root.collect", "root.beginrender", "camera.render",
                                    "root.endrender", "graphics.targets", "gui.frame", "mission.input",
                                    "root.update:root1", "network.update", "think:menu", "particles.post",
                                    "graphics.present"})
            expected.push_back(pszCall);
        EXPECT_EQ(calls, expected);
        return;
    }
    // Multicore: the two tasks overlap the light pass and the culling, and
    // are joined before the particle update.
    ASSERT_EQ(calls.size(), head.size() + 4 + tail.size());
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 2), head);
    // Positions 2 to 5 hold the four calls whose order may change between runs. Only the light
    // pass before the culling is fixed, and that has to be checked before the sort, which destroys
    // the recorded order. Sorting then allows a comparison by content alone.
    Calls overlap(calls.begin() + 2, calls.begin() + 6);
    EXPECT_LT(IndexOf(overlap, "root.lights"), IndexOf(overlap, "root.collect"));
    std::sort(overlap.begin(), overlap.end());
    EXPECT_EQ(overlap, (Calls{"particles.prestep", "physics.step", "root.collect", "root.lights"}));
    EXPECT_EQ(Calls(calls.begin() + 6, calls.end()), tail);
}

// A pause stops the simulation but not the rest of the tick: input, root update, network and
// thinks go on, so a paused game can still react.
TEST_P(FrameSchedulerThreadTest, PausedRootSkipsOnlyThePhysicsStep) {
    StartWithScheduler();
    Root().Pause();
    const Calls calls = RunFrames(1);
    EXPECT_EQ(IndexOf(calls, "physics.step"), calls.size());
    for (const char* pszCall : {"mission.input", "root.update:root1", "network.update", "think:menu", "particles.post"})
        EXPECT_LT(IndexOf(calls, pszCall), calls.size()) << pszCall;
}

TEST_P(FrameSchedulerThreadTest, WithoutSceneRootTheTickDoesNothing) {
    StartWithScheduler();
    m_pClient->RemoveSceneRoot(&Root());
    // Empties the log, so that what is compared below comes from the direct Tick call and not from
    // start-up or the removal of the root.
    m_seams.log.Take();
    m_pClient->GetFrameScheduler()->Tick();
    EXPECT_EQ(m_seams.log.Take(), Calls{});
    // The tick's early way out must not leave the client marked as inside its logic.
    EXPECT_FALSE(m_pClient->IsInLogic());
}

TEST_P(FrameSchedulerThreadTest, MissionStartedByInputUpdatesItsRootInTheSameFrame) {
    StartWithScheduler();
    TestMission* pMenu = m_seams.host.Mission(0);
    pMenu->m_onInput = [this, pMenu] {
        pMenu->m_onInput = nullptr;
        m_pClient->LoadMission("harbour", false);
    };
    // This works because mission input comes before the root update in the tick: the load replaces
    // root1 by root2 in between, and the update then meets the new root.
    const Calls calls = RunFrames(1);
    const size_t nLoad = IndexOf(calls, "script.run:harbour");
    ASSERT_LT(nLoad, calls.size());
    EXPECT_EQ(IndexOf(calls, "root.update:root1"), calls.size()) << "the ended root is not updated";
    EXPECT_GT(IndexOf(calls, "root.update:root2"), nLoad);
    EXPECT_LT(IndexOf(calls, "think:harbour"), calls.size());
    // The frame's shared values must point to the new root too, since code that reads them would
    // otherwise go on using the ended one.
    EXPECT_EQ(CurrentFrame().pRoot, m_seams.host.Root());
}

TEST_P(FrameSchedulerThreadTest, FrameNotDrawnSkipsDrawing) {
    StartWithScheduler();
    // The camera decides whether the frame is drawn; the cast holds because the test seams put a
    // TestCamera on the root.
    static_cast<TestCamera*>(Root().GetCamera())->m_bSkipFrames = true;
    const Calls calls = RunFrames(1);
    for (const char* pszCall : {"particles.prestep", "root.lights", "root.collect", "camera.render", "graphics.present"})
        EXPECT_EQ(IndexOf(calls, pszCall), calls.size()) << pszCall;
    // Only the multicore tick still runs the particle update after its join.
    EXPECT_EQ(IndexOf(calls, "particles.update") < calls.size(), GetParam() == Variant::Multicore);
    // Game logic does not depend on drawing: the simulation and the mission's think run in a
    // skipped frame as well.
    EXPECT_LT(IndexOf(calls, "physics.step"), calls.size());
    EXPECT_LT(IndexOf(calls, "think:menu"), calls.size());
}

TEST_P(FrameSchedulerThreadTest, ManyFramesStepPhysicsOncePerFrame) {
    StartWithScheduler();
    const Calls calls = RunFrames(200);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "physics.step"), 200);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "particles.prestep"), 200);
    // 200 frames here and the 2 from StartWithScheduler make 202.
    EXPECT_EQ(m_seams.host.Mission(0)->m_nThinks, 202);
    // Nothing is asserted for the multicore variant, because TBB is free to run a task on a worker
    // or on the thread that waits for it.
    if (GetParam() == Variant::Single) {
        EXPECT_EQ(m_seams.physics.m_nOffMain.load(), 0);
    }
}

TEST_P(FrameSchedulerThreadTest, SwitchAskedFromThinkRunsAfterTheThinksInOneOrder) {
    StartWithScheduler();
    TestMission* pMenu = m_seams.host.Mission(0);
    pMenu->m_onThink = [this, pMenu] {
        pMenu->m_onThink = nullptr;
        m_pClient->RequestMissionLoad("harbour");
        // Marks the moment the request returns. It stands before the first call of the switch in
        // the expected list, which shows that the request only notes the mission and the think
        // finishes undisturbed.
        m_seams.log.Add("think.requested");
    };
    const Calls calls = RunFrames(1);
    const size_t nThink = IndexOf(calls, "think:menu");
    ASSERT_LT(nThink, calls.size());
    // The + 1 leaves out think:menu itself, so the list begins with what the callback logged.
    const Calls afterThink(calls.begin() + static_cast<std::ptrdiff_t>(nThink) + 1, calls.end());
    // The same switch for both variants: load screen, tear-down, creation, clean-up.
    const Calls expected = {"think.requested", "gui.noscreen", "gui.hidecursor", "gui.init:harbour",
                            "sound.fadeswitch", "sound.second", "host.release", "gui.minimap", "physics.reset",
                            "particles.drop", "host.mission:harbour", "sound.fade", "sound.reset", "host.set",
                            "root.click", "particles.emitters", "physics.setup", "services.crew",
                            "host.flagcamera", "script.run:harbour", "services.bullets", "services.idle",
                            "graphics.textures", "gui.closeloading", "gui.screen:0", "particles.post",
                            "graphics.present"};
    EXPECT_EQ(afterThink, expected);
    EXPECT_EQ(m_pClient->GetCurrentMissionName(), "harbour");
    EXPECT_EQ(m_pClient->GetRunningMissions().GetSize(), 1u);

    // A further frame shows the switch is complete: only the new mission thinks, and the old one
    // stays at 3 thinks, two from the start and one from the frame that asked.
    const Calls next = RunFrames(1);
    EXPECT_LT(IndexOf(next, "think:harbour"), next.size());
    EXPECT_EQ(IndexOf(next, "think:menu"), next.size());
    EXPECT_EQ(pMenu->m_nThinks, 3);
}

// The generator gives the two variants readable names in the test list in place of the indices 0
// and 1.
INSTANTIATE_TEST_SUITE_P(Variants, FrameSchedulerThreadTest, ::testing::Values(Variant::Single, Variant::Multicore),
                         [](const auto& info) { return info.param == Variant::Single ? "Single" : "Multicore"; });

TEST(FrameSchedulerChoice, MulticoreOnlyWithSeveralProcessorsAndSingleThreadCleared) {
    testsupport::LogCapture log;
    RecordingSeams seams;
    // Both conditions have to hold for the multicore scheduler: one processor rules it out, and so
    // does the single-thread flag with four. Only the last row meets both.
    const struct { int processors; bool singleThread; bool multicore; } cases[] = {
        {1, false, false}, {4, true, false}, {4, false, true}};
    for (const auto& c : cases) {
        INITIAL_PARAMS params = TestParams();
        params.single_thread = c.singleThread;
        CGameClient client(params);
        auto pScheduler = CreateFrameScheduler(&client, c.processors);
        // A scheduler is the current one for as long as it lives; once it is destroyed below,
        // Current() gives null again and not a stale pointer.
        EXPECT_EQ(FrameScheduler::Current(), pScheduler.get());
        const bool bMulticore =
            dynamic_cast<MultithreadingFramework::MulticoreFrameScheduler*>(pScheduler.get()) != nullptr;
        EXPECT_EQ(bMulticore, c.multicore) << c.processors << " " << c.singleThread;
        EXPECT_TRUE(log.Contains(c.multicore ? "Starting multithreaded client..." : "Starting singlethreaded client..."));
        pScheduler.reset();
        EXPECT_EQ(FrameScheduler::Current(), nullptr);
    }
}

} // namespace
} // namespace clienttest
