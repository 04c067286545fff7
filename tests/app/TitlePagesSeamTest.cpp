// The title pages the way the game client reaches them, through its GUI
// seam: the menu holder's arrival shows the main menu, a click on "About"
// opens the credits and Escape comes back, and quitting goes through the
// exit box to the client's quit request.
#include "app/GuiFrameworkSeam.h"
#include "app/seams/IMission.h"
#include "config/FrameValues.h"
#include "config/StartParameters.h"
#include "core/FileSystem.h"
#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/Skin.h"
#include "menu/CAboutMenu.h"
#include "menu/Framework.h"
#include "menu/LoadingScreen.h"
#include "menu/MainMenu2.h"

#include "GuiSeamFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class TitlePagesSeam : public apptest::GuiSeamFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GuiSeamFixture::SetUp());
        m_seam.signalQuit.connect([this] { ++m_quits; });
    }
    void TearDown() override
    {
        m_seam.Destroy();
        GuiSeamFixture::TearDown();
    }

    int m_quits = 0;
};

TEST_F(TitlePagesSeam, TheMenuHolderShowsTheMainMenuWhoseAboutAndQuitTheClientReaches)
{
    // The client's first frame.
    m_seam.Initialize(StringA());
    m_seam.CloseLoadingScreen(false);
    m_seam.ShowScreenForKind(IMission::Menu);
    auto* pMenu = dynamic_cast<Gui::MainMenu2*>(Fw().getRoot());
    ASSERT_NE(pMenu, nullptr) << "the menu holder's page is the main menu";
    EXPECT_TRUE(m_seam.IsSceneVisible());

    CurrentFrame().fGameTime = 10.0f;
    Click(*pMenu->button(3));
    auto* pAbout = dynamic_cast<Gui::CAboutMenu*>(Fw().getRoot());
    ASSERT_NE(pAbout, nullptr) << "About opens the credits";
    m_seam.RunFrame();
    m_seam.KeyPress(27);
    EXPECT_EQ(Fw().getRoot(), pMenu) << "Escape goes back";

    m_seam.KeyPress(27);
    EXPECT_TRUE(pMenu->isExitBoxOpen());
    m_seam.KeyPress(13);
    EXPECT_EQ(m_quits, 1) << "Enter in the exit box asks the client to quit";
}

} // namespace
