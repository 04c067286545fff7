#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

#include <memory>

namespace Gui {

class Widget;

// Takes a freshly constructed widget into a counted reference (one) and
// runs its init: the one way a widget becomes complete.
RefPtr<Widget> adoptNewWidget(Widget* pWidget);

template <class T>
RefPtr<T> adoptNew(T* pWidget)
{
    RefPtr<T> held(pWidget);
    pWidget->init();
    return held;
}

// The class-name registry of layout files ("Gui__GenericContainer"): a
// widget of the named class, initialised, with one reference. An empty or
// unknown name, or the name of a cell record, gives a plain widget.
RefPtr<Widget> createWidgetByClass(const StringA& sClassName);
// A cell record of one of the cell names ("Gui__Box__Cell"); null for any
// other name.
std::unique_ptr<EdaxStruct> createCellByClass(const StringA& sClassName);
// Whether the registry knows the name as a widget class.
bool isRegisteredWidgetClass(const StringA& sClassName);

} // namespace Gui

// The field of one counted widget: an element with the class name
// ("clsid") and the widget's fields in place, or the name of its own file
// ("ref"). Reading creates the widget through the class registry; a file
// that cannot be read leaves the field null. A missing element leaves the
// field as it was; one without "clsid" is refused and logged.
void transport(EdaxArchive& ar, RefPtr<Gui::Widget>& widget, const StringA& sName, const StringA& sCaption,
               uint32_t dwId);
