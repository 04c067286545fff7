/*
 * Starts menu music through one gate, play(), which leaves a running victory or defeat theme alone
 * and does nothing without an engine.
 */
#include "menu/MenuMusic.h"

#include "sound/SoundEngine.h"

namespace Gui {

bool MenuMusic::isEndThemePlaying(SoundEngine& engine)
{
    return engine.IsMusicPlaying(kDefeatTheme) || engine.IsMusicPlaying(kVictoryTheme);
}

void MenuMusic::play(SoundEngine* pEngine, const char* pszName)
{
    if (!pEngine || isEndThemePlaying(*pEngine))
        return;
    pEngine->PlayMusic(pszName, true, 0.0f);
}

void MenuMusic::playMainTheme(SoundEngine* pEngine)
{
    play(pEngine, kMainTheme);
}

void MenuMusic::playCampaignTheme(SoundEngine* pEngine, int32_t nDraw)
{
    // In C++ the remainder of a negative number is not positive, so 3 is added to keep the index
    // in 0 to 2: a draw of -1 gives -1, then 2.
    const int32_t index = ((nDraw % 3) + 3) % 3;
    play(pEngine, kCampaignThemes[index]);
}

void MenuMusic::playCreditsTheme(SoundEngine* pEngine)
{
    play(pEngine, kCreditsTheme);
}

} // namespace Gui
