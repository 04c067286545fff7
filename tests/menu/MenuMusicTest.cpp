// The menus' music: the end themes play on into the menus, the main menu,
// the campaign menu and the credits start their own themes, and a theme already
// playing is not started again.
#include "menu/MenuMusic.h"
#include "sound/SoundEngine.h"
#include "soundscene/C3DSound.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Gui::MenuMusic;

// The engine's music as the menus leave it: its file name, or "" for none.
std::string Playing(SoundEngine& engine)
{
    ISceneSound* pMusic = engine.GetMusic();
    return pMusic ? pMusic->GetSampleName().c_str() : "";
}

void Start(SoundEngine& engine, const char* pszName)
{
    engine.PlayMusic(pszName, true, 0.0f);
    // Playing from its first tick on.
    static_cast<C3DSound*>(engine.GetMusic())->UpdateFree();
}

TEST(MenuMusic, EndThemesPlayOnAndTheMenusThemesStartOtherwise)
{
    struct Case {
        const char* before; // music playing when the menu comes, or null
        int draw;           // -1: the main menu, -2: the credits, else the campaign menu's draw
        const char* after;
    };
    const Case cases[] = {
        {nullptr, -1, MenuMusic::kMainTheme},
        {nullptr, 0, "SOUNDS/MUSIC/Mission_Select01.ogm"},
        {nullptr, 4, "SOUNDS/MUSIC/Mission_Select02.ogm"},
        {nullptr, 5, "SOUNDS/MUSIC/Mission_Select03.ogm"},
        {MenuMusic::kVictoryTheme, -1, MenuMusic::kVictoryTheme},
        {"sounds/music/DEFEAT_THEME.ogm", 2, "sounds/music/DEFEAT_THEME.ogm"},
        {"SOUNDS/MUSIC/Mission_Select03.ogm", -1, MenuMusic::kMainTheme},
        {MenuMusic::kMainTheme, 1, "SOUNDS/MUSIC/Mission_Select02.ogm"},
        {nullptr, -2, MenuMusic::kCreditsTheme},
        {MenuMusic::kMainTheme, -2, MenuMusic::kCreditsTheme},
        {MenuMusic::kVictoryTheme, -2, MenuMusic::kVictoryTheme},
        {MenuMusic::kDefeatTheme, -2, MenuMusic::kDefeatTheme},
    };
    for (const Case& c : cases) {
        SoundEngine engine;
        engine.SetDeviceReadyForTest(true);
        if (c.before)
            Start(engine, c.before);
        if (c.draw == -2)
            MenuMusic::playCreditsTheme(&engine);
        else if (c.draw < 0)
            MenuMusic::playMainTheme(&engine);
        else
            MenuMusic::playCampaignTheme(&engine, c.draw);
        EXPECT_EQ(Playing(engine), c.after) << (c.before ? c.before : "silence") << " / " << c.draw;
    }
}

TEST(MenuMusic, TheThemeAlreadyPlayingIsNotStartedAgain)
{
    SoundEngine engine;
    engine.SetDeviceReadyForTest(true);
    Start(engine, MenuMusic::kMainTheme);
    ISceneSound* pTheme = engine.GetMusic();
    MenuMusic::playMainTheme(&engine);
    EXPECT_EQ(engine.GetMusic(), pTheme);
    EXPECT_EQ(engine.GetPreviousMusic(), nullptr) << "nothing faded out";
    // Without an engine nothing is asked of anybody.
    MenuMusic::playMainTheme(nullptr);
    MenuMusic::playCampaignTheme(nullptr, 1);
    MenuMusic::playCreditsTheme(nullptr);
}

} // namespace
