/*
 * Adds a live count to the scene sound, which PlayMusic reads to start new music ducked.
 */
#pragma once
#include "soundscene/C3DSound.h"

#include <atomic>

// Speech; the engine ducks music while any exists.
class CSpeechSound : public C3DSound {
public:
    explicit CSpeechSound(bool bGlobalVoice = false);
    ~CSpeechSound() override;
    // A copy would lower the count when destroyed without ever having raised it.
    CSpeechSound(const CSpeechSound&) = delete;
    CSpeechSound& operator=(const CSpeechSound&) = delete;

    static int LiveCount() noexcept { return s_nLive.load(); }

private:
    static std::atomic<int> s_nLive;
};
