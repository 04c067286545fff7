// The torpedo run's debriefing tells what happened: the record it is made
// from (the one the profile saved) holds the launches and the hit, the
// transport lost and the boat saved, and the time the mission's own log
// gives; its stars follow the rating rule from those figures.
#include "ProgramFixture.h"
#include "config/ProfileData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace debriefingfigures {
namespace {

namespace fs = std::filesystem;
using programtest::Player;
using programtest::RunningCopy;

constexpr uint32_t kTorpedoes = 2; // the weapon category's index

// The seconds the mission's log gives after the text, or -1 without it.
double SecondsAfter(const std::string& log, const std::string& text) {
    const size_t at = log.find(text);
    return at == std::string::npos ? -1.0 : std::atof(log.c_str() + at + text.size());
}

// A graded figure: 1 at or above the ideal, 2 for a shortfall of at most
// half the ideal, 3 beyond.
int Grade(int ideal, int got) {
    if (got >= ideal)
        return 1;
    return float(ideal - got) > 0.5f * float(ideal) ? 3 : 2;
}

// The stars of a mission whose primary tasks were met, without bonus or
// penalty: the three grades' sum decides.
int Rating(int idealKills, int kills, int idealSaved, int saved, int idealSeconds, int seconds) {
    const int timeGrade = float(seconds - idealSeconds) < 0.5f * float(idealSeconds) ? 1 : 2;
    const int nPenalty = Grade(idealKills, kills) + Grade(idealSaved, saved) + timeGrade;
    if (nPenalty <= 4)
        return 5;
    if (nPenalty == 5)
        return 4;
    return nPenalty <= 7 ? 3 : 1;
}

// The ideal time the shipped mission announces.
int IdealSeconds() {
    const std::string script = testsupport::readFile(fs::path(programtest::BuiltFolder()) / "gamedata" / "MISSIONS" /
                                                     "training" / "torpedo_run.py");
    const std::string key = "IDEAL_SECONDS = ";
    const size_t at = script.find(key);
    return at == std::string::npos ? -1 : std::atoi(script.c_str() + at + key.size());
}

TEST(DebriefingFiguresProgram, TheTorpedoRunsReportMatchesItsOwnLogAndTheRatingRule) {
    programtest::ProgramCopy folder(programtest::ShippedStartIni(), {});
    Player player;
    player.UseDefaults();
    player.SetProgram(folder.Program().string());
    std::string log;
    {
        RunningCopy copy(player, std::string("-windowed -width:160 -height:120 -constantframetime:0.05") +
                                     programtest::kPlayTheRoad);
        ASSERT_TRUE(copy.WaitUntilRunning());
        const auto reported = [&] { return player.Log().find("Debriefing shows the report of ") != std::string::npos; };
        ASSERT_TRUE(copy.WaitFor(reported, "the debriefing"));
        log = player.Log();
        EXPECT_EQ(copy.End(), 0);
    }
    const double fSunk = SecondsAfter(log, "torpedo_run: target sunk at ");
    ASSERT_GT(fSunk, 0.0) << "the run was won";
    ASSERT_EQ(log.find("torpedo_run: run lost"), std::string::npos);
    const int nLaunched = int(programtest::CountInLog(log, "torpedo_run: torpedo away at "));
    ASSERT_GE(nLaunched, 1);

    sProfileData profile;
    profile.LoadFromString(testsupport::readFile(player.UserFolder() / "PROFILE_DEFAULT" / "userinfo.xml").c_str());
    ASSERT_EQ(profile.missionStats.GetSize(), 1u);
    const CMissionAggregatedStats& stats = profile.missionStats.At(0);
    EXPECT_EQ(stats.killedEnimyUnits, 1) << "the transport";
    EXPECT_EQ(stats.savedFriendlyUnits, 1) << "the boat";
    // The record's time is whole seconds of the same clock.
    EXPECT_LE(std::abs(double(stats.missionCompletionTime) - fSunk), 1.0) << "sunk at " << fSunk;
    ASSERT_EQ(stats.missionNaval.GetSize(), 2u);
    for (const CMissionNavalStats& naval : stats.missionNaval) {
        SCOPED_TRACE(naval.navalName.c_str());
        if (naval.isFriendlyNaval) {
            EXPECT_FLOAT_EQ(naval.timeOfDeath, 0.0f) << "the boat lives";
            EXPECT_EQ(naval.bulletsTotal[kTorpedoes], uint32_t(nLaunched)) << "every launch";
            EXPECT_EQ(naval.bulletsHit[kTorpedoes], 1u) << "the one torpedo that struck";
        } else {
            EXPECT_NEAR(naval.timeOfDeath, fSunk, 0.5) << "the transport went down when the log says";
            EXPECT_EQ(naval.bulletsTotal[kTorpedoes], 0u);
        }
    }

    const int nIdeal = IdealSeconds();
    ASSERT_GT(nIdeal, 0);
    EXPECT_EQ(stats.missionCompletionTimeIdeal, nIdeal);
    const int nExpected = Rating(1, 1, 1, 1, nIdeal, int(fSunk));
    EXPECT_EQ(stats.missionRating, nExpected);
    EXPECT_EQ(programtest::StarsOfTheReport(log), nExpected) << "the report's stars";
}

} // namespace
} // namespace debriefingfigures
