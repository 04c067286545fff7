// The mission's tasks, ideal values and end as scripts reach them through
// "_map": over a current mission and a profile of the test's own, and with
// no mission at all.
#include "app/Mission.h"
#include "app/MissionManager.h"
#include "app/MissionStatsRecorder.h"
#include "app/MissionStatsScript.h"
#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "core/FileSystem.h"

#include "MissionFixture.h"

#include <boost/python.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace bp = boost::python;

// Filled by a lambda without captures, hence at file scope. The newest mode is at the back.
std::vector<int> s_resultModes;

class MissionStatsScriptTest : public missiontest::MissionFixture {
protected:
    // The environment overrides are members and already in force here, so folders and profile
    // manager are reset under them. The module has to be added before the script namespace imports
    // it.
    void SetUp() override {
        ResetFixedFolders();
        CProfileManager::DestroyInstance();
        MissionFixture::SetUp();
        AddPythonModule("_map", &RegisterMissionStatsScript);
        s_resultModes.clear();
        MissionStatsRecorder::SetResultScreen([](int nMode) { s_resultModes.push_back(nMode); });
        SetTime(50.0f);
        m_ns = scripttest::ScriptNamespace();
        Run("import _map\n");
    }
    void TearDown() override {
        // Drops the script's objects first, while the fixture they may depend on is still up.
        // m_pMission is a member and keeps its reference until the fixture itself is destroyed.
        m_ns.attr("clear")();
        MissionStatsRecorder::SetResultScreen(nullptr);
        MissionFixture::TearDown();
        CProfileManager::DestroyInstance();
        CurrentFrame().Unbind();
        ResetFixedFolders();
    }

    static void SetTime(float fTime) { CurrentFrame().fGameTime = fTime; }
    void Run(const std::string& code) { scripttest::RunIn(m_ns, code); }
    // A mission made current at the time set: its statistics start then.
    CMission& StartMission() {
        WriteMission("harbour", "");
        m_pMission = CMission::Create("harbour");
        // EXPECT instead of ASSERT, because ASSERT returns without a value and this function has
        // to return a mission.
        EXPECT_TRUE(CMissionManager::Instance().SetMission(m_pMission));
        return *m_pMission;
    }
    // Valid only after StartMission; before that m_pMission is null.
    CMissionAggregatedStats& Stats() { return m_pMission->GetStatistics().GetStatistics(); }
    const CMissionTaskStats& Task(uint32_t dwIndex) { return Stats().missionTask.At(dwIndex); }

    testsupport::ScopedEnv m_user{"XDG_DATA_HOME", m_dir.str() + "/user"};
    testsupport::ScopedEnv m_documents{"XDG_DOCUMENTS_DIR", m_dir.str() + "/documents"};
    bp::object m_ns;
    RefPtr<CMission> m_pMission;
};

TEST_F(MissionStatsScriptTest, WithoutAMissionEachCallDoesNothingAndSaysSo) {
    // A call without a mission answers False, but wrong arguments still raise TypeError, so the
    // two failures stay distinct for a script.
    Run("assert _map.hasBriefingMap() is False\n"
        "assert _map.getBriefingMap() is None\n"
        "answers = [_map.setMissionStatisticParameters(60, 3, 1), _map.addMissionTask('T', 0, 10),\n"
        "           _map.markMissionTaskAsCompleted('T'), _map.endMission(True), _map.endMission(False, 2),\n"
        "           _map.restartMission()]\n"
        "assert answers == [False] * 6, answers\n"
        "assert raises(TypeError, lambda: _map.endMission())\n"
        "assert raises(TypeError, lambda: _map.addMissionTask('T', 'x', 1))\n");
    for (const char* pszCall : {"setMissionStatisticParameters", "addMissionTask", "markMissionTaskAsCompleted",
                                "endMission", "restartMission"})
        EXPECT_EQ(m_log.LevelOf(std::string(pszCall) + ": no mission is running"), Logger::Error) << pszCall;
    // Six calls but five names: endMission was called in both its forms, and each call logs its
    // own error.
    EXPECT_EQ(m_log.Count("endMission: no mission is running"), 2);
    EXPECT_TRUE(s_resultModes.empty());
    // The profile itself exists; it just has no mission recorded in it.
    EXPECT_FALSE(CProfileManager::Instance()->GetCurrentProfile()->GetLastMissionStats());
}

