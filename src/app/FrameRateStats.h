#pragma once
#include <cstdint>

// Frame-rate statistics sampled every 3 s of real time. All four figures
// start at 0; the minimum is first taken from the third sample, so the
// unsettled start-up samples never become the minimum.
class FrameRateStats {
public:
    static constexpr float kSampleInterval = 3.0f;

    // Counts a frame; samples when more than 3 s passed since the last
    // sample and then returns true.
    bool CountFrame(float fRealTime);

    float GetCurrent() const { return m_fCurrent; }
    float GetMinimum() const { return m_fMinimum; }
    float GetMaximum() const { return m_fMaximum; }
    float GetAverage() const { return m_fAverage; }
    int32_t GetSamples() const { return m_nSamples; }
    int32_t GetTotalFrames() const { return m_nTotalFrames; }

private:
    float m_fCurrent = 0.0f;
    float m_fMaximum = 0.0f;
    float m_fMinimum = 0.0f;
    float m_fAverage = 0.0f;
    int32_t m_nFramesSinceSample = 0;
    int32_t m_nTotalFrames = 0;
    int32_t m_nSamples = 0;
    float m_fLastSampleTime = 0.0f;
};
