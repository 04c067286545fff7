#include "menu/ScriptMenu.h"

#include "config/CommonScript.h"
#include "core/StringA.h"
#include "menu/Framework.h"

namespace Gui {

bool ScriptMenu::runPageScript(const char* sScriptName, bool (*recordFull)())
{
    StringA sCode;
    sCode.Format("import routines\nroutines.execGui('%s')", sScriptName);
    ExecPythonString(sCode);
    // The record's members only take widgets of their own class, so a full
    // record is a usable one.
    return recordFull();
}

void ScriptMenu::pageCreated()
{
    if (Framework::exists())
        Framework::getInstance().clearGuiObjects();
}

} // namespace Gui
