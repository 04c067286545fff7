// The step queue every person's controller runs: a controller that records
// which hook ran on which step, driven frame by frame.
#include "crew/CHumanAIController.h"

#include "config/FrameValues.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace crewtest {
namespace {

// Each hook writes one line to the log, so a test compares whole frames as lists and sees the
// order as well as the fact of each call.
class RecordingController : public CHumanAIController {
public:
    void BeginStep(CONTROLLER_ACTION* pAction) override
    {
        Note("begin", pAction);
        // Sets the step's start and end from its duration. The end of a step is judged by this
        // clock, so a controller's BeginStep has to start it.
        StartStepClock(*pAction);
    }
    void UpdateStep(CONTROLLER_ACTION* pAction) override
    {
        // Noted before the callback runs, so that whatever the callback sets off comes later in
        // the log.
        Note("update", pAction);
        if (onUpdate)
            onUpdate(*pAction);
    }
    void EndStep(CONTROLLER_ACTION* pAction) override { Note("end", pAction); }
    // The callback may push steps. The update that called this hook then begins the first of them
    // in the same frame.
    void OnQueueEmpty() override
    {
        log.push_back("empty");
        if (onEmpty)
            onEmpty();
    }
    StringA GetStateName() const override
    {
        // The state is used as an index into this table; a state outside it, below 0 or from 2 on,
        // gives "UNKNOWN".
        static const char* const kNames[] = {"ST_IDLE", "ST_WALK"};
        return StateNameFrom(kNames, std::size(kNames), m_nState);
    }

    // Pushes a step and, when the controller stands idle, begins it as the
    // controllers' commands do.
    void Command(int nState, float fDuration)
    {
        // Has to be read before the push, since the queue is never empty after it.
        const bool bIdle = m_actions.IsEmpty();
        PushAction(Step(nState, fDuration));
        // Begins the queue's own record, not the temporary that was pushed. With a step already
        // running, the beginning is left to the update that ends it.
        if (bIdle)
            BeginStep(GetCurrentAction());
    }
    static CONTROLLER_ACTION Step(int nState, float fDuration)
    {
        CONTROLLER_ACTION action;
        action.state = nState;
        action.stepDuration = fDuration;
        // The name follows from the state, so a log line such as "begin 2 ani2" also shows that
        // state and animation came from one record.
        action.animation.ani = ("ani" + std::to_string(nState)).c_str();
        return action;
    }

    std::vector<std::string> log;
    std::function<void(CONTROLLER_ACTION&)> onUpdate;
    std::function<void()> onEmpty;
    int32_t m_nState = 0;

private:
    void Note(const char* pszHook, const CONTROLLER_ACTION* pAction)
    {
        log.push_back(std::string(pszHook) + " " + std::to_string(pAction->state) + " "
                      + pAction->animation.ani.c_str());
    }
};

class HumanControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame values are shared by the whole process, so they are kept here and put back in
        // TearDown.
        m_saved = CurrentFrame();
        CurrentFrame().fGameTime = 100.0f;
        // A controller starts out inactive, and an inactive one runs no hook at all.
        m_controller.SetActive(1);
    }
    void TearDown() override { CurrentFrame() = m_saved; }

    // One frame: the clock moves on, then the controller runs.
    std::vector<std::string> Frame(float dt = 0.1f)
    {
        CurrentFrame().fPrevGameTime = CurrentFrame().fGameTime;
        CurrentFrame().fGameTime += dt;
        // Leaves only this frame's hooks in the result; a "begin" logged by an earlier Command is
        // dropped here.
        m_controller.log.clear();
        m_controller.Update();
        return m_controller.log;
    }
    using Log = std::vector<std::string>;

    FrameValues m_saved;
    RecordingController m_controller;
};

TEST_F(HumanControllerTest, StepsRunInTheOrderPushedAndAPushNeverDisplacesTheRunningOne)
{
    // Begun at 100, the step is due at 100.25. The frames at 100.1 and 100.2 only update it, and
    // the one at 100.3 ends it.
    m_controller.Command(1, 0.25f);
    EXPECT_EQ(m_controller.log, Log({"begin 1 ani1"}));
    // The first step is running, so this one is only queued and logs no "begin" yet.
    m_controller.Command(2, 0.0f);
    m_controller.Command(3, CONTROLLER_ACTION::kOpenEnded);
    EXPECT_EQ(m_controller.GetCurrentAction()->state, 1);
    EXPECT_EQ(m_controller.GetActions().GetSize(), 3u);

    EXPECT_EQ(Frame(), Log({"update 1 ani1"}));
    EXPECT_EQ(Frame(), Log({"update 1 ani1"}));
    // The step's time is up: it ends and the next begins in the same frame.
    EXPECT_EQ(Frame(), Log({"update 1 ani1", "end 1 ani1", "begin 2 ani2"}));
    // A step of no duration lasts one frame.
    EXPECT_EQ(Frame(), Log({"update 2 ani2", "end 2 ani2", "begin 3 ani3"}));
    EXPECT_EQ(m_controller.GetStepEnd(), CHumanAIController::kOpenEnded);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(Frame(1.0f), Log({"update 3 ani3"})) << "an open-ended step waits to be finished";
}

