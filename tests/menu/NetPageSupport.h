#pragma once
// Running the network pages' scripts in tests: a namespace whose creation
// functions are those of "_hud", with a stand-in of the same contract
// (create, enter into the framework's list, hand out) for any "_hud" does not
// have, and the records' script classes in "_hud".
#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/TabContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "menu/Framework.h"
#include "menu/NetWidgetRecordsScript.h"
#include "script/GuiScriptObjects.h"
#include "script/PythonInterpreter.h"

#include <boost/mpl/vector.hpp>
#include <boost/python.hpp>

namespace netpages {

namespace bp = boost::python;

template <class T>
bp::object CreateListed()
{
    RefPtr<T> pWidget = T::create();
    Gui::Framework::getInstance().registerGuiObject(pWidget.Get());
    return GuiWidgetScriptObject(pWidget.Get());
}

struct Creator {
    const char* pszName;
    bp::object (*pfnStandIn)();
};
inline constexpr Creator kCreators[] = {
    {"createGC", &CreateListed<Gui::GenericContainer>}, {"createTab", &CreateListed<Gui::TabContainer>},
    {"createEdit", &CreateListed<Gui::EditBox>},        {"createDrop", &CreateListed<Gui::DropBox>},
    {"createLBox2", &CreateListed<Gui::ListContainer>}, {"createImg", &CreateListed<Gui::Image>},
    {"createLbl", &CreateListed<Gui::Label>},           {"createButton", &CreateListed<Gui::Button>},
    {"createTButton", &CreateListed<Gui::ToggleButton>}, {"createTable", &CreateListed<Gui::TableBox>},
};

// Puts the records' classes into "_hud" (once; the interpreter must run) and
// the creation functions into the namespace.
inline void PreparePageNamespace(bp::object& ns)
{
    AddPythonModule("_hud", &RegisterNetWidgetRecordsScript);
    const bp::object hud = bp::import("_hud");
    for (const Creator& creator : kCreators)
        ns[creator.pszName] = PyObject_HasAttrString(hud.ptr(), creator.pszName) ? hud.attr(creator.pszName)
                                                                                 : bp::make_function(creator.pfnStandIn);
}

} // namespace netpages
