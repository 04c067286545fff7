/*
 * Walks a MissionStatsRecorder through a mission's life: a header taken from a briefing, vessels
 * registered and lost, tasks added and completed, and an end that stores the totals in the current
 * profile and reports a result mode. Each test starts with a fresh recorder, its own folders and a
 * clock set by hand, so the expected times are plain differences from the mission start. Vessel
 * plays the ship and carries the pointer to its record, which the recorder sets and clears.
 * Listener copies log calls into the fixture's list. Tests that check relative times call
 * InitStatistics first, because it fixes the start they are measured from.
 */
#include "config/BriefingData.h"
#include "config/FrameValues.h"
#include "app/MissionServices.h"
#include "app/MissionStatsRecorder.h"
#include "config/ProfileManager.h"
#include "core/FileSystem.h"
#include "core/ILogListener.h"
#include "core/Logger.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A vessel as the naval code has it: its destructor announces its end.
struct Vessel : IMissionStatsVessel {
    // A destructor body runs before the members and the base are destroyed, so whoever listens is
    // told while the vessel is still whole.
    ~Vessel() { signalRelease.emit(); }

    bool IsExcludedFromStats() const override { return bExcluded; }
    bool IsStatsRegistered() const override { return bRegistered; }
    StringA GetDisplayName() const override { return sDisplayName; }
    StringA GetObjectName() const override { return sObjectName; }
    int GetRelation() const override { return nRelation; }
    int GetObjectType() const override { return nObjectType; }
    bool HasCrew() const override { return bCrew; }
    int GetCrewCount() const override { return nCrew; }
    int GetCrewSurvivors() const override { return nSurvivors; }
    CMissionNavalStats* GetStatsRecord() const override { return pRecord; }
    void SetStatsRecord(CMissionNavalStats* p) override { pRecord = p; }
    // Writes nothing without a record or without crew, so a crewless vessel leaves survivedCrew as
    // it was. The value goes in unbounded, negative numbers included.
    void UpdateMissionStats() override
    {
        ++nRefreshed;
        if (pRecord && bCrew)
            pRecord->survivedCrew = nSurvivors;
    }

    // As the vessel does it: report, then mark itself registered.
    void Register(MissionStatsRecorder& recorder)
    {
        // IsStatsRegistered still answers false during this call, so the recorder sees a vessel
        // that is new to it. Setting the flag first would change what it is told.
        recorder.OnNavalEvent(this, true);
        bRegistered = true;
    }

    bool bExcluded = false;
    bool bRegistered = false;
    StringA sDisplayName = "Grom";
    StringA sObjectName = "boat_01";
    int nRelation = 0;
    int nObjectType = 9;
    bool bCrew = true;
    int nCrew = 12;
    int nSurvivors = 12;
    int nRefreshed = 0;
    // Not owned. It normally points into the recorder's missionNaval and is cleared when the
    // vessel dies, so a test that reads the record afterwards must copy the pointer beforehand.
    CMissionNavalStats* pRecord = nullptr;
};

// Holds its own copies of the strings, so an entry stays readable after the log call has returned.
struct LogEntry {
    int nLevel;
    std::string sFile;
    int nLine;
    std::string sText;
};

// The logger owns the listener, so the entries live in the fixture and are reached by reference.
// TearDown destroys the logger while that vector still exists.
struct Listener : ILogListener {
    explicit Listener(std::vector<LogEntry>& log) : entries(log) {}
    void Write(int nLevel, const char*, const char* pszFile, int nLine, const StringA& sText, int) override
    {
        // A std::string must not be built from a null pointer, so a missing file name becomes an
        // empty one.
        entries.push_back({nLevel, pszFile ? pszFile : "", nLine, sText.c_str()});
    }
    std::vector<LogEntry>& entries;
};

// The lambdas that use this counter and the list below capture nothing, so both have to live at
// file scope. SetUp resets them so that no test sees another's values.
uint32_t s_dwFrames = 0;
std::vector<int> s_resultModes;

