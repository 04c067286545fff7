/*
 * Collects one mission's statistics in m_stats and hands them over when the mission ends.
 * InitStatistics sets the start time from which vessel and task times are measured. A registered
 * vessel receives the address of its record in m_stats and keeps it until its death or until the
 * recorder goes; m_aRecordHolders remembers these vessels so that they can be updated or detached.
 * Vessel events and updates hold m_lock. End stamps the final times, lets living vessels update
 * their records, and only then passes the statistics to the profile.
 */
#include "app/MissionStatsRecorder.h"

#include "config/BriefingData.h"
#include "config/FrameValues.h"
#include "app/MissionServices.h"
#include "app/seams/ClientSeams.h"
#include "config/ProfileManager.h"
#include "core/Logger.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr const char* kMissionStatsRecorderLog = "GAMERELEASE\\Mission";
constexpr uint32_t kWeaponCategories = 4;

// Shared by all recorders. While it is null, End records the statistics but shows no screen.
MissionStatsRecorder::ResultScreenFn s_pfnResultScreen = nullptr;

float GameTime()
{
    return CurrentFrame().fGameTime;
}

uint32_t FrameCount()
{
    // The entry is null until the client registers it; the start frame is then recorded as 0.
    const auto pfnFrameCount = GetMissionServices().pfnFrameCount;
    return pfnFrameCount ? pfnFrameCount() : 0;
}

// Seconds since 1 January 1970 UTC, low 32 bits.
uint32_t CalendarTime()
{
    return static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)));
}

ARRAY<uint32_t> ZeroCounters()
{
    ARRAY<uint32_t> a;
    a.SetSize(kWeaponCategories);
    std::fill(a.begin(), a.end(), 0u);
    return a;
}

} // namespace

void MissionStatsRecorder::SetResultScreen(ResultScreenFn pfnShow) noexcept
{
    s_pfnResultScreen = pfnShow;
}

MissionStatsRecorder::~MissionStatsRecorder()
{
    // Another recorder may have become the current sink by now, and it must stay in place.
    if (IMissionStatsSink::GetCurrent() == this)
        IMissionStatsSink::SetCurrent(nullptr);
    // The vessel records die with us; a vessel outliving them must not
    // write into them.
    std::lock_guard lock(m_lock);
    for (const TrackedPtr<IMissionStatsVessel>& pVessel : m_aRecordHolders) {
        if (!pVessel)
            continue;
        // A vessel may by now hold a record from another recorder, so its pointer is compared with
        // the addresses of our own records and cleared only on a match. A vessel without a record
        // matches none.
        CMissionNavalStats* pRecord = pVessel->GetStatsRecord();
        const bool bOurs = std::any_of(m_stats.missionNaval.begin(), m_stats.missionNaval.end(),
                                       [&](const CMissionNavalStats& r) { return &r == pRecord; });
        if (bOurs)
            pVessel->SetStatsRecord(nullptr);
    }
}

float MissionStatsRecorder::SinceStart() const
{
    // With a start time of 12.5, a vessel registered at game time 20.0 gets the creation time 7.5.
    return GameTime() - m_fStartTime;
}

void MissionStatsRecorder::InitStatistics(const BriefingData& briefing)
{
    // Must run before vessels register or tasks complete, since SinceStart counts from the time
    // set here.
    m_dwStartFrame = FrameCount();
    m_fStartTime = GameTime();
    m_stats.isMultiplayer = ClientSeams::Network().GetConnectionState() != 0;
    m_stats.missionParty = briefing.m_nSideIndex;
    m_stats.missionUIPartyName = briefing.m_sSideLabel;
    m_stats.missionUIName = briefing.m_sName;
    m_stats.missionName = briefing.m_sMissionKey;
}

void MissionStatsRecorder::OnNavalEvent(IMissionStatsVessel* pVessel, bool bRegistered)
{
    if (!pVessel || pVessel->IsExcludedFromStats())
        return;
    // The mutex is recursive, so code called below may take GetLock again on the same thread
    // without blocking.
    std::lock_guard lock(m_lock);
    if (bRegistered)
        RegisterVessel(*pVessel);
    else
        RecordDeath(*pVessel);
}

void MissionStatsRecorder::RegisterVessel(IMissionStatsVessel& vessel)
{
    const StringA sDisplayName = vessel.GetDisplayName();
    m_stats.AppendLog(FormatString("Naval registered: %s\n", sDisplayName.c_str()));

    CMissionNavalStats record;
    record.navalName = sDisplayName.IsEmpty() ? vessel.GetObjectName() : sDisplayName;
    // Any relation other than enemy counts as friendly.
    record.isFriendlyNaval = vessel.GetRelation() == IMissionStatsVessel::kRelationEnemy ? 0 : 1;
    record.timeOfCreation = SinceStart();
    record.timeOfDeath = 0.0f;
    record.bulletsHit = ZeroCounters();
    record.bulletsTotal = ZeroCounters();
    // Both crew numbers start equal, so a vessel counts as having lost nobody until its death or
    // an update says otherwise.
    if (vessel.HasCrew()) {
        record.initialCrew = vessel.GetCrewCount();
        record.survivedCrew = record.initialCrew;
    }
    record.navalOwnerPlayer = "???";
    record.navalKillerPlayer = "???";
    record.m_nObjectType = vessel.GetObjectType();

    // List nodes never move, so the vessel may keep the address.
    CMissionNavalStats* pStored = &m_stats.missionNaval.AddTail(record)->value;
    vessel.SetStatsRecord(pStored);
    m_aRecordHolders.emplace_back(&vessel);
}

