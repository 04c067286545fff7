#pragma once

class IMissionStatsVessel;

// Where vessels report to the current mission's statistics: registration
// when the player's side first sees them, and their death. The mission
// manager registers the current mission's recorder; with none, reports go
// nowhere.
class IMissionStatsSink {
public:
    virtual void OnNavalEvent(IMissionStatsVessel* pVessel, bool bRegistered) = 0;

    static void SetCurrent(IMissionStatsSink* pSink) noexcept;
    static IMissionStatsSink* GetCurrent() noexcept;
    // Reports to the current sink, when there is one.
    static void Report(IMissionStatsVessel* pVessel, bool bRegistered);

protected:
    ~IMissionStatsSink() = default;
};
