// The program's own interpreter start-up gives scripts the network pages'
// widget records, and what a page script stores reaches the records the
// engine reads.
#include "app/RunGame.h"
#include "gui/Button.h"
#include "menu/NetMenuWidgets.h"
#include "menu/NetRespawnWidgets.h"
#include "script/GuiScriptObjects.h"

#include "../script/PythonTestSupport.h"

#include <boost/python.hpp>
#include <gtest/gtest.h>

namespace {

// Runs the program's interpreter start-up from the repository folder, then lets a Python script
// store one button in both network widget records and reads it back through their C++ singletons.
TEST(NetRecordsStartup, PageScriptsFillTheRecordsTheEngineReads) {
    scripttest::ScopedProgramFolder folder(scripttest::RepositoryRoot());
    ASSERT_TRUE(StartPython());
    RefPtr<Gui::Button> pButton = Gui::Button::create();
    boost::python::object ns = scripttest::ScriptNamespace();
    // The script gets a wrapper of this C++ button, so the checks after the script can compare raw
    // pointers.
    ns["button"] = GuiWidgetScriptObject(pButton.Get());
    scripttest::RunIn(ns, "import _hud\n"
                          "names = list(vars(_hud))\n"
                          "assert 'GuiFramework' not in names or\\\n"
                          "       names.index('GuiFramework') < names.index('getNetMenuWidgets'), 'after the framework'\n"
                          "_hud.getNetMenuWidgets().errBBt = button\n"
                          "_hud.getNetRespawnWidgets().selectBt = button\n");
    EXPECT_EQ(Gui::NetMenuWidgets::instance().errBBt.get(), pButton.Get());
    EXPECT_EQ(Gui::NetRespawnWidgets::instance().selectBt.get(), pButton.Get());
    // Both holders must let go, the script's namespace first and then pButton. The records are
    // expected to empty themselves, which shows that they do not keep a widget alive.
    ns.attr("clear")();
    pButton = nullptr;
    EXPECT_FALSE(Gui::NetMenuWidgets::instance().errBBt) << "the members went with the button";
    EXPECT_FALSE(Gui::NetRespawnWidgets::instance().selectBt);
}

} // namespace
