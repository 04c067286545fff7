/*
 * Has the engine, if there is one, forget destroyed music.
 */
#include "soundscene/CBgMusic.h"

#include "sound/SoundEngine.h"

CBgMusic::~CBgMusic()
{
    if (SoundEngine* pEngine = SoundEngine::Instance())
        pEngine->ForgetMusic(this);
}
