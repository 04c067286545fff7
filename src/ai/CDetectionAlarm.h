#pragma once
#include "ai/IFilterNotices.h"
#include "world/ObjectPtr.h"

#include <sigc++/signal.h>

#include <cstdint>

namespace NAI {

// A vessel's detection bookkeeping, fed by its filter: the last object
// detected, the first sighting, the alarm once enough detections were
// counted, the awaited kind, and the all-clear. The naval AI owns one and
// passes its signals on to the vessel.
class CDetectionAlarm : public IFilterNotices {
public:
    // The count the alarm parks at once it sounded.
    static constexpr int32_t kAlarmRaised = 200;

    void OnEnemyAlarm(CAbstractInteractiveObject& object) override;
    void OnDetectedRemembered(CAbstractInteractiveObject& object) override;
    void OnIncluded(CAbstractInteractiveObject& object) override;
    void OnAllClear() override { signalAllClear.emit(); }
    void OnRecognized(CAbstractInteractiveObject& object) override { signalRecognized.emit(&object); }

    CAbstractInteractiveObject* GetLastDetected() const;
    void SetAlarmThreshold(int32_t nCount) noexcept { m_nAlarmThreshold = nCount; }
    // The kind whose detection is awaited; 0 for none.
    void SetAwaitedKind(int32_t nKind) noexcept { m_nAwaitedKind = nKind; }
    int32_t GetDetectionCount() const noexcept { return m_nDetectionCount; }
    float GetAlarmTimer() const noexcept { return m_fAlarmTimer; }
    void SetAlarmTimer(float fTimer) noexcept { m_fAlarmTimer = fTimer; }
    // What a saved game keeps of it.
    int32_t GetAlarmThreshold() const noexcept { return m_nAlarmThreshold; }
    int32_t GetAwaitedKind() const noexcept { return m_nAwaitedKind; }
    // A restored count; a negative one is none.
    void SetDetectionCount(int32_t nCount) noexcept { m_nDetectionCount = nCount < 0 ? 0 : nCount; }
    void SetLastDetected(CAbstractInteractiveObject* pObject) { m_pLastDetected.Reset(pObject); }

    sigc::signal<void()> signalFirstSighting;
    sigc::signal<void()> signalAlarm;
    sigc::signal<void()> signalAwaitedKind;
    sigc::signal<void()> signalAllClear;
    sigc::signal<void(CAbstractInteractiveObject*)> signalRecognized;

private:
    void CountDetection() noexcept;

    ObjectPtr m_pLastDetected;
    // Below -0.001 until the first sighting was told.
    float m_fAlarmTimer = -1.0f;
    int32_t m_nDetectionCount = 0;
    int32_t m_nAlarmThreshold = 1;
    int32_t m_nAwaitedKind = 0;
};

} // namespace NAI
