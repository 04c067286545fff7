#pragma once
#include <cstdint>

class SoundEngine;

namespace Gui {

// The menus' choice of background music. The victory and defeat themes play
// on into the menus; otherwise the main menu has its theme, the campaign
// menu one of three and the credits their own, and the engine ignores a
// request for the file already playing.
class MenuMusic {
public:
    static constexpr const char* kMainTheme = "SOUNDS/MUSIC/Main_Theme.ogm";
    static constexpr const char* kVictoryTheme = "SOUNDS/MUSIC/Victory_Theme.ogm";
    static constexpr const char* kDefeatTheme = "SOUNDS/MUSIC/Defeat_Theme.ogm";
    static constexpr const char* kCampaignThemes[3] = {"SOUNDS/MUSIC/Mission_Select01.ogm",
                                                       "SOUNDS/MUSIC/Mission_Select02.ogm",
                                                       "SOUNDS/MUSIC/Mission_Select03.ogm"};
    static constexpr const char* kCreditsTheme = "SOUNDS/MUSIC/Korvane_Credits.ogm";

    // Nothing without a sound engine.
    static void playMainTheme(SoundEngine* pEngine);
    // The campaign theme numbered by the draw (taken modulo 3).
    static void playCampaignTheme(SoundEngine* pEngine, int32_t nDraw);
    static void playCreditsTheme(SoundEngine* pEngine);

private:
    // Whether the victory or the defeat theme is playing.
    static bool isEndThemePlaying(SoundEngine& engine);
    static void play(SoundEngine* pEngine, const char* pszName);
};

} // namespace Gui
