#pragma once
#include "soundscene/C3DSound.h"

// Background music; made by SoundEngine::CreateMusic.
class CBgMusic : public C3DSound {
public:
    using C3DSound::C3DSound;
    // Lets go of the engine's current or previous music pointer.
    ~CBgMusic() override;
};
