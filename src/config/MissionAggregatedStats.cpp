/*
 * Scores a finished mission and keeps a readable account of the calculation in m_sLog. CalcScore
 * drives it: it copies the given record, counts the navals, sums the tasks and, if the primary
 * ones are fulfilled, turns three grades into a raw rating that bonus stars and the script's stars
 * then adjust. The steps share the record's own fields, so the counts must be made before the
 * grading reads them. Transfer passes the record's fields to an archive.
 */
#include "config/MissionAggregatedStats.h"

#include "config/Dictionary.h"
#include "edax/RecordField.h"
#include "core/Logger.h"
#include "platform/os/TextCodec.h"

#include <algorithm>

namespace {

constexpr const char* kMissionAggregatedStatsLog = "GAMERELEASE\\ProfilesStats";

// The debriefing's texts are Russian; the engine's text is Windows-1251.
StringA Cp1251(const char* pszUtf8)
{
    const std::string sText = os::TextCodec::Utf8ToCp1251(pszUtf8);
    return StringA(sText.c_str());
}

// 1 when the actual value reaches the ideal, 3 when it falls short by more
// than half of it, 2 otherwise. Compared in single precision.
int GradeShortfall(int nIdeal, int nActual)
{
    const float fIdeal = static_cast<float>(nIdeal);
    const float fActual = static_cast<float>(nActual);
    if (fActual >= fIdeal)
        return 1;
    // With an ideal of 10, an actual 10 gives 1, 5 gives 2 because exactly half is still
    // tolerated, and 4 gives 3.
    return fIdeal - fActual > 0.5f * fIdeal ? 3 : 2;
}

// 1 when the time overran the ideal by less than half of it, else 2.
int GradeTime(int nIdeal, int nActual)
{
    const float fIdeal = static_cast<float>(nIdeal);
    // With an ideal of 600, a time of 899 gives 1 and 900 gives 2. Finishing early makes the
    // difference negative, which also gives 1 for a positive ideal.
    return static_cast<float>(nActual) - fIdeal < 0.5f * fIdeal ? 1 : 2;
}

// Takes the sum of the three grades, 3 at best and 8 at worst (3 + 3 + 2). Sums of 3 and 4 give 5
// stars, 5 gives 4, 6 and 7 give 3, and 8 gives 1; a raw rating of 2 does not occur.
int RawRating(int nPenaltyPoints)
{
    if (nPenaltyPoints <= 4)
        return 5;
    if (nPenaltyPoints == 5)
        return 4;
    return nPenaltyPoints <= 7 ? 3 : 1;
}

} // namespace

void CMissionAggregatedStats::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, missionName, "missionName");
    RecordField(ar, missionUIName, "missionUIName");
    RecordField(ar, isMultiplayer, "isMultiplayer");
    RecordField(ar, missionStartTimeUTC, "missionStartTimeUTC");
    RecordField(ar, missionEndTimeUTC, "missionEndTimeUTC");
    RecordField(ar, missionStartTimeIngame, "missionStartTimeIngame");
    RecordField(ar, missionEndTimeIngame, "missionEndTimeIngame");
    RecordField(ar, missionParty, "missionParty");
    RecordField(ar, missionUIPartyName, "missionUIPartyName");
    RecordField(ar, missionPointsTotal, "missionPointsTotal");
    RecordField(ar, missionRating, "missionRating");
    RecordField(ar, missionStarsPenalty, "missionStarsPenalty");
    RecordField(ar, missionCompletionTime, "missionCompletionTime");
    RecordField(ar, missionCompletionTimeIdeal, "missionCompletionTimeIdeal");
    RecordField(ar, killedEnimyUnits, "killedEnimyUnits");
    RecordField(ar, killedEnimyUnitsIdeal, "killedEnimyUnitsIdeal");
    RecordField(ar, savedFriendlyUnits, "savedFriendlyUnits");
    RecordField(ar, savedFriendlyUnitsIdeal, "savedFriendlyUnitsIdeal");
    RecordField(ar, missionTask, "missionTask");
    RecordField(ar, missionNaval, "missionNaval");
    RecordField(ar, missionCompletionHistory, "missionCompletionHistory");
}

void CMissionAggregatedStats::CountNavals()
{
    // Both counts start again from zero, so whatever the record held before is replaced, and
    // scoring it twice does not double them.
    killedEnimyUnits = 0;
    savedFriendlyUnits = 0;
    for (const CMissionNavalStats& naval : missionNaval) {
        // A positive time of death marks a loss. A friendly naval at zero or a negative time
        // counts as saved.
        if (!naval.IsFriendly() && naval.timeOfDeath > 0.0f)
            ++killedEnimyUnits;
        else if (naval.IsFriendly() && naval.timeOfDeath < 0.0001f)
            ++savedFriendlyUnits;
    }
}

