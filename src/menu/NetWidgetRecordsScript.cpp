// "NetMenuWidgets" and "NetRespawnWidgets": each member an attribute that
// takes a widget of its class (or a derived one) or None, and reads back the
// widget it holds.
#include "menu/NetWidgetRecordsScript.h"

#include "menu/NetMenuWidgets.h"
#include "menu/NetRespawnWidgets.h"
#include "edax/EdaxStruct.h"
#include "script/GuiScriptObjects.h"

#include <boost/mpl/vector.hpp>
#include <boost/noncopyable.hpp>
#include <boost/python.hpp>

#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace bp = boost::python;

namespace {

// The script class a member takes, for its error: widget classes are bound
// under their own names.
template <class T>
const char* WidgetClassName()
{
    static const std::string s_name = [] {
        const std::string sFull = EdaxTypeName(typeid(T)).c_str();
        const size_t nColon = sFull.rfind(':');
        return nColon == std::string::npos ? sFull : sFull.substr(nColon + 1);
    }();
    return s_name.c_str();
}

template <class Record, class T>
struct RecordMemberGetter {
    Gui::WatchedWidget<T> Record::*member;
    bp::object operator()(const Record& record) const { return GuiWidgetScriptObject((record.*member).get()); }
};

// Anything but None or a widget of the member's class raises TypeError and
// leaves the member as it was.
template <class Record, class T>
struct RecordMemberSetter {
    Gui::WatchedWidget<T> Record::*member;
    const char* pszName;
    void operator()(Record& record, const bp::object& value) const
    {
        if (value.is_none()) {
            (record.*member).reset();
            return;
        }
        bp::extract<Gui::Widget*> widget(value);
        T* pWidget = widget.check() ? Gui::WatchedWidget<T>::accept(widget()) : nullptr;
        if (!pWidget) {
            PyErr_Format(PyExc_TypeError, "%s.%s takes a %s or None, not %.200s", Record::kScriptName, pszName,
                         WidgetClassName<T>(), Py_TYPE(value.ptr())->tp_name);
            bp::throw_error_already_set();
        }
        (record.*member).set(pWidget);
    }
};

template <class Record>
void RegisterRecordClass()
{
    bp::class_<Record, boost::noncopyable> record(Record::kScriptName, bp::no_init);
    Record::forEachMember([&record](const char* pszName, auto member) {
        using T = std::remove_pointer_t<decltype((std::declval<Record&>().*member).get())>;
        record.add_property(pszName,
                            bp::make_function(RecordMemberGetter<Record, T>{member}, bp::default_call_policies(),
                                              boost::mpl::vector<bp::object, const Record&>()),
                            bp::make_function(RecordMemberSetter<Record, T>{member, pszName}, bp::default_call_policies(),
                                              boost::mpl::vector<void, Record&, const bp::object&>()));
    });
}

Gui::NetMenuWidgets& NetMenuWidgetsRecord() { return Gui::NetMenuWidgets::instance(); }
Gui::NetRespawnWidgets& NetRespawnWidgetsRecord() { return Gui::NetRespawnWidgets::instance(); }

} // namespace

void RegisterNetWidgetRecordsScript()
{
    const bp::return_value_policy<bp::reference_existing_object> existing;
    bp::def("getNetMenuWidgets", &NetMenuWidgetsRecord, existing);
    bp::def("getNetRespawnWidgets", &NetRespawnWidgetsRecord, existing);
    RegisterRecordClass<Gui::NetMenuWidgets>();
    RegisterRecordClass<Gui::NetRespawnWidgets>();
}
