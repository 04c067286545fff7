#include "script/GuiBindings.h"

#include "gui/Widget.h"
#include "script/GuiScriptObjects.h"

#include <boost/python.hpp>

boost::python::object GuiWidgetScriptObject(Gui::Widget* pWidget) {
    if (!pWidget)
        return boost::python::object();
    return boost::python::object(RefPtr<Gui::Widget>(pWidget));
}

void RegisterGuiBindings() {
    RegisterGuiRectBindings();
    RegisterGuiWidgetBindings();
    RegisterGuiContainerBindings();
    // The images, labels, buttons, scroll bars and lists come here.
    RegisterGuiWindowBindings();
    RegisterGuiListContainerBindings();
    // The edit box comes here.
    RegisterGuiPBarBindings();
}
