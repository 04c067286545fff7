// The program's own interpreter start-up gives scripts the GUI classes of
// "_hud" and the network game's calls of "_common".
#include "app/RunGame.h"

#include "../script/PythonTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(HudScriptModule, TheProgramsStartUpGivesScriptsTheWidgetBase) {
    scripttest::ScopedProgramFolder folder(scripttest::RepositoryRoot());
    ASSERT_TRUE(StartPython());
    scripttest::ExpectScript("import _hud\n"
                             "assert _hud.Widget.__name__ == 'Widget' and _hud.Rect.__name__ == 'Rect'\n"
                             "assert _hud.Rect(0, 0, 2, 1).width() == 2 and _hud.Pivot.BottomRight == 8\n"
                             "assert hasattr(_hud.Widget, 'signalMouseMove') and hasattr(_hud.Widget, 'startBlinking')\n");
    // The unit groups' calls answer "no panel" without an in-game screen and
    // skip what is no vessel.
    scripttest::ExpectScript("import _hud\n"
                             "assert not _hud.hasGroupsPanel() and _hud.getGroupsPanel() is None\n"
                             "_hud.setObjectsCanGrabFocus([None, 1, 'x'])\n"
                             "_hud.selectAllUnitButtons()\n"
                             "_hud.focusNextUnit(True)\n"
                             "assert not _hud.hasSelectedUnits()\n");
    // The network game's calls sit beside the mission manager's in "_common";
    // outside a network game a mission is single play.
    scripttest::ExpectScript("import _common\n"
                             "for f in ('setNetRespawnPoints', 'setNetName', 'setNetNaval', 'netStartDeathPBar',\n"
                             "          'netStopDeathPBar', 'netShowStat', 'netHideStat', 'isNetSingle'):\n"
                             "    assert callable(getattr(_common, f)), f\n"
                             "assert _common.isNetSingle()\n");
}

} // namespace
