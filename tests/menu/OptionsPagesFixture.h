#pragma once
// The options screen of the framework's pages over a user folder of its own:
// the game client's side holds the current profile's key bindings and
// launcher settings as the program does, profiles are written by the test,
// and the screen is driven by clicks and keys as the client's input step
// gives them.
#include "menu/COptionsMenu.h"

#include "CampaignLinkStub.h"
#include "TempDir.h"
#include "TitlePagesFixture.h"

#include "config/InputSettings.h"
#include "config/Profile.h"
#include "config/ProfileManager.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/TabContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace optionspages {

// The client's side with live bindings and launcher settings of the
// current profile, as the game client keeps them.
class Link : public titlepages::Link {
public:
    InputSettings* inputSettings() override { return input.get(); }
    StartupSettings* startupSettings() override { return startup.get(); }
    void reloadInputSettings(bool bDefaults) override
    {
        input = std::make_unique<InputSettings>(Folder(), bDefaults);
        ++reloads;
    }
    void start()
    {
        input = std::make_unique<InputSettings>(Folder());
        startup = std::make_unique<StartupSettings>(Folder());
    }
    static StringA Folder() { return CProfileManager::Instance()->GetCurrentProfile()->GetFolder(); }

    std::unique_ptr<InputSettings> input;
    std::unique_ptr<StartupSettings> startup;
    int reloads = 0;
};

// Two groups besides "system": "naval" with three commands, "camera" with
// two; the fire command has two keys, reload and the camera's back none
// second.
constexpr const char* kBindings = R"(<?xml version="1.0"?>
<root><input_setting>
<input_block><name>system</name><key><id>IUK_SYS_ESCAPE</id><key_1>IK_ESCAPE</key_1></key></input_block>
<input_block><name>naval</name>
<key><id>IUK_WEAPON_FIRE</id><key_1>IK_F</key_1><key_2>IK_SPACE</key_2></key>
<key><id>IUK_WEAPON_RELOAD</id><key_1>IK_R</key_1></key>
<key><id>IUK_WEAPON_LAUNCH_TORPEDO</id><key_1>IK_T</key_1><key_2>IK_Y</key_2></key>
</input_block>
<input_block><name>camera</name>
<key><id>IUK_CAMERA_FORWARD</id><key_1>IK_I</key_1><key_2>IK_U</key_2></key>
<key><id>IUK_CAMERA_BACK</id><key_1>IK_K</key_1></key>
</input_block>
</input_setting></root>
)";

// Rows of the table for the bindings above: three header rows per group.
constexpr int32_t kFireRow = 3, kReloadRow = 4, kTorpedoRow = 5;
constexpr int32_t kForwardRow = 9, kBackRow = 10;

class OptionsPages : public titlepages::TitlePages {
protected:
    void SetUp() override
    {
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
        CProfileManager::DestroyInstance();
        ASSERT_NO_FATAL_FAILURE(TitlePages::SetUp());
        WriteBindings(CProfile::kDefaultName);
        m_options.start();
        Gui::Framework::setClientLink(&m_options);
    }
    void TearDown() override
    {
        TitlePages::TearDown();
        CProfileManager::DestroyInstance();
        ResetFixedFolders();
        CFileSystem::DestroyInstance();
    }

    std::string ProfileFolder(const std::string& sId) const
    {
        return m_dir.str() + "/user/Korvane/" + CProfile::kFolderPrefix + sId + "/";
    }
    void WriteBindings(const std::string& sId) const
    {
        m_dir.write("user/Korvane/" + std::string(CProfile::kFolderPrefix) + sId + "/" + InputSettings::kFileName,
                    kBindings);
    }
    static std::string ReadFile(const std::string& sPath)
    {
        std::ifstream in(sPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Opens the screen as the main menu's OPTIONS does, on the given tab.
    Gui::COptionsMenu& Open(int32_t tab, bool bInGame = false)
    {
        Fw().setupOptionsMenu(bInGame);
        auto* pMenu = dynamic_cast<Gui::COptionsMenu*>(Fw().getRoot());
        EXPECT_NE(pMenu, nullptr);
        m_pMenu = pMenu;
        Fw().render();
        if (pMenu && pMenu->currentTab() != tab)
            Click(*pMenu->tabs()->getTabButton(tab));
        Fw().render();
        EXPECT_EQ(pMenu ? pMenu->currentTab() : -1, tab);
        return *pMenu;
    }
    // The screen, also once it has been left.
    Gui::COptionsMenu& Menu() { return *m_pMenu; }

public:

    // A press and release on a cell of a table.
    void ClickCell(Gui::TableBox& table, int32_t row, uint32_t column)
    {
        Gui::GenericContainer* pCell = table.getEntryCont(uint32_t(row), column);
        ASSERT_NE(pCell, nullptr);
        Click(*pCell);
    }
    // A key pressed while the table holds the focus: its input code.
    static void PressKey(uint32_t code) { Fw().onVirtualKeyPress(code); }

    std::string MessageText() { return Menu().messageLabel()->getText().c_str(); }
    bool MessageShown() { return Menu().isMessageBoxShown(); }
    void ClickMessage(Gui::COptionsMenu::MessageButton button)
    {
        Gui::Button* pButton = Menu().messageButton(button);
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(pButton->visibleFlag());
        Click(*pButton);
    }

    testsupport::TempDir m_dir;
    testsupport::ScopedEnv m_user{"XDG_DATA_HOME", m_dir.str() + "/user"};
    CampaignLinkStub m_campaign;
    Link m_options;
    Gui::COptionsMenu* m_pMenu = nullptr;
};

} // namespace optionspages