bool CMissionAggregatedStats::SumTasks(int64_t& nBonusStars)
{
    missionPointsTotal = 0;
    nBonusStars = 0;
    m_sLog += FormatString("Task calc:%i\n", static_cast<int>(missionTask.GetSize()));
    int nPrimary = 0;
    int nFulfilled = 0;
    for (const CMissionTaskStats& task : missionTask) {
        if (task.IsCompleted()) {
            // Added as unsigned, so that a very large total wraps instead of running into signed
            // overflow.
            missionPointsTotal = static_cast<int>(static_cast<uint32_t>(missionPointsTotal) + task.taskPoints);
            // Points of a completed secondary task count twice: in the total above and as bonus
            // stars on the rating.
            if (!task.IsPrimary())
                nBonusStars += task.taskPoints;
        }
        if (!task.IsPrimary())
            continue;
        ++nPrimary;
        if (task.IsCompleted()) {
            ++nFulfilled;
            m_sLog += FormatString("mainTask calc: ok %i\n", nFulfilled);
        } else {
            m_sLog += "mainTask calc: fail\n";
        }
    }
    // A mission without tasks counts as fulfilled, but one with only secondary tasks does not,
    // even when they are all completed.
    return missionTask.IsEmpty() || (nPrimary > 0 && nFulfilled == nPrimary);
}

// Grades kills, saved units and time, and returns the sum that RawRating expects. Each grade goes
// both to the logger and, as Russian text, to m_sLog.
int CMissionAggregatedStats::GradeRawRating()
{
    Logger& logger = Logger::Instance();
    const int nB = GradeShortfall(killedEnimyUnitsIdeal, killedEnimyUnits);
    logger.Log(Logger::Info, kMissionAggregatedStatsLog, __LINE__, ">>> Mission stat calc: B1=%i, B2=%i, B=%i", killedEnimyUnitsIdeal,
               killedEnimyUnits, nB);
    m_sLog += "Mission stat calc\n";
    m_sLog += FormatString(Cp1251("B1(противников на миссию)=%i, B2(уничтоженных противников)=%i, B=%i\n").c_str(),
                           killedEnimyUnitsIdeal, killedEnimyUnits, nB);

    const int nC = GradeShortfall(savedFriendlyUnitsIdeal, savedFriendlyUnits);
    logger.Log(Logger::Info, kMissionAggregatedStatsLog, __LINE__, ">>> Mission stat calc: C1=%i, C2=%i, C=%i", savedFriendlyUnitsIdeal,
               savedFriendlyUnits, nC);
    m_sLog += FormatString(Cp1251("C1(сколько своих сохранить)=%i, C2(сколько сохранено)=%i, C=%i\n").c_str(),
                           savedFriendlyUnitsIdeal, savedFriendlyUnits, nC);

    const int nD = GradeTime(missionCompletionTimeIdeal, missionCompletionTime);
    logger.Log(Logger::Info, kMissionAggregatedStatsLog, __LINE__, ">>> Mission stat calc: D1=%i, D2=%i, D=%i",
               missionCompletionTimeIdeal, missionCompletionTime, nD);
    m_sLog += FormatString(Cp1251("D1(оптимальное время)=%i, D2(затраченное время)=%i, D=%i\n").c_str(),
                           missionCompletionTimeIdeal, missionCompletionTime, nD);
    return nB + nC + nD;
}

void CMissionAggregatedStats::CalcScore(const CMissionAggregatedStats& mission)
{
    // A record may be passed to itself to be scored in place; the copy is then skipped.
    if (&mission != this)
        *this = mission;
    CountNavals();
    int64_t nBonusStars = 0;
    const bool bFulfilled = SumTasks(nBonusStars);
    // Stays 0 when a primary task is open, whatever bonus or script stars there are.
    missionRating = 0;

    if (!bFulfilled) {
        m_sLog += Cp1251("Основные Миссии НЕ ВЫПОЛНЕНЫ\nИграйте заново\n");
    } else {
        const int nPenaltyPoints = GradeRawRating();
        const int nRaw = RawRating(nPenaltyPoints);
        // Bonus stars are summed task points and can be large; the log shows
        // them as the int they were.
        const int nBonusShown = static_cast<int>(nBonusStars);
        Logger::Instance().Log(Logger::Info, kMissionAggregatedStatsLog, __LINE__,
                               ">>> Mission stat calc: rawRating=%i (penaltyPoints=%i), dopMissions stars(+)=%i, "
                               "script stars(+)=%i",
                               nRaw, nPenaltyPoints, nBonusShown, missionStarsPenalty);
        m_sLog += FormatString(Cp1251("rawRating(звезд)=%i (penaltyPoints(штраф)=%i)\n"
                                      "dopMissions stars(за допмиссии, в +)=%i\n"
                                      "script stars(из скрипта, в +)=%i\n")
                                   .c_str(),
                               nRaw, nPenaltyPoints, nBonusShown, missionStarsPenalty);

        // Summed wide: task points and the script's penalty are unbounded.
        const int64_t nEarned = nRaw + nBonusStars;
        // The script's value is added, so a penalty is negative. Earned 5 with -7 gives -2, which
        // is raised to 1; with -90 it gives -85, which the clamp below turns into 0.
        int64_t nRating = nEarned + missionStarsPenalty;
        // A script penalty takes an earned rating no lower than one star,
        // unless it is -90 or lower.
        if (nEarned > 0 && nRating <= 0 && missionStarsPenalty > -90)
            nRating = 1;
        missionRating = static_cast<int>(std::clamp<int64_t>(nRating, 0, kMaxRating));
    }

    // Only an empty display name is filled in, so a name the record brought along is kept.
    if (missionUIName.IsEmpty())
        missionUIName = Gui::Dictionary::Instance().Translate("Mission classified");

    Logger::Instance().Log(Logger::Info, kMissionAggregatedStatsLog, __LINE__, ">>> Mission stat calc: finalRating=%i", missionRating);
    m_sLog += FormatString("finalRating=%i\n", missionRating);
}