TEST_F(HumanControllerTest, FinishStepEndsTheStepAtTheNextUpdateAndTheNextBeginsThen)
{
    m_controller.Command(1, CONTROLLER_ACTION::kOpenEnded);
    m_controller.Command(2, CONTROLLER_ACTION::kOpenEnded);
    EXPECT_EQ(Frame(), Log({"update 1 ani1"}));
    // Only brings the end forward. The next update still updates the step once before ending it.
    m_controller.FinishStep();
    EXPECT_EQ(m_controller.GetActions().GetSize(), 2u) << "nothing ends before the next update";
    EXPECT_EQ(Frame(), Log({"update 1 ani1", "end 1 ani1", "begin 2 ani2"}));
    // The start is the time of the frame that began the step, not the time it was pushed.
    EXPECT_EQ(m_controller.GetStepStart(), CurrentFrame().fGameTime);

    // A step may finish itself from its own update.
    m_controller.onUpdate = [this](CONTROLLER_ACTION& action) {
        if (action.state == 2)
            m_controller.FinishStep();
    };
    // Finishing from within the update takes effect in that same frame, because the end is tested
    // after the update hook. With nothing left to begin, the controller asks for work at once.
    EXPECT_EQ(Frame(), Log({"update 2 ani2", "end 2 ani2", "empty"}));
}

TEST_F(HumanControllerTest, AnIdleControllerAsksForWorkEveryFrameAndBeginsWhatItGetsAtOnce)
{
    m_controller.Command(1, 0.0f);
    EXPECT_EQ(Frame(), Log({"update 1 ani1", "end 1 ani1", "empty"}));
    EXPECT_EQ(Frame(), Log({"empty"}));
    EXPECT_EQ(Frame(), Log({"empty"})) << "the end time stays in the past";

    int nGiven = 0;
    m_controller.onEmpty = [&] {
        // Gives work on the first request only. Two steps are pushed in one go, and only the first
        // of them begins now.
        if (nGiven++ == 0) {
            m_controller.PushAction(RecordingController::Step(5, 0.15f));
            m_controller.PushAction(RecordingController::Step(6, CONTROLLER_ACTION::kOpenEnded));
        }
    };
    EXPECT_EQ(Frame(), Log({"empty", "begin 5 ani5"}));
    EXPECT_EQ(Frame(), Log({"update 5 ani5"}));
    // The step of 0.15 s outlasts the frame 0.1 s after its beginning and ends in the one at 0.2
    // s.
    EXPECT_EQ(Frame(), Log({"update 5 ani5", "end 5 ani5", "begin 6 ani6"}));
    // The open-ended step keeps the queue filled, so the controller has not asked again.
    EXPECT_EQ(nGiven, 1);
}

TEST_F(HumanControllerTest, AnInactiveControllerNeverEndsItsStep)
{
    m_controller.Command(1, 0.1f);
    m_controller.Command(2, 0.1f);
    m_controller.SetActive(0);
    // A hundred seconds pass, far beyond the 0.1 s of the step, without a hook being called.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Frame(5.0f).empty());
    EXPECT_EQ(m_controller.GetCurrentAction()->state, 1);
    m_controller.SetActive(1);
    // The clock was not held while inactive, so the step is long overdue: it gets one update and
    // ends in the first active frame.
    EXPECT_EQ(Frame(), Log({"update 1 ani1", "end 1 ani1", "begin 2 ani2"}));
}

TEST_F(HumanControllerTest, TheBaseAnswersAndStateNames)
{
    CHumanAIController base;
    EXPECT_EQ(base.IsActive(), 0);
    EXPECT_EQ(base.GetOwner(), nullptr);
    EXPECT_EQ(base.GetStepEnd(), CHumanAIController::kOpenEnded);
    // The plain controller accepts an animation with 1 but answers 0 to a script or a wait, which
    // are left to the derived controllers.
    EXPECT_EQ(base.PlayAnimation("wave", 1.0f, 0.2f), 1);
    EXPECT_EQ(base.PlayScript("salute", 1), 0);
    EXPECT_EQ(base.Wait(2.0f), 0);
    EXPECT_EQ(base.IsBusy(3), 0);
    EXPECT_EQ(base.GetReservedWord(), 0);
    EXPECT_TRUE(base.GetStateName().IsEmpty());
    EXPECT_TRUE(base.GetDescription().IsEmpty());
    // Active with nothing queued and no step begun: nothing ends.
    base.SetActive(1);
    base.Update();
    EXPECT_TRUE(base.GetActions().IsEmpty());

    struct Case {
        int32_t nState;
        const char* pszName;
    };
    // States 2 and -1 are the first values beyond either end of the two-name table.
    for (const Case& c : {Case{0, "ST_IDLE"}, Case{1, "ST_WALK"}, Case{2, "UNKNOWN"}, Case{-1, "UNKNOWN"}}) {
        m_controller.m_nState = c.nState;
        EXPECT_STREQ(m_controller.GetStateName().c_str(), c.pszName);
    }
    // The queue copies whole records.
    CONTROLLER_ACTION step = RecordingController::Step(7, 2.0f);
    step.vector = {1.0f, 2.0f, 3.0f};
    step.animation.loop = 1;
    m_controller.PushAction(step);
    // The queue was empty before the push, so the current action is the copy just made.
    const CONTROLLER_ACTION& queued = *m_controller.GetCurrentAction();
    EXPECT_EQ(queued.vector, step.vector);
    EXPECT_EQ(queued.animation.loop, 1);
    EXPECT_STREQ(queued.animation.ani.c_str(), "ani7");
}

} // namespace
} // namespace crewtest
