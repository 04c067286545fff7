// The film reel: bars that slide in and out in real time with one signal at
// each end, the scene root told when they have gone, and subtitles queued
// without overlaps and shown at their game times.
#include "ScreenFixture.h"

#include "gui/Label.h"
#include "screens/ReelScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using screenstest::ScreenFixture;

class ReelScreenTest : public ScreenFixture {
protected:
    // The base set-up runs first because it creates m_screen and m_pRoot, and a fatal failure
    // there ends this method before either pointer is used. The three handlers share one log, so a
    // test checks the order between the reel's signals and the root's as well as how often they
    // fire.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        Gui::ReelScreen& reel = m_screen->getReelScreen();
        reel.signalExpanded.connect([this] { m_log.push_back("expanded@" + Height()); });
        reel.signalCollapsed.connect([this] { m_log.push_back("collapsed@" + Height()); });
        // This signal is expected once the bars have gone, not when they open: the log gains
        // "root" after "collapsed@0" and none after "expanded@10".
        m_pRoot->signalReelExpand.connect([this] { m_log.push_back("root"); });
    }
    // The cast drops the fraction, so a bar at 9.5 would log as 9, and "expanded@10" shows that
    // the full height was reached when the signal fired.
    std::string Height() const { return std::to_string(int(m_screen->getReelScreen().barHeight())); }
    Gui::ReelScreen& Reel() const { return m_screen->getReelScreen(); }

    std::vector<std::string> m_log;
};

// 0.08 s of real time moves the bars half a unit, exactly.
constexpr float kStep = 0.08f;

TEST_F(ReelScreenTest, OpeningTakesOnePointSixRealSecondsAndClosingAsLong)
{
    // With the root paused and a game-time scale of 0 in the runs below, real time alone can move
    // the bars.
    m_pRoot->Pause();
    m_screen->beginReel();
    EXPECT_TRUE(m_screen->isReelRunning());
    EXPECT_EQ(Reel().parentContainer(), m_screen.Get());
    // 1.52 s is 19 frames of half a unit, which leaves the bars at 9.5, one frame short of the
    // signal.
    Run(1.6f - kStep, kStep, 0.0f);
    EXPECT_FLOAT_EQ(Reel().barHeight(), 9.5f);
    EXPECT_TRUE(m_log.empty());
    // The first of these three frames reaches 10; the other two would show a repeated signal.
    Run(kStep * 3.0f, kStep, 0.0f);
    EXPECT_EQ(m_log, std::vector<std::string>{"expanded@10"}) << "once, on the frame that reaches 10";
    EXPECT_TRUE(Reel().subtitleLabel().visibleFlag());

    m_screen->endReel();
    EXPECT_FALSE(m_screen->isReelRunning());
    EXPECT_FALSE(Reel().subtitleLabel().visibleFlag());
    // Twenty frames close the bars and two more follow, again to catch a repeat.
    Run(1.6f + kStep * 2.0f, kStep, 0.0f);
    EXPECT_EQ(m_log, (std::vector<std::string>{"expanded@10", "collapsed@0", "root"}));
    EXPECT_EQ(m_framework.returns, 1) << "the HUD's screen comes back";
    EXPECT_FALSE(Reel().visibleFlag());
}

TEST_F(ReelScreenTest, AReversalMidwayFiresNeitherEndsSignal)
{
    m_screen->beginReel();
    // Ten frames bring the bars to 5, five frames back leave 2.5, and five forward give 5 again,
    // so neither 0 nor 10 is reached after the start.
    Run(0.8f, kStep);
    m_screen->endReel();
    Run(0.4f, kStep);
    EXPECT_FLOAT_EQ(Reel().barHeight(), 2.5f) << "back from where it stood";
    EXPECT_TRUE(m_log.empty());
    m_screen->beginReel();
    Run(0.4f, kStep);
    EXPECT_FLOAT_EQ(Reel().barHeight(), 5.0f);
    EXPECT_TRUE(m_log.empty());
}

