// The dictionaries, flags and network answers of "_common" as a mission
// script without a network game reads them.
#include "config/StartParameters.h"

#include "PythonTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scripttest::ExpectScript;
using scripttest::RunScript;

class CommonSceneTest : public ::testing::Test {
protected:
    void SetUp() override { scripttest::StartPython(); }
};

TEST_F(CommonSceneTest, LookupsGiveTheTextTheKeyOrTheSharedEmptyRecord) {
    // The lookups read the repository's own text tables, so the expected strings below must change
    // together with those files.
    scripttest::ScopedProgramFolder folder(scripttest::RepositoryRoot());
    // A key that is not found comes back as its own text, so a script always has something to
    // show. A missing sound record has empty fields instead. The last line asks for another
    // missing record after the attempted write, to show that the shared one is unchanged.
    ExpectScript("from _common import getTranslated, getTranslatedText, getTranslatedSoundInfo\n"
                 "assert getTranslated('') == ''\n"
                 "assert getTranslated('about_title') == 'About Korvane'\n"
                 "assert getTranslated('no such key') == 'no such key'\n"
                 "assert getTranslatedText('menu') == 'Main menu'\n"
                 "assert getTranslatedText('Loading') == 'Loading', 'the mission table is another table'\n"
                 "info = getTranslatedSoundInfo('torpedo_launched')\n"
                 "assert (info.message, info.sound) == ('Torpedo away!', 'torpedo_launched')\n"
                 "missing = getTranslatedSoundInfo('no such voice')\n"
                 "assert type(missing).__name__ == 'VoiceInfo' and (missing.message, missing.sound) == ('', '')\n"
                 "try:\n"
                 "    missing.message = 'changed'\n"
                 "except AttributeError:\n"
                 "    pass\n"
                 "else:\n"
                 "    raise AssertionError('voice records are read-only')\n"
                 "assert getTranslatedSoundInfo('other missing').message == ''\n");
}

TEST_F(CommonSceneTest, FlagsFollowTheirOwners) {
    struct Case {
        const char* ini;
        const char* debugInput;
    };
    // The first case leaves the element out, so it checks the default; the second switches the
    // flag on.
    for (const Case& c : std::vector<Case>{{"", "False"}, {"<debug_input val=\"1\"/>", "True"}}) {
        testsupport::TempDir dir;
        dir.write("start.ini", std::string("<?xml version=\"1.0\"?>\n<root>") + c.ini + "</root>\n");
        // Set before LoadStartParameters, so that start.ini is read from this case's folder.
        scripttest::ScopedProgramFolder folder(dir.str() + "/");
        INITIAL_PARAMS params;
        LoadStartParameters(params);
        ExpectScript(std::string("import _common\nassert _common.isDebugInputEnabled() is ") + c.debugInput + "\n");
        // The script saw the loaded values without being handed params, so they are shared state.
        // They are reset while params is still in scope, and the checks after the loop depend on
        // finding none loaded.
        ResetStartParameters();
    }
    ExpectScript("import _common\n"
                 "assert _common.isDebugInputEnabled() is False, 'no start parameters read'\n"
                 "assert _common.getProcessorCount() >= 1\n"
                 "assert _common.isScriptInputDisabled() is False and _common.isDialogInputDisabled() is False\n"
                 "assert _common.getWindowAspect() == 0.0, 'no graphics API'\n"
                 "assert _common.particlesEnable(True) is None and _common.isDebug() is False\n"
                 "assert _common.getMissionManager() is None, 'until the game client registers it'\n");
}

TEST_F(CommonSceneTest, NetworkFunctionsOutsideANetworkGameAcceptAndDoNothing) {
    // The calls do nothing here, but their arguments are still checked: an empty list of points is
    // fine, while plain numbers in place of float2, or None as a name, raise TypeError. A mission
    // with a wrong argument therefore fails in single play too. The calls are wrapped in lambdas
    // so that each one runs inside the loop's checks.
    ExpectScript("import _common\n"
                 "from _common import float2\n"
                 "assert _common.isNetSingle() is True and _common.isNavalPreviewMode() is False\n"
                 "for call in (lambda: _common.setNetRespawnPoints([float2(1, 2), float2(3, 4)]),\n"
                 "             lambda: _common.setNetRespawnPoints([]),\n"
                 "             lambda: _common.setNetName('captain'), lambda: _common.setNetNaval('elco'),\n"
                 "             lambda: _common.netStartDeathPBar(True), _common.netStopDeathPBar,\n"
                 "             _common.netShowStat, _common.netHideStat):\n"
                 "    assert call() is None\n"
                 "for bad in (lambda: _common.setNetRespawnPoints([1, 2]), lambda: _common.setNetName(None)):\n"
                 "    try:\n"
                 "        bad()\n"
                 "    except TypeError:\n"
                 "        pass\n"
                 "    else:\n"
                 "        raise AssertionError('accepted')\n");
}

} // namespace
