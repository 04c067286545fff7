#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"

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

// The class registry of layout files: the record a class id names
// ("Gui__GenericContainer": the class name with each "::" written "__",
// compared exactly). A widget comes initialised and holding one reference,
// which the caller takes over (Release through the record); a cell record
// ("Gui__Box__Cell") is a plain allocation the caller owns. Any other id,
// the empty one included, gives a plain widget. Null only when memory runs
// out. Every GUI class's CreateItem answers with it.
EdaxStruct* CreateByClassId(const StringA& sClassId);

// The same as a counted widget: a cell id gives a plain widget too.
RefPtr<Widget> createWidgetByClass(const StringA& sClassName);

} // namespace Gui

// The field of one counted widget: an element with the class name
// ("clsid") and the widget's fields in place, or the name of its own file
// ("ref"). Reading creates the widget through the class registry, which
// keeps the id for writing it back; a file that cannot be read leaves the
// field null. A missing element leaves the field as it was; one without
// "clsid", or naming a cell record, is refused and logged.
void transport(EdaxArchive& ar, RefPtr<Gui::Widget>& widget, const StringA& sName, const StringA& sCaption,
               uint32_t dwId);