// A second reel after the first has gone shows its bars again.
TEST_F(ReelScreenTest, ASecondReelRunsLikeTheFirst)
{
    for (int reel = 0; reel < 2; ++reel) {
        m_screen->beginReel();
        EXPECT_TRUE(Reel().visibleFlag()) << reel;
        Run(1.6f, kStep);
        m_screen->endReel();
        Run(1.6f, kStep);
    }
    EXPECT_EQ(m_log, (std::vector<std::string>{"expanded@10", "collapsed@0", "root", "expanded@10", "collapsed@0",
                                               "root"}));
}

TEST_F(ReelScreenTest, QueuedSubtitlesNeverOverlap)
{
    // At game time 0 the delays passed below are also the start times.
    CurrentFrame().fGameTime = 0.0f;
    Reel().queueSubtitle("A", 2.0f, 4.0f);
    Reel().queueSubtitle("B", 4.0f, 5.0f);
    // A was queued for 2 to 6 and was cut at 4 by B. C starts at 3, so it goes between them: A now
    // ends at 3, and C, due to last until 8, ends at 4 where B starts. D ends at 1.5, before A,
    // and keeps its full half second.
    Reel().queueSubtitle("C", 3.0f, 5.0f);
    Reel().queueSubtitle("D", 1.0f, 0.5f);
    const struct {
        const char* text;
        float start;
        float end;
    } expected[] = {{"D", 1.0f, 1.5f}, {"A", 2.0f, 3.0f}, {"C", 3.0f, 4.0f}, {"B", 4.0f, 9.0f}};
    // A fatal check, because the loop below advances the iterator once per expected row and would
    // run past a shorter queue.
    ASSERT_EQ(Reel().queue().size(), std::size(expected));
    auto it = Reel().queue().begin();
    for (const auto& row : expected) {
        EXPECT_STREQ(it->text.c_str(), row.text);
        EXPECT_FLOAT_EQ(it->start, row.start) << row.text;
        EXPECT_FLOAT_EQ(it->end, row.end) << row.text;
        ++it;
    }
}

TEST_F(ReelScreenTest, SubtitlesShowAtTheirGameTimesAndTheLatestDueWins)
{
    m_screen->beginReel();
    Reel().queueSubtitle("first", 1.0f, 1.0f);
    Reel().queueSubtitle("second", 1.5f, 1.5f);
    Reel().queueSubtitle("third", 4.0f, 1.0f);
    const Gui::Label& label = Reel().subtitleLabel();
    // Game time goes to 0.5 here, then to 2.0, 2.6, 3.1 and 4.1 with the frames below, while the
    // subtitles start at 1, 1.5 and 4.
    Frame(0.1f, 0.5f);
    EXPECT_TRUE(label.getText().IsEmpty());
    // A long frame passes both the first and the second start: the second
    // shows and the first is dropped.
    Frame(0.1f, 1.5f);
    EXPECT_STREQ(label.getText().c_str(), "second");
    EXPECT_EQ(Reel().queue().size(), 1u);
    // The label has its full size although only 0.2 s of real time has passed and the bars are
    // still sliding out.
    EXPECT_FLOAT_EQ(label.windowRect().width(), 100.0f);
    EXPECT_FLOAT_EQ(label.windowRect().height(), 10.0f);
    Frame(0.1f, 0.6f);
    EXPECT_STREQ(label.getText().c_str(), "second");
    Frame(0.1f, 0.5f);
    EXPECT_TRUE(label.getText().IsEmpty()) << "ended at 3";
    Frame(0.1f, 1.0f);
    EXPECT_STREQ(label.getText().c_str(), "third");
}

TEST_F(ReelScreenTest, ASubtitleWithoutFiniteTimesIsRefused)
{
    // Comparisons with NaN are false, so such a time could not be put in order in the queue.
    const float nan = std::nanf("");
    Reel().queueSubtitle("nan delay", nan, 1.0f);
    Reel().queueSubtitle("nan duration", 1.0f, nan);
    Reel().queueSubtitle("endless", 1.0f, INFINITY);
    EXPECT_TRUE(Reel().queue().empty());
}

} // namespace
