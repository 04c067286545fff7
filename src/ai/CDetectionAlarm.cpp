/*
 * Turns the filter's notices into a count, a last object and signals. Enemy alarms and inclusions
 * both raise the count, a remembered detection only replaces the last object. The threshold is
 * tested on enemy alarms alone, so a count raised by inclusions sounds nothing until the next one.
 */
#include "ai/CDetectionAlarm.h"

#include "ai/CFilter.h"
#include "world/CAbstractInteractiveObject.h"

#include <limits>

namespace NAI {

void CDetectionAlarm::OnEnemyAlarm(CAbstractInteractiveObject& object)
{
    m_pLastDetected.Reset(&object);
    if (m_fAlarmTimer < -0.001f) {
        m_fAlarmTimer = 0.0f;
        signalFirstSighting.emit();
    }
    CountDetection();
    // With a threshold of 3 the third detection parks the count at 200; the fourth makes 201,
    // which fails the upper bound.
    if (m_nDetectionCount >= m_nAlarmThreshold && m_nDetectionCount < kAlarmRaised) {
        m_nDetectionCount = kAlarmRaised;
        signalAlarm.emit();
    }
    if (m_nAwaitedKind != 0 && CFilter::KindOf(object) == m_nAwaitedKind)
        signalAwaitedKind.emit();
}

void CDetectionAlarm::OnDetectedRemembered(CAbstractInteractiveObject& object)
{
    m_pLastDetected.Reset(&object);
}

void CDetectionAlarm::OnIncluded(CAbstractInteractiveObject& object)
{
    m_pLastDetected.Reset(&object);
    CountDetection();
}

void CDetectionAlarm::CountDetection() noexcept
{
    // Every detection counts, also after the alarm parked the count at
    // kAlarmRaised; only the largest count stops it.
    if (m_nDetectionCount < std::numeric_limits<int32_t>::max())
        ++m_nDetectionCount;
}

CAbstractInteractiveObject* CDetectionAlarm::GetLastDetected() const
{
    return static_cast<CAbstractInteractiveObject*>(m_pLastDetected.Get());
}

} // namespace NAI
