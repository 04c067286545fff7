/*
 * Runs the GUI registrations in a fixed order, with base classes such as Bin ahead of the classes
 * built on them.
 */
#include "script/GuiBindings.h"

#include "gui/Widget.h"
#include "script/GuiScriptObjects.h"

#include <boost/python.hpp>

// Null becomes None; otherwise the script object holds its own reference to the widget.
boost::python::object GuiWidgetScriptObject(Gui::Widget* pWidget) {
    if (!pWidget)
        return boost::python::object();
    return boost::python::object(RefPtr<Gui::Widget>(pWidget));
}

void RegisterGuiBindings() {
    RegisterGuiRectBindings();
    RegisterGuiWidgetBindings();
    RegisterGuiContainerBindings();
    RegisterGuiImageLabelBindings();
    RegisterGuiButtonBindings();
    RegisterGuiScrollBarBindings();
    RegisterGuiListBindings();
    RegisterGuiWindowBindings();
    RegisterGuiListContainerBindings();
    RegisterGuiEditBoxBindings();
    RegisterGuiPBarBindings();
}
