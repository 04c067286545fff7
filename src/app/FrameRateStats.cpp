/*
 * Turns per-frame calls into a frame rate for each sample window and folds it into running
 * figures.
 */
#include "app/FrameRateStats.h"

bool FrameRateStats::CountFrame(float fRealTime) {
    ++m_nFramesSinceSample;
    ++m_nTotalFrames;
    const float fElapsed = fRealTime - m_fLastSampleTime;
    if (!(fElapsed > kSampleInterval))
        return false;
    m_fCurrent = static_cast<float>(m_nFramesSinceSample) / fElapsed;
    if (m_fCurrent < m_fMinimum || m_nSamples == 2)
        m_fMinimum = m_fCurrent;
    if (m_fCurrent > m_fMaximum)
        m_fMaximum = m_fCurrent;
    ++m_nSamples;
    m_fLastSampleTime = fRealTime;
    m_nFramesSinceSample = 0;
    const float n = static_cast<float>(m_nSamples);
    // With rates 60 and then 30, n is 2 and the mean becomes 60 * 1 / 2 + 30 / 2 = 45.
    m_fAverage = m_fAverage * (n - 1.0f) / n + m_fCurrent / n;
    return true;
}
