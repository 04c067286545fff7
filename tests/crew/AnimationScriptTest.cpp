// Animation scripts: the timeline completed after reading, the action
// current at each moment, a run on a person with its body animation,
// expression and sentence, the end and the loop, and the crews' look-up.
#include "CrewFixture.h"

#include "crew/CAnimationScript.h"
#include "crew/CExpresser.h"
#include "crew/CSentence.h"
#include "crew/CTeamSlot.h"

#include <memory>
#include <string>

namespace {

using crewtest::CrewFixture;

// The fields go through the real reader under a root element, so a test gets a script whose
// timeline has been completed as any loaded one is. An empty string is allowed and gives a script
// with no actions.
std::unique_ptr<CAnimationScript> Script(const std::string& sFields)
{
    auto p = std::make_unique<CAnimationScript>();
    p->LoadFromString(("<?xml version=\"1.0\"?><root>" + sFields + "</root>").c_str());
    return p;
}

// Both durations and the start are written even when zero. An outer duration of 0 with an inner
// fAniDuration of 3 is how a test asks for the length to come from the body animation itself.
std::string Animation(const char* pszAni, float fStart, float fDuration, float fAniDuration = 0.0f)
{
    return "<animation><start_time val=\"" + std::to_string(fStart) + "\"/><duration val=\"" +
           std::to_string(fDuration) + "\"/><scaled_ani><ani>" + pszAni + "</ani><duration val=\"" +
           std::to_string(fAniDuration) + "\"/></scaled_ani></animation>";
}

TEST(AnimationScriptTest, ReadingCompletesTheTimeline)
{
    // Starts given as 0 are moved to the end of the action before: walk runs 0 to 1, run 1 to 3,
    // and stand takes its 3 seconds from the inner duration and ends at 6. The command lasts 9
    // seconds, longer than all the rest, so counting it by mistake would show in the total.
    const auto p = Script("<name>three</name>" + Animation("walk", 0, 1) + Animation("run", 0, 2) +
                          Animation("stand", 0, 0, 3) + "<expression><start_time val=\"2\"/><id val=\"1\"/>"
                          "<duration val=\"1\"/></expression><expression><id val=\"3\"/><duration val=\"0.5\"/>"
                          "</expression><command><start_time val=\"0\"/><duration val=\"9\"/></command>");
    EXPECT_EQ(p->name, "three");
    const float starts[] = {0.0f, 1.0f, 3.0f};
    const float durations[] = {1.0f, 2.0f, 3.0f};
    int i = 0;
    for (const ANIMATION_ACTION& action : p->animation) {
        EXPECT_FLOAT_EQ(action.start_time, starts[i]) << i;
        EXPECT_FLOAT_EQ(action.duration, durations[i]) << i;
        ++i;
    }
    // The checks inside the loop pass when the list is empty, so the count is what proves that
    // three actions were read.
    EXPECT_EQ(i, 3);
    // A late first start stays; the one after it follows its end.
    EXPECT_FLOAT_EQ(p->expression.At(0).start_time, 2.0f);
    // The second expression names no start; the first ends at 2 + 1 = 3, and that becomes its
    // start.
    EXPECT_FLOAT_EQ(p->expression.At(1).start_time, 3.0f);
    // The commands are neither completed nor counted.
    EXPECT_FLOAT_EQ(p->duration, 6.0f);
    EXPECT_EQ(p->command.GetSize(), 1u);
    // A longer own duration stays.
    EXPECT_FLOAT_EQ(Script("<duration val=\"8\"/>" + Animation("walk", 0, 1))->duration, 8.0f);
    // With no actions and no duration of its own, the script has length zero.
    EXPECT_FLOAT_EQ(Script("")->duration, 0.0f);
}

// The base for runs on a real person: a crew of one private who has a body mesh and a face, and a
// script of 6 seconds. Tests move the clock by hand and look at the first mesh channel to see
// which body animation is playing.
class AnimationScriptRunTest : public CrewFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base, so it is checked here before a
        // half-built scene is used.
        ASSERT_NO_FATAL_FAILURE(CrewFixture::SetUp());
        // The second script has a class nobody knows. It is there so that a test can tell a name
        // that is missing from a name that is found but cannot be made into a run.
        m_pCrew2 = &Crew("<script><clsid>simple_script</clsid><name>walk_run</name>" + Animation("walk", 0, 1) +
                         Animation("run", 0, 2) + Animation("stand", 0, 3) +
                         "<expression><id val=\"1\"/><prepare val=\"0.5\"/></expression></script>"
                         "<script><clsid>unknown</clsid><name>odd</name></script>" + Members(1, Private()));
        m_pMan = m_pCrew2->FindHumanById(0);
        ASSERT_NE(m_pMan, nullptr);
        ASSERT_NE(m_pMan->GetMainMesh(), nullptr);
        ASSERT_NE(m_pMan->GetExpresser(), nullptr);
    }
    // The clock is set first because the script reads the current time in its update. One call may
    // jump over several actions, with no updates in between.
    void At(CAnimationScript& script, float fTime)
    {
        CurrentFrame().fGameTime = fTime;
        script.Update();
    }
    StringA Channel0() const { return m_pMan->GetMainMesh()->GetChannel(0).sName; }

    CCrewManager* m_pCrew2 = nullptr;
    CHumanObject* m_pMan = nullptr;
};

