#include "app/MissionStatsScript.h"

#include "app/GameClient.h"
#include "app/MissionManager.h"
#include "core/Logger.h"
#include "screens/MapScript.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

constexpr const char* kMissionStatsScriptLog = "Python/Map";

// The current mission for a function that acts on it; null, with a logged
// error naming the function, when none runs (a menu or tool script).
RefPtr<CMission> CurrentMissionFor(const char* pszFunction) {
    CMissionManager* pManager = CMissionManager::PeekInstance();
    RefPtr<CMission> pMission = pManager ? pManager->GetMission() : RefPtr<CMission>();
    if (!pMission)
        Logger::Instance().Log(Logger::Error, kMissionStatsScriptLog, __LINE__, "%s: no mission is running", pszFunction);
    return pMission;
}

} // namespace

// Each answers True once it has acted on the current mission, and False
// when there was none to act on.
struct MissionStatsScriptFunctions {
    // The in-game screen's tactical map doubles as the briefing map.
    static bool HasBriefingMap() { return !MapScriptObject().is_none(); }
    static bp::object BriefingMap() { return MapScriptObject(); }

    static bool SetStatisticParameters(int nTimeIdeal, int nKilledIdeal, int nSavedIdeal) {
        const RefPtr<CMission> pMission = CurrentMissionFor("setMissionStatisticParameters");
        if (!pMission)
            return false;
        pMission->GetStatistics().SetStatisticParameters(nTimeIdeal, nKilledIdeal, nSavedIdeal);
        return true;
    }
    static bool AddTask(const StringA& sLabel, int nOptional, int nPoints) {
        const RefPtr<CMission> pMission = CurrentMissionFor("addMissionTask");
        if (!pMission)
            return false;
        pMission->GetStatistics().AddTask(sLabel, nOptional, nPoints);
        return true;
    }
    static bool CompleteTask(const StringA& sLabel) {
        const RefPtr<CMission> pMission = CurrentMissionFor("markMissionTaskAsCompleted");
        if (!pMission)
            return false;
        pMission->GetStatistics().CompleteTask(sLabel);
        return true;
    }
    static bool EndWithPenalty(bool bSuccess, int nPenalty) {
        const RefPtr<CMission> pMission = CurrentMissionFor("endMission");
        if (!pMission)
            return false;
        pMission->GetStatistics().End(bSuccess, nPenalty);
        return true;
    }
    static bool End(bool bSuccess) { return EndWithPenalty(bSuccess, 0); }
    // The client loads the mission again in its next frame; this one runs on
    // until then.
    static bool Restart() {
        CGameClient* pClient = CGameClient::Current();
        if (!pClient || !pClient->GetMission()) {
            Logger::Instance().Log(Logger::Error, kMissionStatsScriptLog, __LINE__,
                                   "restartMission: no mission is running");
            return false;
        }
        pClient->RestartCurrentMission();
        return true;
    }
};

void RegisterMissionStatsScript() {
    using F = MissionStatsScriptFunctions;
    bp::def("hasBriefingMap", &F::HasBriefingMap);
    bp::def("getBriefingMap", &F::BriefingMap);
    bp::def("setMissionStatisticParameters", &F::SetStatisticParameters);
    bp::def("addMissionTask", &F::AddTask);
    bp::def("markMissionTaskAsCompleted", &F::CompleteTask);
    bp::def("endMission", &F::End);
    bp::def("endMission", &F::EndWithPenalty);
    bp::def("restartMission", &F::Restart);
}