TEST_F(MissionStatsScriptTest, TasksAreDeclaredOnceMarkedAtTheLatestTimeAndSurviveNewParameters) {
    StartMission();
    // The second 'T' replaces the values of the first, while 't' is a task of its own, which makes
    // two tasks.
    Run("assert _map.addMissionTask('T', 0, 10) is True\n"
        "assert _map.addMissionTask('T', 1, 5) is True\n"
        "assert _map.addMissionTask('t', 0, 1) is True\n");
    ASSERT_EQ(Stats().missionTask.GetSize(), 2u) << "labels match exactly";
    EXPECT_EQ(Task(0).missionTaskLabel, "T");
    EXPECT_EQ(Task(0).isPrimaryTask, 0);
    EXPECT_EQ(Task(0).taskPoints, 5u);
    EXPECT_EQ(Task(0).taskCompletionTime, 0.0f);

    SetTime(60.0f);
    Run("assert _map.markMissionTaskAsCompleted('T') is True\n");
    // Times count from the mission's start at 50: 60 - 50 = 10 here, and 75 - 50 = 25 after the
    // second marking.
    EXPECT_FLOAT_EQ(Task(0).taskCompletionTime, 10.0f);
    SetTime(75.0f);
    Run("assert _map.markMissionTaskAsCompleted('T') is True\n"
        "assert _map.markMissionTaskAsCompleted('nobody') is True\n");
    EXPECT_FLOAT_EQ(Task(0).taskCompletionTime, 25.0f) << "marking again moves the time";
    EXPECT_EQ(Task(1).taskCompletionTime, 0.0f);
    const StringA& sLog = Stats().GetLog();
    EXPECT_NE(sLog.Find("Task added: o=1, p=5, T\n"), -1);
    EXPECT_NE(sLog.Find(">>> Task completed: T\n"), -1);
    EXPECT_NE(sLog.Find("Task completed: nobody\n"), -1) << "an unmatched label still logs";
    // The logger puts ">>> Mission stat: " before the text for matched and unmatched labels alike.
    // In the statistics' own log, ">>> " appears only when a task matched.
    EXPECT_EQ(m_log.LevelOf(">>> Mission stat: Task completed: nobody"), Logger::Notice);
    EXPECT_EQ(m_log.Count(">>> Mission stat: Task completed: T"), 2);

    // The arguments are the ideal time, the ideal kills and the ideal number of friendly units
    // saved, in that order. The call also moves the in-game start to the current 75.
    Run("assert _map.setMissionStatisticParameters(120, 4, 2) is True\n");
    EXPECT_EQ(Stats().missionTask.GetSize(), 2u) << "new parameters keep the tasks";
    EXPECT_EQ(Stats().missionCompletionTimeIdeal, 120);
    EXPECT_EQ(Stats().killedEnimyUnitsIdeal, 4);
    EXPECT_EQ(Stats().savedFriendlyUnitsIdeal, 2);
    EXPECT_EQ(Stats().missionStartTimeIngame, 75.0f);
}

TEST_F(MissionStatsScriptTest, BothEndFormsRecordIntoTheProfileAndShowTheResult) {
    // Leaving out the second argument means a penalty of 0. The first argument alone selects the
    // result mode.
    const struct {
        const char* call;
        int nPenalty;
        int nMode;
    } rows[] = {
        {"_map.endMission(True)", 0, MissionStatsRecorder::kResultCompleted},
        {"_map.endMission(True, 0)", 0, MissionStatsRecorder::kResultCompleted},
        {"_map.endMission(False, 2)", 2, MissionStatsRecorder::kResultFailed},
    };
    StartMission();
    Run("_map.setMissionStatisticParameters(60, 1, 1)\n"
        "_map.addMissionTask('Sink the transport', 0, 100)\n"
        "_map.markMissionTaskAsCompleted('Sink the transport')\n");
    // 62.5 - 50 = 12.5, stored as 12. The clock then stands still, so each of the three ends must
    // give the same time.
    SetTime(62.5f);
    for (const auto& row : rows) {
        // A value no row expects, so the check proves that this call wrote the penalty. Otherwise
        // the second row's 0 could be left over from the first.
        Stats().missionStarsPenalty = -7;
        // Passed as text and run through eval, so that the script can assert the call's return
        // value.
        m_ns["call"] = row.call;
        Run("assert eval(call) is True\n");
        EXPECT_EQ(Stats().missionStarsPenalty, row.nPenalty) << row.call;
        EXPECT_EQ(Stats().missionCompletionTime, 12) << row.call;
        ASSERT_FALSE(s_resultModes.empty());
        EXPECT_EQ(s_resultModes.back(), row.nMode) << row.call;
        RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
        const CMissionAggregatedStats* pStored = pProfile->GetLastMissionStats();
        ASSERT_NE(pStored, nullptr) << row.call;
        EXPECT_EQ(pStored->missionStarsPenalty, row.nPenalty) << row.call;
        // Still one task after repeated ends: the stored tasks do not pile up.
        ASSERT_EQ(pStored->missionTask.GetSize(), 1u) << "the statistics land in the profile";
        EXPECT_EQ(pStored->missionTask.At(0).missionTaskLabel, "Sink the transport");
    }
    // One result screen for each end, so a repeated end is neither swallowed nor shown twice.
    EXPECT_EQ(s_resultModes.size(), 3u);
    EXPECT_EQ(m_log.LevelOf(">>> Mission stat: Mission end: scrpenalty=2"), Logger::Notice);
    // The profile was saved with the record.
    bool bSaved = false;
    // Searches the whole user folder, so the test does not depend on where below it the profile is
    // kept. The task label in the file shows that the mission's record was written, not just an
    // empty profile.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.path() / "user"))
        if (entry.path().filename() == "userinfo.xml")
            bSaved |= testsupport::readFile(entry.path()).find("Sink the transport") != std::string::npos;
    EXPECT_TRUE(bSaved);
}

} // namespace
