#pragma once
#include "config/MissionNavalStats.h"
#include "config/MissionTaskStats.h"
#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <cstdint>

// The statistics of one mission: while it runs, what the mission recorded;
// once scored, the grades' result as a rating of 0 to 5 stars. The profile
// keeps one scored record per mission and a totals record ("TOTAL").
class CMissionAggregatedStats : public EdaxStruct {
public:
    static constexpr int kMaxRating = 5;

    void Transfer(EdaxArchive& ar) override;

    // Makes this record the scored copy of a mission's statistics: counts
    // destroyed enemies and saved own vessels, sums the completed tasks'
    // points, grades enemies, own vessels and time, and sets missionRating.
    void CalcScore(const CMissionAggregatedStats& mission);

    // The text log: what the mission and the scoring noted (not saved).
    const StringA& GetLog() const noexcept { return m_sLog; }
    void AppendLog(const StringA& sText) { m_sLog += sText; }
    void ClearLog() { m_sLog = StringA(); }

    StringA missionName;
    StringA missionUIName;
    bool isMultiplayer = false;
    uint32_t missionStartTimeUTC = 0;
    float missionStartTimeIngame = 0.0f;
    uint32_t missionEndTimeUTC = 0;
    float missionEndTimeIngame = 0.0f;
    int missionParty = 0;
    StringA missionUIPartyName;
    int missionPointsTotal = 0;
    int missionRating = 0;
    int missionCompletionTime = 0;
    int missionCompletionTimeIdeal = 0;
    int killedEnimyUnits = 0;
    int killedEnimyUnitsIdeal = 0;
    int savedFriendlyUnits = 0;
    int savedFriendlyUnitsIdeal = 0;
    int missionStarsPenalty = 0;
    LIST<CMissionTaskStats> missionTask;
    LIST<CMissionNavalStats> missionNaval;
    ARRAY<int> missionCompletionHistory;

private:
    // Counts the destroyed enemies and the surviving own vessels.
    void CountNavals();
    // Sums the points; returns whether the primary tasks are fulfilled and
    // the bonus stars of completed secondary tasks.
    bool SumTasks(int64_t& nBonusStars);
    // The raw rating (5, 4, 3 or 1) from the three grades.
    int GradeRawRating();

    StringA m_sLog;
};