// Program, user and documents folders of their own; the game clock is set
// by hand; no profile manager before or after.
class MissionStatsRecorderTest : public ::testing::Test {
protected:
    // The recorder is a member and is already built when this runs. The frame and time set here
    // reach it later, through InitStatistics.
    void SetUp() override
    {
        m_sOldProgramFolder = ::ProgramFolder;
        ::ProgramFolder = StringA((m_dir.str() + "/prog/").c_str());
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
        CProfileManager::DestroyInstance();
        Logger::DestroyInstance();
        Logger::Instance().AddListener(std::make_unique<Listener>(m_log));
        // The zero point for the tests that follow: a record made at 130.5 is expected to carry
        // 30.5.
        SetTime(100.0f);
        s_dwFrames = 500;
        s_resultModes.clear();
        GetMissionServices().pfnFrameCount = [] { return s_dwFrames; };
        MissionStatsRecorder::SetResultScreen([](int nMode) { s_resultModes.push_back(nMode); });
    }
    void TearDown() override
    {
        MissionStatsRecorder::SetResultScreen(nullptr);
        GetMissionServices().pfnFrameCount = nullptr;
        CurrentFrame().Unbind();
        CProfileManager::DestroyInstance();
        Logger::DestroyInstance();
        CFileSystem::DestroyInstance();
        ::ProgramFolder = m_sOldProgramFolder;
        // Follows the restored program folder, in the same order as in SetUp: assign the folder,
        // then reset what depends on it.
        ResetFixedFolders();
    }

    static void SetTime(float fTime) { CurrentFrame().fGameTime = fTime; }
    const StringA& Log() const { return m_recorder->GetStatistics().GetLog(); }
    CMissionAggregatedStats& Stats() { return m_recorder->GetStatistics(); }

    // Declared before the two environment overrides, whose initializers read its path. Members are
    // destroyed in reverse order, so the overrides also end before the directory does.
    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_user{"XDG_DATA_HOME", m_dir.str() + "/user"};
    testsupport::ScopedEnv m_documents{"XDG_DOCUMENTS_DIR", m_dir.str() + "/documents"};
    StringA m_sOldProgramFolder;
    std::vector<LogEntry> m_log;
    std::unique_ptr<MissionStatsRecorder> m_recorder = std::make_unique<MissionStatsRecorder>();
};

TEST_F(MissionStatsRecorderTest, HeaderComesFromTheBriefing)
{
    BriefingData briefing;
    briefing.m_sName = "Night raid";
    briefing.SetCampaignFields("ep1", "m03", 2, "Allies");
    m_recorder->InitStatistics(briefing);
    EXPECT_EQ(m_recorder->GetStartFrame(), 500u);
    EXPECT_EQ(m_recorder->GetStartTime(), 100.0f);
    EXPECT_FALSE(Stats().isMultiplayer);
    EXPECT_EQ(Stats().missionParty, 2);
    EXPECT_EQ(Stats().missionUIPartyName, "Allies");
    EXPECT_EQ(Stats().missionUIName, "Night raid");
    EXPECT_EQ(Stats().missionName, briefing.m_sMissionKey);
    // Without this check the comparison above would also pass if both names were empty.
    EXPECT_FALSE(Stats().missionName.IsEmpty());
}

