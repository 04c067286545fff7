#pragma once
// The program's GUI framework as the game client reaches it, through its
// GUI seam, over the built game data and start parameters on a real device.
#include "app/GuiFrameworkSeam.h"
#include "config/FrameValues.h"
#include "config/StartParameters.h"
#include "core/FileSystem.h"
#include "gui/Cursor.h"
#include "gui/Skin.h"
#include "menu/Framework.h"
#include "menu/LoadingScreen.h"

#include "Dx9ApiFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace apptest {

class GuiSeamFixture : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Dx9ApiFixture::SetUp());
        ::ProgramFolder = (std::string(std::getenv("KORVANE_BIN")) + "/").c_str();
        LoadStartParameters(m_params);
        Gui::Skin::release();
        Gui::LoadingScreen::setPass([] {});
    }
    // Runs after the test's own tear-down, which destroys the seam's GUI.
    void TearDown() override
    {
        Gui::LoadingScreen::setPass(nullptr);
        Gui::Skin::release();
        CurrentFrame().Unbind();
        ResetStartParameters();
        ::ProgramFolder = m_savedFolder;
        Dx9ApiFixture::TearDown();
    }
    static Gui::Framework& Fw() { return Gui::Framework::getInstance(); }
    // A left click as the client's input step gives it, at a widget's middle.
    void Click(const Gui::Widget& widget)
    {
        const Gui::Rect r = widget.globalRect();
        Fw().getCursor()->setPosition({(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f});
        m_seam.MoveCursor(0.0f, 0.0f);
        m_seam.MouseButton(0, true);
        m_seam.MouseButton(0, false);
    }

    StringA m_savedFolder = ::ProgramFolder;
    INITIAL_PARAMS m_params;
    GuiFrameworkSeam m_seam;
};

} // namespace apptest