TEST_F(AnimationScriptRunTest, ARunPlaysEachActionAtItsTimeAndStopsTheBodyAtTheEnd)
{
    // The clock is set before the run is made, since the run counts its time from that moment.
    CurrentFrame().fGameTime = 100.0f;
    std::unique_ptr<IHumanAnimScript> pRun = m_pCrew2->MakeScript("walk_run", *m_pMan, 0);
    ASSERT_NE(pRun, nullptr);
    auto& run = static_cast<CAnimationScript&>(*pRun);
    const struct {
        // The times lie on both sides of each border: at 0.9 walk still plays, at exactly 1.0 run
        // does, so an action owns its start but not its end. The last step, 5.9, is just short of
        // the whole 6 seconds.
        float t;
        const char* pszAni;
    } steps[] = {{0.0f, "walk"}, {0.9f, "walk"}, {1.0f, "run"}, {2.9f, "run"}, {3.0f, "stand"}, {5.9f, "stand"}};
    for (const auto& step : steps) {
        At(run, 100.0f + step.t);
        EXPECT_EQ(Channel0(), step.pszAni) << step.t;
        EXPECT_FALSE(run.IsDone()) << step.t;
    }
    EXPECT_EQ(m_pMan->GetExpresser()->GetExpression(), 1);
    // The end is tested at 6.1 rather than 6.0, which keeps float rounding at the border out of
    // the result.
    At(run, 106.1f);
    EXPECT_TRUE(run.IsDone());
    // The script does not merely fall silent at its end: it marks the channel as stopping,
    // otherwise the body would keep the last animation.
    EXPECT_NE(m_pMan->GetMainMesh()->GetChannel(0).dwFlags & HumanAnimChannel::kStop, 0u);
    // Unknown names and classes make no run.
    EXPECT_EQ(m_pCrew2->MakeScript("odd", *m_pMan, 0), nullptr);
    EXPECT_EQ(m_pCrew2->MakeScript("nothing", *m_pMan, 0), nullptr);
}

TEST_F(AnimationScriptRunTest, ALoopingRunStartsOverFromItsFirstAction)
{
    CurrentFrame().fGameTime = 200.0f;
    // The last argument is what differs from the run above: 1 makes it loop where 0 lets it end.
    std::unique_ptr<IHumanAnimScript> pRun = m_pCrew2->MakeScript("walk_run", *m_pMan, 1);
    auto& run = static_cast<CAnimationScript&>(*pRun);
    At(run, 203.5f);
    EXPECT_EQ(Channel0(), "stand");
    At(run, 206.5f);
    EXPECT_FALSE(run.IsDone());
    // The new pass starts at the time of the update that noticed the end, not at the exact end of
    // 206. The 0.5 seconds of overshoot are dropped, so 206.6 is 0.1 into the new pass and walk
    // plays.
    EXPECT_FLOAT_EQ(run.GetStartTime(), 206.5f);
    At(run, 206.6f);
    EXPECT_EQ(Channel0(), "walk");
}

