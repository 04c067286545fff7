#pragma once
#include "soundscene/C3DSound.h"

#include <cstdint>

// A looping scene sound of the environment whose level is faded at run time:
// the file's "volume" is the level it fades up to, and saving writes that
// level back instead of the level of the moment.
class C3DSoundEnvironment : public C3DSound {
public:
    void Transfer(EdaxArchive& ar) override;

    int32_t GetConfiguredVolume() const noexcept { return m_lConfigured; }
    void SetConfiguredVolume(int32_t lVolume) noexcept { m_lConfigured = lVolume; }

private:
    int32_t m_lConfigured = kSilence;
};
