/*
 * Answers the engine's questions from public fields a test sets, and turns the engine's calls into
 * counters the test reads. The counters, the clock flag and the position are atomic, so test and
 * engine may touch them from different threads. The name, flags, clock values and parameters are
 * plain, so set them before another thread can read them.
 */
#pragma once
#include "sound/ISceneSound.h"
#include "sound/SoundEngine.h"

#include <atomic>

// A scene sound as the engine sees one, with what happened to it counted.
class FakeSceneSound : public ISceneSound {
public:
    explicit FakeSceneSound(bool bPersistent = true, int nLives = 1000000)
        : m_bPersistent(bPersistent), m_nLives(nLives)
    {
        m_sent.lVolume = 0;
    }
    // Makes the engine forget this owner while the pointer is still valid; without an engine
    // instance there is nothing to undo.
    ~FakeSceneSound()
    {
        if (SoundEngine* pEngine = SoundEngine::Instance())
            pEngine->ForgetOwner(this);
    }

    uint32_t GetSoundFlags() const override { return m_dwFlags; }
    bool IsPersistentSound() const override { return m_bPersistent; }
    bool UpdateFree() override
    {
        ++m_nUpdates;
        // With 3 lives, two calls return true and the third false.
        return --m_nLives > 0;
    }
    void SendParameters() override { ++m_nSends; }
    void StopNow() override { ++m_nStops; }
    void ReleaseSound() override { ++m_nReleases; }
    // Shares ReleaseSound's counter, so a test sees that the engine let go, not by which call.
    void DestroySound() override { ++m_nReleases; }
    void MarkParametersDirty() override { ++m_nMarks; }
    void UseProgramClock() override { m_bProgramClock = true; }
    bool RunsOnGameClock() const override { return !m_bProgramClock; }
    const StringA& GetSampleName() const override { return m_sName; }
    float GetClockNow() const override { return m_fNow; }
    float GetStartTime() const override { return m_fStart; }
    float GetPitch() const override { return 1.0f; }
    float GetPlayLength() const override { return 0.0f; }
    const SoundPlayParams& GetSentParameters() const override { return m_sent; }
    double GetPlayPosition() const override { return m_dPosition.load(); }

    uint32_t m_dwFlags = 0;
    bool m_bPersistent;
    std::atomic<int> m_nLives;
    std::atomic<int> m_nUpdates{0}, m_nSends{0}, m_nStops{0}, m_nReleases{0}, m_nMarks{0};
    std::atomic<bool> m_bProgramClock{false};
    StringA m_sName;
    float m_fNow = 0.0f, m_fStart = 0.0f;
    SoundPlayParams m_sent;
    std::atomic<double> m_dPosition{-1.0};
};