TEST_F(AnimationScriptRunTest, AScriptEndedMidSentenceLeavesTheSpeechItsSentence)
{
    CSentence line;
    line.m_fDuration = 4.0f;
    MORF_TRACK& mouth = *line.m_mouthTracks.AddNew();
    // With a single key at time 0 the track holds 0.5 from then on, so the check at 1.0 below has
    // a known answer.
    mouth.m_keys.Add(MORF_KEY{0.0f, 0.5f});
    const std::string sPath = (m_dir.path() / "line.stc").string();
    ASSERT_TRUE(SaveSentenceFile(sPath.c_str(), line));
    // The second sentence names a file that does not exist; the first must be spoken all the same.
    auto pRun = Script("<sentence><name>" + sPath + "</name><speech_power val=\"3\"/></sentence>"
                       "<sentence><start_time val=\"0.5\"/><name>missing.stc</name></sentence>");
    CurrentFrame().fGameTime = 300.0f;
    // This script was read directly and not made by a crew, so the test has to start it on the man
    // itself.
    pRun->Start(m_pMan);
    pRun->Update();
    CExpresser& face = *m_pMan->GetExpresser();
    ASSERT_TRUE(face.IsSpeaking());
    // Face and run refer to the same sentence object, not to equal copies, which is why its
    // lifetime matters when the run goes.
    EXPECT_EQ(face.GetSentence(), pRun->GetSentence());
    EXPECT_FLOAT_EQ(face.GetSpeechPower(), 3.0f);
    EXPECT_FLOAT_EQ(face.GetSentence()->m_fDuration, 4.0f);
    // The run goes while the face still speaks its line.
    pRun.reset();
    // The update comes after the run is destroyed and reads the sentence again, so it would touch
    // freed memory if the run were its only owner.
    CurrentFrame().fGameTime = 301.0f;
    face.Update();
    EXPECT_TRUE(face.IsSpeaking());
    EXPECT_FLOAT_EQ(face.GetSentence()->m_mouthTracks[0].Evaluate(1.0f), 0.5f);
}

TEST_F(AnimationScriptRunTest, APostPlaysTheScriptOfItsMansCrewUntilItEnds)
{
    CMachineGunTeam& team = Team(*m_pCrew2, {"<name>g0</name>"});
    CTeamSlot& post = *team.GetTeamSlot(0);
    // The man must be at the post before it plays: the post finds the script by name through the
    // crew of the man who holds it.
    m_pMan->AssignToStation(&post);
    CurrentFrame().fGameTime = 400.0f;
    ASSERT_EQ(post.PlayScript("walk_run", 0), 1);
    EXPECT_EQ(post.GetState(), CTeamSlot::TS_SCRIPT);
    post.Update();
    EXPECT_EQ(Channel0(), "walk");
    // 1.5 seconds into the script falls in run, which lasts from 1 to 3. Only the post is updated
    // here, so it must be the post that drives the script.
    CurrentFrame().fGameTime = 401.5f;
    post.Update();
    EXPECT_EQ(Channel0(), "run");
    EXPECT_EQ(post.GetState(), CTeamSlot::TS_SCRIPT);
    // The script finishes in one frame, its step ends in the next.
    CurrentFrame().fGameTime = 406.5f;
    post.Update();
    post.Update();
    EXPECT_EQ(post.GetState(), CTeamSlot::TS_READY);
}

TEST_F(AnimationScriptRunTest, TheGlobalCrewsScriptsServeEveryCrew)
{
    // The call is made for its effect: the global crew must exist before another crew can fall
    // back on its scripts.
    CCrewManager::GetGlobalCrew();
    std::unique_ptr<CAnimationScript> pOwn = m_pCrew2->FindScript("walk_run");
    ASSERT_NE(pOwn, nullptr);
    std::unique_ptr<CAnimationScript> pShared = m_pCrew2->FindScript("point_ahead");
    ASSERT_NE(pShared, nullptr);
    EXPECT_EQ(pShared->animation.At(0).scaled_ani.ani, "point_right");
    EXPECT_FLOAT_EQ(pShared->duration, 1.5f);
    // The fall-back goes one way: a crew's own script is not found through the global crew.
    EXPECT_EQ(CCrewManager::GetGlobalCrew()->FindScript("walk_run"), nullptr);
}

} // namespace