// Relations 0 and 2 count as friendly, 1 does not. An empty display name falls back to the object
// name in the record, while the log line keeps the empty name. A crewless vessel gets 0 crew
// although its nCrew is 12.
TEST_F(MissionStatsRecorderTest, RegisteredVesselRecords)
{
    m_recorder->InitStatistics(BriefingData());
    SetTime(130.5f);
    struct Case {
        const char* pszName;
        int nRelation;
        const char* pszDisplayName;
        bool bCrew;
        int nFriendly;
        const char* pszRecordName;
        int nCrew;
    };
    const Case cases[] = {
        {"friend", 0, "Grom", true, 1, "Grom", 12},
        {"enemy", 1, "Schnellboot", true, 0, "Schnellboot", 12},
        {"neutral", 2, "Trawler", false, 1, "Trawler", 0},
        {"no display name", 1, "", true, 0, "boat_01", 12},
    };
    // Held by pointer so that a vessel keeps its address when the vector grows; the recorder was
    // given that address.
    std::vector<std::unique_ptr<Vessel>> vessels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        auto& pVessel = vessels.emplace_back(std::make_unique<Vessel>());
        pVessel->nRelation = c.nRelation;
        pVessel->sDisplayName = c.pszDisplayName;
        pVessel->bCrew = c.bCrew;
        pVessel->Register(*m_recorder);

        ASSERT_NE(pVessel->pRecord, nullptr);
        const CMissionNavalStats& record = Stats().missionNaval.At(Stats().missionNaval.GetSize() - 1);
        EXPECT_EQ(pVessel->pRecord, &record);
        EXPECT_EQ(record.navalName, c.pszRecordName);
        EXPECT_EQ(record.isFriendlyNaval, c.nFriendly);
        EXPECT_FLOAT_EQ(record.timeOfCreation, 30.5f);
        EXPECT_EQ(record.timeOfDeath, 0.0f);
        EXPECT_EQ(record.initialCrew, c.nCrew);
        EXPECT_EQ(record.survivedCrew, c.nCrew);
        // Asserted rather than expected, because the loop below indexes four slots in both arrays.
        ASSERT_EQ(record.bulletsHit.GetSize(), 4u);
        ASSERT_EQ(record.bulletsTotal.GetSize(), 4u);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(record.bulletsHit[i] + record.bulletsTotal[i], 0u);
        EXPECT_EQ(record.navalOwnerPlayer, "???");
        EXPECT_EQ(record.navalKillerPlayer, "???");
        EXPECT_EQ(record.m_nObjectType, 9);
        EXPECT_NE(Log().Find(FormatString("Naval registered: %s\n", c.pszDisplayName).c_str()), -1);
    }
    EXPECT_EQ(Stats().missionNaval.GetSize(), 4u);
}

// Register sets bRegistered even though the recorder ignores the vessel. The death report
// therefore comes from one that claims to be registered but has no record, and must leave no log
// line either.
TEST_F(MissionStatsRecorderTest, ExcludedVesselIsNeverCounted)
{
    Vessel vessel;
    vessel.bExcluded = true;
    vessel.Register(*m_recorder);
    m_recorder->OnNavalEvent(&vessel, false);
    EXPECT_EQ(Stats().missionNaval.GetSize(), 0u);
    EXPECT_EQ(vessel.pRecord, nullptr);
    EXPECT_TRUE(Log().IsEmpty());
}

TEST_F(MissionStatsRecorderTest, DeathIsRecordedOnce)
{
    Logger::Instance().SetThreshold(1);
    m_recorder->InitStatistics(BriefingData());
    Vessel vessel;
    vessel.Register(*m_recorder);
    // Copied now because the death report clears the vessel's pointer. The record itself stays in
    // the statistics.
    CMissionNavalStats* pRecord = vessel.pRecord;

    SetTime(110.0f);
    // A count below zero must end as 0 in the record. The time of death is 110 - 100 = 10.
    vessel.nSurvivors = -3;
    m_recorder->OnNavalEvent(&vessel, false);
    EXPECT_EQ(vessel.pRecord, nullptr);
    EXPECT_FLOAT_EQ(pRecord->timeOfDeath, 10.0f);
    EXPECT_EQ(pRecord->survivedCrew, 0);
    EXPECT_NE(Log().Find("Naval destroyed: Grom\n"), -1);
    size_t nLogged = 0;
    for (const LogEntry& e : m_log) {
        if (e.sText.find(">>> Mission stat: Naval destroyed: Grom") == std::string::npos)
            continue;
        ++nLogged;
        EXPECT_EQ(e.nLevel, Logger::Info);
        // The file field carries a fixed tag, not a source path; only the line number varies with
        // the code.
        EXPECT_EQ(e.sFile, "GAMERELEASE\\Mission");
        EXPECT_GT(e.nLine, 0); // the line of our own source that logged it
    }
    EXPECT_EQ(nLogged, 1u);

    // A second report finds no record and changes nothing.
    SetTime(150.0f);
    // Recording the death again would move its time to 150 - 100 = 50.
    m_recorder->OnNavalEvent(&vessel, false);
    EXPECT_FLOAT_EQ(pRecord->timeOfDeath, 10.0f);

    // Never registered: nothing either.
    Vessel stranger;
    m_recorder->OnNavalEvent(&stranger, false);
    EXPECT_EQ(Stats().missionNaval.GetSize(), 1u);

    // Without crew the survivors stay as registered.
    Vessel hulk;
    hulk.bCrew = false;
    hulk.Register(*m_recorder);
    // 4 differs from the 0 a crewless vessel is registered with and from this vessel's nSurvivors
    // of 12, so either value being written would show.
    hulk.pRecord->survivedCrew = 4;
    CMissionNavalStats* pHulk = hulk.pRecord;
    m_recorder->OnNavalEvent(&hulk, false);
    EXPECT_EQ(pHulk->survivedCrew, 4);
}

