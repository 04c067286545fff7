#pragma once
#include "core/RefPtr.h"

#include <boost/noncopyable.hpp>
#include <boost/python/class.hpp>
#include <boost/python/object_fwd.hpp>
#include <boost/python/pointee.hpp>

namespace Gui {
class IListData;
class Widget;
} // namespace Gui

// A widget's script object holds a counted reference to it: a widget that
// its container or the framework lets go stays whole while a script still
// holds it, and goes with the last of them.
template <class T>
T* get_pointer(const RefPtr<T>& ptr) {
    return ptr.Get();
}

namespace boost::python {
template <class T>
struct pointee<RefPtr<T>> {
    using type = T;
};
} // namespace boost::python

// The script class of a widget class, with its script bases (each
// registered before it). Widgets have no script constructor:
//     GuiWidgetClass<Gui::Container, Gui::Widget>("Container", bp::no_init)
template <class T, class... Bases>
using GuiWidgetClass = boost::python::class_<T, RefPtr<T>, boost::python::bases<Bases...>, boost::noncopyable>;

// A new script object of the widget (each call makes another), of the
// script class registered for its most-derived engine class, else
// "Widget"; None for a null pointer.
boost::python::object GuiWidgetScriptObject(Gui::Widget* pWidget);

// A new script object "ListData" of a list of widget records, holding a
// counted reference as widget objects do; None for a null pointer or a list
// of other records.
boost::python::object GuiListDataScriptObject(Gui::IListData* pData);
