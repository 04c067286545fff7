// "ListData", "ListBox" and "ComboBox": a list of widget records and the
// widgets that show it as selectable rows.
#include "gui/ComboBox.h"
#include "gui/ListBox.h"
#include "gui/ListData.h"
#include "script/GuiBindings.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

struct GuiListDataFunctions {
    using D = Gui::WidgetListData;

    static void Clear(D& data) { data.clear(); }
    // The index of the new record as the list counts it after its handlers.
    static uint32_t AddRecord(D& data, Gui::Widget* pWidget) { return data.addRecord(pWidget); }
    static uint32_t GetNumRecords(const D& data) { return data.getNumRecords(); }
    // The record's widget, or None past the last record or for an empty one.
    static bp::object GetRecord(const D& data, uint32_t nIndex) {
        const Gui::IListRecord* pRecord = data.getRecord(nIndex);
        if (!pRecord)
            return bp::object();
        Gui::Widget* pWidget = pRecord->getItem(0).Get();
        return GuiWidgetScriptObject(pWidget);
    }
};

// What the list box and the combo box share: a data set, a family and a
// selected row.
template <class Box>
struct GuiRowsFunctions {
    // None leaves the rows as they are.
    static void SetData(Box& box, Gui::WidgetListData* pData) {
        if (pData)
            box.setData(pData);
    }
    static void SetFamily(Box& box, const StringA& sFamily) { box.setFamily(sFamily); }
    static StringA GetFamily(const Box& box) { return box.getFamily(); }
    static void SetSelection(Box& box, int32_t nIndex) { box.setSelection(nIndex); }
    static int32_t GetSelection(const Box& box) { return box.getSelection(); }
};

struct GuiListBoxFunctions {
    static bp::object GetWindow(const Gui::ListBox& box) { return GuiWidgetScriptObject(box.getWindow()); }
};

struct GuiComboBoxFunctions {
    static void ResetDropListHeight(Gui::ComboBox& box, float fHeight) {
        RequireFiniteArgument(fHeight, "height");
        box.resetDropListHeight(fHeight);
    }
};

void RegisterListData() {
    using F = GuiListDataFunctions;
    bp::class_<Gui::WidgetListData, RefPtr<Gui::WidgetListData>, boost::noncopyable>("ListData", bp::no_init)
        .def("clear", &F::Clear)
        .def("addRecord", &F::AddRecord)
        .def("getNumRecords", &F::GetNumRecords)
        .def("getRecord", &F::GetRecord);
}

// The class with the methods the two boxes share, in their order.
template <class Box>
GuiWidgetClass<Box, Gui::Bin> RowsClass(const char* pszName) {
    using F = GuiRowsFunctions<Box>;
    GuiWidgetClass<Box, Gui::Bin> rows(pszName, bp::no_init);
    rows.def("setData", &F::SetData)
        .def("setFamily", &F::SetFamily)
        .def("getFamily", &F::GetFamily)
        .def("setSelection", &F::SetSelection)
        .def("getSelection", &F::GetSelection);
    return rows;
}

} // namespace

bp::object GuiListDataScriptObject(Gui::IListData* pData) {
    auto* pWidgets = dynamic_cast<Gui::WidgetListData*>(pData);
    if (!pWidgets)
        return bp::object();
    return bp::object(RefPtr<Gui::WidgetListData>(pWidgets));
}

void RegisterGuiListBindings() {
    RegisterListData();
    RowsClass<Gui::ListBox>("ListBox").def("getWindow", &GuiListBoxFunctions::GetWindow);
    RowsClass<Gui::ComboBox>("ComboBox").def("resetDropListHeight", &GuiComboBoxFunctions::ResetDropListHeight);
}