TEST_F(MissionStatsRecorderTest, TasksAddCompleteAndReset)
{
    m_recorder->InitStatistics(BriefingData());
    m_recorder->AddTask("sink", 0, 30);
    m_recorder->AddTask("scout", 1, 10);
    SetTime(105.0f);
    m_recorder->CompleteTask("sink");
    SetTime(108.0f);
    // Completing a task again moves its time: 108 - 100 = 8 replaces the earlier 5.
    m_recorder->CompleteTask("sink");

    ASSERT_EQ(Stats().missionTask.GetSize(), 2u);
    // This reference is read again after the task is added a second time, so that call has to
    // rewrite the entry in place.
    const CMissionTaskStats& sink = Stats().missionTask.At(0);
    EXPECT_EQ(sink.missionTaskLabel, "sink");
    EXPECT_EQ(sink.isPrimaryTask, 1);
    EXPECT_EQ(sink.taskPoints, 30u);
    EXPECT_FLOAT_EQ(sink.taskCompletionTime, 8.0f);
    EXPECT_EQ(Stats().missionTask.At(1).isPrimaryTask, 0);
    EXPECT_NE(Log().Find(">>> Task completed: sink\n>>> Task completed: sink\n"), -1);
    EXPECT_NE(Log().Find("Task added: o=1, p=10, scout\n"), -1);

    // Added again: one task, the second call's values, not completed.
    m_recorder->AddTask("sink", 2, 5);
    ASSERT_EQ(Stats().missionTask.GetSize(), 2u);
    EXPECT_EQ(sink.isPrimaryTask, 0);
    EXPECT_EQ(sink.taskPoints, 5u);
    EXPECT_EQ(sink.taskCompletionTime, 0.0f);

    // A label no task has only notes the line; labels compare with case.
    m_recorder->CompleteTask("SINK");
    EXPECT_EQ(sink.taskCompletionTime, 0.0f);
    // The newline right before the last line shows that it lacks the ">>> " prefix, which marks a
    // label that matched a task.
    EXPECT_TRUE(std::string(Log().c_str()).ends_with("Task added: o=2, p=5, sink\nTask completed: SINK\n"));
}

// InitStatistics is not called, so the log can be compared as a whole.
TEST_F(MissionStatsRecorderTest, CompletingAnUnknownTaskAddsNone)
{
    m_recorder->CompleteTask("ghost");
    EXPECT_EQ(Stats().missionTask.GetSize(), 0u);
    EXPECT_STREQ(Log().c_str(), "Task completed: ghost\n");
}

