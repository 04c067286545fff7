/*
 * Checks how a finished mission is scored, logged and stored. Small helpers build a mission record
 * with its vessel and task lists; CalcScore on an empty second record then reads it, counts
 * vessels and tasks, grades kills, savings and time, and leaves the rating, the points and a text
 * log, which the tests compare. The log is built up in steps, so its text also shows the order of
 * the calculation. Further tests send a record through XML and back into a fresh object, and look
 * up the weapon category names.
 */
#include "ProfileFixture.h"

#include "config/MissionAggregatedStats.h"
#include "platform/os/TextCodec.h"

#include <string>

namespace {

std::string Cp1251(const char* pszUtf8) {
    // This source is UTF-8 while the log holds Windows-1251 bytes, so Russian text has to be
    // converted before it is compared.
    return os::TextCodec::Utf8ToCp1251(pszUtf8);
}

// A time of death of 0 means the vessel is still afloat; a real time means it was sunk, whichever
// side it is on.
CMissionNavalStats Naval(bool bFriendly, float fTimeOfDeath) {
    CMissionNavalStats naval;
    naval.isFriendlyNaval = bFriendly ? 1 : 0;
    naval.timeOfDeath = fTimeOfDeath;
    return naval;
}

// A completion time of 0 means the task was not completed; its points then do not count.
CMissionTaskStats Task(bool bPrimary, uint32_t dwPoints, float fCompletionTime) {
    CMissionTaskStats task;
    task.isPrimaryTask = bPrimary ? 1 : 0;
    task.taskPoints = dwPoints;
    task.taskCompletionTime = fCompletionTime;
    return task;
}

// A mission whose vessels make B2 destroyed enemies and C2 saved own vessels.
CMissionAggregatedStats Mission(int nB1, int nB2, int nC1, int nC2, int nD1, int nD2, int nPenalty = 0) {
    // Suffix 1 is the target and 2 the result: nB1 kills wanted and nB2 made, nC1 vessels to save
    // and nC2 saved, nD1 the ideal time and nD2 the time taken. Kills and savings are given only
    // as vessels in the list, because CalcScore counts them there.
    CMissionAggregatedStats mission;
    mission.missionUIName = "Test";
    mission.killedEnimyUnitsIdeal = nB1;
    mission.savedFriendlyUnitsIdeal = nC1;
    mission.missionCompletionTimeIdeal = nD1;
    mission.missionCompletionTime = nD2;
    mission.missionStarsPenalty = nPenalty;
    for (int i = 0; i < nB2; ++i)
        mission.missionNaval.AddTail(Naval(false, 10.0f));
    for (int i = 0; i < nC2; ++i)
        mission.missionNaval.AddTail(Naval(true, 0.0f));
    return mission;
}

using MissionStatsTest = ProfileFixture;

TEST_F(MissionStatsTest, GradesGiveTheRating) {
    struct Case {
        const char* name;
        CMissionAggregatedStats mission;
        int nB, nC, nD, nRating;
    };
    // A full rating plus a completed secondary task would go above five stars, so this case
    // reaches the upper limit.
    CMissionAggregatedStats bonus = Mission(0, 0, 0, 0, 100, 100);
    bonus.missionTask.AddTail(Task(true, 1, 5.0f));
    bonus.missionTask.AddTail(Task(false, 3, 6.0f));
    // Grade 1 is best. For B, 5 of 10 is still a 2 and 4 of 10 a 3; for C, 3 of 4 gives 2 and 1 of
    // 4 gives 3. D is 1 up to 149 against an ideal of 100 and 2 from 150, or when there is no
    // ideal time. A D of 2 alone costs no star. The lowest int is written as a subtraction because
    // its digits alone do not fit an int.
    const Case cases[] = {
        {"nothing asked, no ideal time", Mission(0, 0, 0, 0, 0, 100), 1, 1, 2, 5},
        {"half the enemies", Mission(10, 5, 0, 0, 100, 100), 2, 1, 1, 5},
        {"fewer than half the enemies", Mission(10, 4, 0, 0, 100, 100), 3, 1, 1, 4},
        {"three of four saved", Mission(0, 0, 4, 3, 100, 100), 1, 2, 1, 5},
        {"one of four saved", Mission(0, 0, 4, 1, 100, 100), 1, 3, 1, 4},
        {"time just in", Mission(0, 0, 0, 0, 100, 149), 1, 1, 1, 5},
        {"time just over", Mission(0, 0, 0, 0, 100, 150), 1, 1, 2, 5},
        {"everything missed", Mission(10, 0, 4, 0, 0, 100), 3, 3, 2, 1},
        {"penalty keeps one star", Mission(10, 0, 4, 2, 100, 100, -5), 3, 2, 1, 1},
        {"penalty of -90 takes all", Mission(10, 0, 4, 2, 100, 100, -90), 3, 2, 1, 0},
        {"bonus stars are clamped", bonus, 1, 1, 1, 5},
        {"huge penalty", Mission(0, 0, 0, 0, 0, 0, -2147483647 - 1), 1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMissionAggregatedStats scored;
        scored.CalcScore(c.mission);
        EXPECT_EQ(scored.missionRating, c.nRating);
        const std::string sLog = scored.GetLog().c_str();
        // The grade stands last on a line such as "B1=0, B2=0, B=1". The comma before and the line
        // end after it pin the whole value, so that 1 cannot match a longer number.
        EXPECT_NE(sLog.find(", B=" + std::to_string(c.nB) + "\n"), std::string::npos) << sLog;
        EXPECT_NE(sLog.find(", C=" + std::to_string(c.nC) + "\n"), std::string::npos) << sLog;
        EXPECT_NE(sLog.find(", D=" + std::to_string(c.nD) + "\n"), std::string::npos) << sLog;
    }
}

TEST_F(MissionStatsTest, PrimaryTasksDecideWhetherTheMissionCounts) {
    struct Case {
        const char* name;
        std::vector<CMissionTaskStats> tasks;
        int nRating;
        int nPoints;
    };
    // Points add up over the completed tasks even when the mission fails: 3 of 2 + 3 in the second
    // case, 2 + 5 = 7 in the third. A list without a completed primary task rates 0, although a
    // mission with no tasks at all can still get five stars, as the grading cases show.
    const Case cases[] = {
        {"primary not completed", {Task(true, 4, 0.0f)}, 0, 0},
        {"first of two primaries missed", {Task(true, 2, 0.0f), Task(true, 3, 8.0f)}, 0, 3},
        {"only secondary tasks", {Task(false, 2, 1.0f), Task(false, 5, 2.0f)}, 0, 7},
        {"primary done, secondary missed", {Task(true, 2, 1.0f), Task(false, 5, 0.0f)}, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMissionAggregatedStats mission = Mission(0, 0, 0, 0, 0, 100);
        for (const CMissionTaskStats& task : c.tasks)
            mission.missionTask.AddTail(task);
        CMissionAggregatedStats scored;
        scored.CalcScore(mission);
        EXPECT_EQ(scored.missionRating, c.nRating);
        EXPECT_EQ(scored.missionPointsTotal, c.nPoints);
        const std::string sLog = scored.GetLog().c_str();
        const std::string sFailed = Cp1251("Основные Миссии НЕ ВЫПОЛНЕНЫ\nИграйте заново\nfinalRating=0\n");
        const bool bEndsFailed = sLog.size() >= sFailed.size() && sLog.ends_with(sFailed);
        // Checked both ways: the failure text must close the log of a failed mission and must be
        // missing from that of a passed one.
        EXPECT_EQ(bEndsFailed, c.nRating == 0) << sLog;
    }
}

TEST_F(MissionStatsTest, LogListsTheTasksInOrder) {
    CMissionAggregatedStats mission = Mission(0, 0, 0, 0, 0, 100);
    // Text already in the mission's log is carried over and comes before what CalcScore writes.
    mission.AppendLog("started\n");
    mission.missionTask.AddTail(Task(true, 1, 3.0f));
    mission.missionTask.AddTail(Task(false, 1, 3.0f));
    mission.missionTask.AddTail(Task(true, 1, 4.0f));
    CMissionAggregatedStats scored;
    scored.CalcScore(mission);
    const std::string sLog = scored.GetLog().c_str();
    // The 3 counts all tasks, while the "ok" numbers count primary ones only: the third task in
    // the list is reported as ok 2.
    EXPECT_TRUE(sLog.starts_with("started\nTask calc:3\nmainTask calc: ok 1\nmainTask calc: ok 2\nMission stat calc\n"))
        << sLog;
    EXPECT_TRUE(sLog.ends_with("finalRating=5\n")) << sLog;
    EXPECT_EQ(scored.missionTask.GetSize(), 3u);
}

TEST_F(MissionStatsTest, VesselsAreCountedByTheirFate) {
    CMissionAggregatedStats mission = Mission(0, 0, 0, 0, 0, 100);
    mission.killedEnimyUnits = 40;     // replaced by the count
    mission.savedFriendlyUnits = 40;
    mission.missionNaval.AddTail(Naval(true, 0.0f));       // saved
    mission.missionNaval.AddTail(Naval(true, 0.00005f));   // saved: died below 0.0001 s
    mission.missionNaval.AddTail(Naval(true, 12.0f));      // lost
    mission.missionNaval.AddTail(Naval(false, 0.0f));      // enemy still afloat
    mission.missionNaval.AddTail(Naval(false, 30.0f));     // destroyed
    CMissionAggregatedStats scored;
    scored.CalcScore(mission);
    // Two of three own vessels and one of two enemies. The own vessel lost and the enemy still
    // afloat go into neither count.
    EXPECT_EQ(scored.savedFriendlyUnits, 2);
    EXPECT_EQ(scored.killedEnimyUnits, 1);
}

TEST_F(MissionStatsTest, ScoringWritesDebugLinesOnlyBelowLevelTwo) {
    CMissionAggregatedStats scored;
    // The silent run comes first: lines from a run at threshold 1 would still be in m_log and
    // spoil the check that nothing was written.
    Logger::Instance().SetThreshold(2);
    scored.CalcScore(Mission(0, 0, 0, 0, 0, 100));
    EXPECT_FALSE(Logged(">>> Mission stat calc", Logger::Info));

    Logger::Instance().SetThreshold(1);
    scored.CalcScore(Mission(0, 0, 0, 0, 0, 100));
    bool bFound = false;
    for (const Entry& e : m_log)
        if (e.sText == ">>> Mission stat calc: finalRating=5") {
            bFound = true;
            EXPECT_EQ(e.nLevel, Logger::Info);
            EXPECT_EQ(e.sFile, "GAMERELEASE\\ProfilesStats");
            EXPECT_GT(e.nLine, 0); // the line of our own source that logged it
        }
    EXPECT_TRUE(bFound);
    EXPECT_TRUE(Logged(">>> Mission stat calc: B1=0, B2=0, B=1", Logger::Info));
}

TEST_F(MissionStatsTest, UnnamedMissionIsClassified) {
    CMissionAggregatedStats mission = Mission(0, 0, 0, 0, 0, 100);
    // Mission() fills in a name, so it has to be emptied here for CalcScore to put its substitute
    // into the result.
    mission.missionUIName = "";
    CMissionAggregatedStats scored;
    scored.CalcScore(mission);
    EXPECT_STREQ(scored.missionUIName.c_str(), "Mission classified");
}

TEST_F(MissionStatsTest, RecordsSurviveXmlWithTheirLists) {
    CMissionAggregatedStats stats = Mission(3, 0, 2, 0, 50, 70, -1);
    stats.missionName = "m01";
    // The ampersand and the angle brackets are markup in XML, so the name survives only if saving
    // escapes them and loading restores them.
    stats.missionUIName = "Night & <fog>";
    stats.isMultiplayer = true;
    // Does not fit a signed 32-bit int, so it shows that the value is written and read as
    // unsigned.
    stats.missionStartTimeUTC = 0xFFFFFFF0u;
    stats.missionEndTimeIngame = 123.5f;
    stats.missionParty = 2;
    // AddTail returns the node in the list; the label goes into the stored copy, not into the
    // temporary passed in.
    stats.missionTask.AddTail(Task(true, 7, 2.5f))->value.missionTaskLabel = "Sink the tanker";
    CMissionNavalStats& naval = stats.missionNaval.AddTail(Naval(false, 44.0f))->value;
    naval.navalName = "Cruiser";
    naval.bulletsHit[2] = 3;
    naval.bulletsTotal[3] = 9;
    naval.navalKillerPlayer = "???";
    stats.missionCompletionHistory.Add(4);
    // A zero at the end must be kept as an entry of its own; the size of 2 below depends on it.
    stats.missionCompletionHistory.Add(0);

    CMissionAggregatedStats loaded;
    loaded.LoadFromString(stats.SaveToString().c_str());
    EXPECT_STREQ(loaded.missionUIName.c_str(), "Night & <fog>");
    EXPECT_TRUE(loaded.isMultiplayer);
    EXPECT_EQ(loaded.missionStartTimeUTC, 0xFFFFFFF0u);
    EXPECT_FLOAT_EQ(loaded.missionEndTimeIngame, 123.5f);
    EXPECT_EQ(loaded.missionStarsPenalty, -1);
    EXPECT_EQ(loaded.missionParty, 2);
    ASSERT_EQ(loaded.missionTask.GetSize(), 1u);
    EXPECT_STREQ(loaded.missionTask.At(0).missionTaskLabel.c_str(), "Sink the tanker");
    EXPECT_EQ(loaded.missionTask.At(0).taskPoints, 7u);
    ASSERT_EQ(loaded.missionNaval.GetSize(), 1u);
    const CMissionNavalStats& back = loaded.missionNaval.At(0);
    EXPECT_STREQ(back.navalName.c_str(), "Cruiser");
    EXPECT_FLOAT_EQ(back.timeOfDeath, 44.0f);
    ASSERT_EQ(back.bulletsHit.GetSize(), 4u);
    EXPECT_EQ(back.bulletsHit[2], 3u);
    EXPECT_EQ(back.bulletsTotal[3], 9u);
    EXPECT_STREQ(back.navalKillerPlayer.c_str(), "???");
    ASSERT_EQ(loaded.missionCompletionHistory.GetSize(), 2u);
    EXPECT_EQ(loaded.missionCompletionHistory[0], 4);
}

TEST_F(MissionStatsTest, ShortCounterArraysArePaddedPerCategory) {
    CMissionAggregatedStats loaded;
    // Only index 1 of bulletsHit is given and bulletsTotal is absent, yet both must come out with
    // four entries, one per weapon category. The value belongs at its index, not at the front, and
    // the gaps are zero, so code that indexes by category needs no size check.
    loaded.LoadFromString("<root><missionNaval><navalName>Boat</navalName>"
                          "<bulletsHit val=\"5\" index=\"1\"/></missionNaval></root>");
    ASSERT_EQ(loaded.missionNaval.GetSize(), 1u);
    const CMissionNavalStats& naval = loaded.missionNaval.At(0);
    ASSERT_EQ(naval.bulletsHit.GetSize(), 4u);
    ASSERT_EQ(naval.bulletsTotal.GetSize(), 4u);
    EXPECT_EQ(naval.bulletsHit[1], 5u);
    EXPECT_EQ(naval.bulletsHit[3], 0u);
}

TEST(WeaponCategoryTest, NamesByIndex) {
    EXPECT_STREQ(GetWeaponCategoryName(0).c_str(), "Light guns");
    EXPECT_STREQ(GetWeaponCategoryName(1).c_str(), "Heavy guns");
    EXPECT_STREQ(GetWeaponCategoryName(2).c_str(), "Torpedoes");
    EXPECT_STREQ(GetWeaponCategoryName(3).c_str(), "Mines");
    // One past the last category gives an empty name and not a read beyond the table.
    EXPECT_STREQ(GetWeaponCategoryName(4).c_str(), "");
}

} // namespace
