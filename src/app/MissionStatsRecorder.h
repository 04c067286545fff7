#pragma once
#include "config/IMissionStatsSink.h"
#include "config/IMissionStatsVessel.h"
#include "config/MissionAggregatedStats.h"
#include "core/StringA.h"
#include "core/TrackedPtr.h"

#include <cstdint>
#include <mutex>
#include <vector>

class BriefingData;

// The statistics a mission records while it runs: the header when the
// mission becomes current, the vessels the player's side gets to see, the
// tasks and ideal values the script announces, and the end, which hands a
// copy to the current profile and shows the result screen. Each event also
// goes into the record's text log. The mission embeds one.
class MissionStatsRecorder : public IMissionStatsSink {
public:
    // The in-game screen's mission-result screen: mode 1 for a completed
    // mission, 2 for a failed one. Registered by the in-game screens.
    using ResultScreenFn = void (*)(int nMode);
    static void SetResultScreen(ResultScreenFn pfnShow) noexcept;

    static constexpr int kResultCompleted = 1;
    static constexpr int kResultFailed = 2;

    MissionStatsRecorder() = default;
    // Vessels still holding a record of ours lose it here.
    ~MissionStatsRecorder();
    MissionStatsRecorder(const MissionStatsRecorder&) = delete;
    MissionStatsRecorder& operator=(const MissionStatsRecorder&) = delete;

    // Start frame and time, network flag, side and names from the briefing.
    void InitStatistics(const BriefingData& briefing);
    // Registration (true) or death (false) of a vessel.
    void OnNavalEvent(IMissionStatsVessel* pVessel, bool bRegistered) override;
    // o == 0 makes the task primary; p is its points. A label already
    // there is reset to these values and to not completed.
    void AddTask(const StringA& sLabel, int o, int p);
    void CompleteTask(const StringA& sLabel);
    void SetStatisticParameters(int nTimeIdeal, int nKilledIdeal, int nSavedIdeal);
    // May run more than once; each call records the statistics again.
    void End(bool bSuccess, int nScriptPenalty);

    CMissionAggregatedStats& GetStatistics() noexcept { return m_stats; }
    const CMissionAggregatedStats& GetStatistics() const noexcept { return m_stats; }
    uint32_t GetStartFrame() const noexcept { return m_dwStartFrame; }
    float GetStartTime() const noexcept { return m_fStartTime; }
    // Held while vessel statistics change.
    std::recursive_mutex& GetLock() noexcept { return m_lock; }

private:
    // Appends a line (ending in a line feed) to the record's log and shows
    // it in the game's log.
    void Note(const StringA& sLine);
    void RegisterVessel(IMissionStatsVessel& vessel);
    void RecordDeath(IMissionStatsVessel& vessel);
    float SinceStart() const;
    void RefreshLivingVessels();

    CMissionAggregatedStats m_stats;
    std::recursive_mutex m_lock;
    uint32_t m_dwStartFrame = 0;
    float m_fStartTime = 0.0f;
    // Every vessel given a record, tracked so a vessel that is gone is
    // never touched.
    std::vector<TrackedPtr<IMissionStatsVessel>> m_aRecordHolders;
};
