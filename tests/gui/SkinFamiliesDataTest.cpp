// The game's own skin has the looks of every widget family that scripts and
// menus get by default, down to the parts a family takes from another.
#include "gui/Skin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string GameSkinPath()
{
    const std::filesystem::path data(std::getenv("KORVANE_TEST_DATA"));
    return (data.parent_path().parent_path().parent_path() / "gamedata" / "GUI" / "skin.xml").string();
}

TEST(GameSkin, EveryDefaultFamilyHasItsParts)
{
    Gui::Skin skin;
    ASSERT_TRUE(skin.load(GameSkinPath().c_str()));
    const Gui::Sprite* pNone = &skin.getSprite("none");
    const char* const parts[] = {
        "Button.Normal", "Button.Hover", "Button.Active", "Button.Stroke.Left",
        "Checkbox.Normal", "Checkbox.Down", "Checkbox.DownActive",
        "ScrollBar.Horizontal.Background", "ScrollBar.Horizontal.Slider.Normal", "ScrollBar.Vertical.Up.Normal",
        "Window.Background", "Window.ScrollBar.Vertical.Background", "Window.ScrollBar.Padding",
        "ListBox.Row", "ListBox.SelectedRow", "ListBox.Window.Background",
        "ListBox.Window.ScrollBar.Vertical.Slider.Normal",
        "ComboBox.Button.Normal", "ComboBox.ListBox.Row", "ComboBox.ListBox.Window.Background",
        "NewMenu.EditBox.BgImage", "NewMenu.EditBox.Stroke.Left",
    };
    for (const char* pszPart : parts)
        EXPECT_NE(&skin.getSprite(pszPart), pNone) << pszPart;
}

} // namespace