TEST_F(MissionStatsRecorderTest, EndRecordsIntoTheProfileAndShowsTheResult)
{
    BriefingData briefing;
    briefing.SetCampaignFields("ep1", "m03", 1, "Allies");
    m_recorder->InitStatistics(briefing);
    Vessel own;
    own.Register(*m_recorder);
    auto pLost = std::make_unique<Vessel>();
    pLost->Register(*m_recorder);
    pLost.reset();   // gone without a death report: never touched again

    SetTime(200.0f);
    // Restarts the mission's in-game clock at 200, so the completion time counts from here and not
    // from the 100 of InitStatistics.
    m_recorder->SetStatisticParameters(60, 3, 1);
    EXPECT_EQ(Stats().missionStartTimeIngame, 200.0f);
    EXPECT_EQ(Stats().missionStartTimeUTC, Stats().missionEndTimeUTC);
    EXPECT_NE(Stats().missionStartTimeUTC, 0u);

    // 212.9 - 200 = 12.9, which is stored as 12: the fraction is cut off, not rounded.
    SetTime(212.9f);
    own.nSurvivors = 7;
    m_recorder->End(true, -1);
    EXPECT_EQ(Stats().missionCompletionTime, 12);
    EXPECT_EQ(Stats().missionStarsPenalty, -1);
    EXPECT_FLOAT_EQ(Stats().missionEndTimeIngame, 212.9f);
    EXPECT_EQ(own.nRefreshed, 1);
    EXPECT_EQ(Stats().missionNaval.At(0).survivedCrew, 7);
    EXPECT_NE(Log().Find("Mission end: scrpenalty=-1\n"), -1);
    EXPECT_EQ(s_resultModes, std::vector<int>{MissionStatsRecorder::kResultCompleted});

    RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    ASSERT_TRUE(pProfile);
    const CMissionAggregatedStats* pStored = pProfile->GetLastMissionStats();
    ASSERT_NE(pStored, nullptr);
    EXPECT_EQ(pStored->missionName, Stats().missionName);
    EXPECT_EQ(pStored->missionCompletionTime, 12);
    // Both vessels are friendly, and the lost one still counts as saved because no death was ever
    // reported for it.
    EXPECT_EQ(pStored->savedFriendlyUnits, 2);
    EXPECT_EQ(pStored->missionCompletionHistory.GetSize(), 1u);

    // Ending again records again: one record, two history entries.
    m_recorder->End(false, 0);
    EXPECT_EQ(s_resultModes.back(), MissionStatsRecorder::kResultFailed);
    // Fetched again rather than reused, since the second end has recorded into the profile anew.
    pStored = pProfile->GetLastMissionStats();
    ASSERT_NE(pStored, nullptr);
    EXPECT_EQ(pStored->missionCompletionHistory.GetSize(), 2u);
}

TEST_F(MissionStatsRecorderTest, VesselsLoseTheirRecordWhenTheStatisticsEnd)
{
    Vessel survivor;
    survivor.Register(*m_recorder);
    auto pGone = std::make_unique<Vessel>();
    pGone->Register(*m_recorder);
    pGone.reset();
    CMissionNavalStats elsewhere;
    Vessel moved;
    moved.Register(*m_recorder);
    // The recorder may clear only pointers that still lead to its own records, so this one must
    // survive its destruction.
    moved.pRecord = &elsewhere;   // a record of another mission stays

    IMissionStatsSink::SetCurrent(m_recorder.get());
    // Destroying the recorder must also withdraw it as the current sink; otherwise the report at
    // the end would reach a dead object.
    m_recorder.reset();
    EXPECT_EQ(survivor.pRecord, nullptr);
    EXPECT_EQ(moved.pRecord, &elsewhere);
    EXPECT_EQ(IMissionStatsSink::GetCurrent(), nullptr);
    // A death reported after the mission is gone goes nowhere.
    IMissionStatsSink::Report(&survivor, false);
}

TEST_F(MissionStatsRecorderTest, VesselReportsReachTheCurrentRecorder)
{
    IMissionStatsSink::SetCurrent(m_recorder.get());
    Vessel vessel;
    IMissionStatsSink::Report(&vessel, true);
    EXPECT_EQ(Stats().missionNaval.GetSize(), 1u);
    IMissionStatsSink::SetCurrent(nullptr);
    // Report does not set bRegistered, so the vessel still looks new here. The count stays at 1
    // only because there is no current sink.
    IMissionStatsSink::Report(&vessel, true);
    EXPECT_EQ(Stats().missionNaval.GetSize(), 1u);
}

} // namespace