void MissionStatsRecorder::RecordDeath(IMissionStatsVessel& vessel)
{
    CMissionNavalStats* pRecord = vessel.GetStatsRecord();
    // A repeated death event ends here, because the first one took the record away from the
    // vessel.
    if (!pRecord || !vessel.IsStatsRegistered())
        return;
    const StringA sDisplayName = vessel.GetDisplayName();
    m_stats.AppendLog(FormatString("Naval destroyed: %s\n", sDisplayName.c_str()));
    Logger::Instance().Log(Logger::Info, kMissionStatsRecorderLog, __LINE__, ">>> Mission stat: Naval destroyed: %s\n",
                           sDisplayName.c_str());
    pRecord->timeOfDeath = SinceStart();
    // A negative survivor count is stored as 0.
    if (vessel.HasCrew())
        pRecord->survivedCrew = std::max(0, vessel.GetCrewSurvivors());
    // From here on RefreshLivingVessels passes the vessel over, so the time and crew stored at its
    // death stay as they are.
    vessel.SetStatsRecord(nullptr);
}

void MissionStatsRecorder::Note(const StringA& sLine)
{
    m_stats.AppendLog(sLine);
    // The game's log shows what the script announced, without the line end.
    const int nLength = std::max(0, static_cast<int>(sLine.GetLength()) - 1);
    // The precision cuts off the last character: for "abc" plus a line feed the length is 4 and 3
    // characters are shown. An empty line gives 0 instead of -1.
    Logger::Instance().Log(Logger::Notice, kMissionStatsRecorderLog, __LINE__, ">>> Mission stat: %.*s", nLength,
                           sLine.c_str());
}

void MissionStatsRecorder::AddTask(const StringA& sLabel, int o, int p)
{
    Note(FormatString("Task added: o=%i, p=%i, %s\n", o, p, sLabel.c_str()));
    CMissionTaskStats* pTask = nullptr;
    // Labels stay unique because an existing task is reused; it keeps its place in the list and
    // loses its completion time.
    for (CMissionTaskStats& task : m_stats.missionTask) {
        if (task.missionTaskLabel == sLabel) {
            pTask = &task;
            break;
        }
    }
    if (!pTask) {
        pTask = &m_stats.missionTask.AddTail(CMissionTaskStats())->value;
        pTask->missionTaskLabel = sLabel;
    }
    // The flag is the reverse of o: 0 is stored as 1, and 1 is stored as 0.
    pTask->isPrimaryTask = o == 0 ? 1 : 0;
    pTask->taskPoints = static_cast<uint32_t>(p);
    pTask->taskCompletionTime = 0.0f;
}

void MissionStatsRecorder::CompleteTask(const StringA& sLabel)
{
    const float fTime = SinceStart();
    for (CMissionTaskStats& task : m_stats.missionTask) {
        // The mark goes in front of the line that Note appends below, so the text log shows ">>>
        // Task completed: ..." for a known label. An unknown label is logged without the mark and
        // changes no task.
        if (task.missionTaskLabel == sLabel) {
            task.taskCompletionTime = fTime;
            m_stats.AppendLog(">>> ");
        }
    }
    Note(FormatString("Task completed: %s\n", sLabel.c_str()));
}

void MissionStatsRecorder::SetStatisticParameters(int nTimeIdeal, int nKilledIdeal, int nSavedIdeal)
{
    // Each clock is read once, so start and end are equal and the duration is zero until End moves
    // the end forward. Calling this again restarts the in-game time that End measures from.
    const uint32_t dwNow = CalendarTime();
    const float fNow = GameTime();
    m_stats.missionStartTimeUTC = dwNow;
    m_stats.missionEndTimeUTC = dwNow;
    m_stats.missionStartTimeIngame = fNow;
    m_stats.missionEndTimeIngame = fNow;
    m_stats.missionCompletionTimeIdeal = nTimeIdeal;
    m_stats.killedEnimyUnitsIdeal = nKilledIdeal;
    m_stats.savedFriendlyUnitsIdeal = nSavedIdeal;
    m_stats.missionPointsTotal = 0;
    m_stats.missionRating = 0;
    m_stats.missionCompletionTime = 0;
    m_stats.killedEnimyUnits = 0;
    m_stats.savedFriendlyUnits = 0;
}

void MissionStatsRecorder::RefreshLivingVessels()
{
    std::lock_guard lock(m_lock);
    // Skips vessels that were destroyed, for which the tracked pointer is null, and those whose
    // death was already recorded.
    for (const TrackedPtr<IMissionStatsVessel>& pVessel : m_aRecordHolders)
        if (pVessel && pVessel->GetStatsRecord())
            pVessel->UpdateMissionStats();
}

void MissionStatsRecorder::End(bool bSuccess, int nScriptPenalty)
{
    Note(FormatString("Mission end: scrpenalty=%i\n", nScriptPenalty));
    // The completion time counts from missionStartTimeIngame, set by SetStatisticParameters, not
    // from m_fStartTime. A start at 10.0 and an end at 95.8 give 85 seconds.
    const float fEnd = GameTime();
    m_stats.missionEndTimeUTC = CalendarTime();
    m_stats.missionEndTimeIngame = fEnd;
    // Truncated toward zero, as the record counts whole seconds.
    m_stats.missionCompletionTime = static_cast<int>(fEnd - m_stats.missionStartTimeIngame);
    m_stats.missionStarsPenalty = nScriptPenalty;

    // Has to come before RecordMissionStats, or the profile would receive outdated numbers for
    // vessels still alive.
    RefreshLivingVessels();

    if (RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile())
        pProfile->RecordMissionStats(m_stats);
    else
        Logger::Instance().Log(Logger::Error, kMissionStatsRecorderLog, __LINE__, "Mission end: no profile to record it");

    // Shown even when there was no profile to record into.
    if (s_pfnResultScreen)
        s_pfnResultScreen(bSuccess ? kResultCompleted : kResultFailed);
}
