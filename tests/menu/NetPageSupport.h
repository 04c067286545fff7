#pragma once
// Running the network pages' scripts in tests: "_hud" with the framework's
// body (the creation functions scripts make their widgets with) and the
// records' body after it, as the program adds them, and a namespace that
// holds the creation functions the pages use.
#include "menu/GuiFrameworkScript.h"
#include "menu/NetWidgetRecordsScript.h"
#include "script/PythonInterpreter.h"

#include <boost/python.hpp>

namespace netpages {

namespace bp = boost::python;

// One creation function per class a record's member takes.
inline constexpr const char* kCreators[] = {
    "createGC", "createTab", "createEdit", "createDrop", "createLBox2",
    "createImg", "createLbl", "createButton", "createTButton", "createTable",
};

// The interpreter must run.
inline void PreparePageNamespace(bp::object& ns)
{
    AddPythonModule("_hud", &RegisterGuiFrameworkScript);
    AddPythonModule("_hud", &RegisterNetWidgetRecordsScript);
    const bp::object hud = bp::import("_hud");
    for (const char* pszName : kCreators)
        ns[pszName] = hud.attr(pszName);
}

} // namespace netpages
