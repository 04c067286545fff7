// The lists of entries that scripts fill: "ListContainer", the drop-down
// "DropBox", the spinner "UpDownBox" and the table "TableBox". Indices are
// unsigned; "no entry" reaches scripts as 4294967295.
#include "config/ScriptSignals.h"
#include "gui/DropBox.h"
#include "gui/ListContainer.h"
#include "gui/TableBox.h"
#include "gui/UpDownBox.h"
#include "script/GuiBindings.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"

#include <boost/python.hpp>

#include <algorithm>
#include <vector>

namespace bp = boost::python;

namespace {

// Every entry is a few widgets of its own, every table cell one more: a
// script cannot ask for more than a screen could ever scroll through.
constexpr uint32_t kMaxScriptEntries = 4096;
// Also keeps the cell arithmetic in PushRows small: 4096 rows of 64 columns are 262144 cells, far
// below what uint32_t can hold.
constexpr uint32_t kMaxScriptColumns = 64;
// Tighter than the row limit for wide tables. At 16 columns the two meet, 4096 * 16 = 65536; at 64
// columns only 1024 rows fit.
constexpr uint32_t kMaxScriptTableCells = 65536;

// The engine's "none" (-1) as scripts see it.
uint32_t ScriptIndex(int32_t index) {
    // The conversion to unsigned wraps modulo 2^32, so -1 becomes 4294967295 and an index from 0
    // up keeps its value.
    return uint32_t(index);
}

// The entry's container; the index must lie below the list's count.
bp::object EntryOf(const Gui::ListContainer& list, uint32_t index, const char* pszCall) {
    // Runs before the lookup, so getEntryCont sees only indices of existing entries. With 3
    // entries 0 to 2 pass; an empty list refuses every index.
    RequireIndexBelow(index, list.getEntriesCount(), pszCall, "entries");
    return GuiWidgetScriptObject(list.getEntryCont(index));
}

// Asks only for a finite number and not for a positive one: the -1 that PushEntriesOfFaceHeight
// hands on has to pass.
void RequireFiniteHeight(float fHeight) {
    RequireFiniteArgument(fHeight, "height");
}

// Gives make_function a plain function for the public signal member. It must return a reference:
// handlers a script connects have to land in the widget's own signal and not in a copy.
template <class T>
auto& SignalSelectEntry(T& t) {
    return t.signalSelectEntry;
}

struct GuiListContainerFunctions {
    using L = Gui::ListContainer;

    static void SetStrokeWidth(L& l, float fWidth) {
        RequireFiniteArgument(fWidth, "width");
        l.setStrokeWidth(fWidth);
    }
    static float GetStrokeWidth(const L& l) { return l.getStrokeWidth(); }
    static uint32_t GetEntriesCount(const L& l) { return l.getEntriesCount(); }
    // With nothing selected the list's -1 leaves here as 4294967295, so scripts must compare with
    // that and not test for a negative number.
    static uint32_t GetCurrentEntryIdx(const L& l) { return ScriptIndex(l.getCurrentEntryIdx()); }
    static void SetDefaultEntryHeight(L& l, float fHeight) {
        RequireFiniteHeight(fHeight);
        l.setDefaultEntryHeight(fHeight);
    }
    static float GetDefaultEntryHeight(const L& l) { return l.getDefaultEntryHeight(); }
    static uint32_t PushEntries(L& l, uint32_t count, float fHeight) {
        RequireFiniteHeight(fHeight);
        // The entries already there count too, so the limit holds for the list and not for one
        // call: with 4000 entries present 96 more fit. It comes before the push, so a refused call
        // adds nothing.
        RequireCountWithin(count, l.getEntriesCount(), kMaxScriptEntries, "pushEntries", "entries");
        return l.pushEntries(count, fHeight);
    }
    static StringA GetFamily(const L& l) { return l.getFamily(); }
    static bp::object GetEntryCont(const L& l, uint32_t index) { return EntryOf(l, index, "getEntryCont"); }
};

// Every list operation goes to the inner list; without one nothing happens
// and the answer is 0, "none" or None.
struct GuiDropBoxFunctions {
    using D = Gui::DropBox;

    static void SetStrokeWidth(D& d, float fWidth) {
        RequireFiniteArgument(fWidth, "width");
        d.setStrokeWidth(fWidth);
    }
    static uint32_t GetCurentEntryIdx(const D& d) { return ScriptIndex(d.getCurentEntryIdx()); }
    static uint32_t PushEntries(D& d, uint32_t count, float fHeight) {
        RequireFiniteHeight(fHeight);
        // The limit is measured on the inner list, so without one there is nothing to check and
        // the call goes straight to the drop box.
        if (const Gui::ListContainer* pList = d.getList())
            RequireCountWithin(count, pList->getEntriesCount(), kMaxScriptEntries, "pushEntries", "entries");
        // The result is signed here, so a -1 from the drop box has to be turned into the scripts'
        // "none".
        return ScriptIndex(d.pushEntries(count, fHeight));
    }
    // The one-argument form goes through PushEntries, so it meets the same entry limit; -1 is
    // finite and passes the height check.
    static uint32_t PushEntriesOfFaceHeight(D& d, uint32_t count) { return PushEntries(d, count, -1.0f); }
    static StringA GetFamily(const D& d) { return d.getFamily(); }
    static bp::object GetEntryCont(const D& d, uint32_t index) {
        const Gui::ListContainer* pList = d.getList();
        // The missing list is tested first, so any index then gives None, while with a list an
        // index past the end is an error.
        return pList ? EntryOf(*pList, index, "getEntryCont") : bp::object();
    }
    static void SetLBMinHeight(D& d, float fHeight) {
        // Each of the two bounds is checked for itself before the drop box stores anything, so a
        // refused value leaves both as they were.
        RequireFiniteHeight(fHeight);
        d.setLBMinHeight(fHeight);
    }
    static void SetLBMaxHeight(D& d, float fHeight) {
        RequireFiniteHeight(fHeight);
        d.setLBMaxHeight(fHeight);
    }
    static float GetLBMinHeight(const D& d) { return d.getLBMinHeight(); }
    static float GetLBMaxHeight(const D& d) { return d.getLBMaxHeight(); }
};

struct GuiUpDownBoxFunctions {
    using U = Gui::UpDownBox;

    static void SetStrokeWidth(U& u, float fWidth) {
        RequireFiniteArgument(fWidth, "width");
        u.setStrokeWidth(fWidth);
    }
    static float GetStrokeWidth(const U& u) { return u.getStrokeWidth(); }
    static uint32_t GetEntriesCount(const U& u) { return u.getEntriesCount(); }
    static uint32_t GetCurentEntryIdx(const U& u) { return ScriptIndex(u.getCurentEntryIdx()); }
    static uint32_t PushEntries(U& u, uint32_t count) {
        // The same limit on the total as in the other lists, but entries here are pushed without a
        // height, so there is none to check.
        RequireCountWithin(count, u.getEntriesCount(), kMaxScriptEntries, "pushEntries", "entries");
        return u.pushEntries(count);
    }
    static StringA GetFamily(const U& u) { return u.getFamily(); }
    // Taking uint32_t makes a negative number from a script fail in the argument conversion,
    // before the box is called.
    static void SelEntry(U& u, uint32_t index) { u.selEntry(index); }
    static bp::object GetEntryCont(const U& u, uint32_t index) {
        // EntryOf takes a ListContainer, so the same check is repeated here against the spinner's
        // own count.
        RequireIndexBelow(index, u.getEntriesCount(), "getEntryCont", "entries");
        return GuiWidgetScriptObject(u.getEntryCont(index));
    }
};

struct GuiTableBoxFunctions {
    using T = Gui::TableBox;

    static void SetStrokeWidth(T& t, float fWidth) {
        RequireFiniteArgument(fWidth, "width");
        t.setStrokeWidth(fWidth);
    }
    static void SetHeaderHeight(T& t, float fHeight) {
        RequireFiniteHeight(fHeight);
        t.setHeaderHeight(fHeight);
    }
    static float GetHeaderHeight(const T& t) { return t.getHeaderHeight(); }
    static void SetDefaultEntryHeight(T& t, float fHeight) {
        RequireFiniteHeight(fHeight);
        t.setDefaultEntryHeight(fHeight);
    }
    // Every width is read before the table changes: one that is not a
    // number leaves the columns as they were.
    static void InitColumns(T& t, const bp::list& widthList) {
        // Clamped to one past the limit, which is just enough to fail the check below: 1000 widths
        // become 65. The clamp also makes the narrowing from Py_ssize_t to uint32_t lossless. An
        // error message can therefore show 65 instead of the real length.
        const auto count = uint32_t(std::min<Py_ssize_t>(bp::len(widthList), kMaxScriptColumns + 1));
        // The 0 says that columns the table already has do not count towards the limit.
        RequireCountWithin(count, 0, kMaxScriptColumns, "initColumns", "columns");
        std::vector<float> widths;
        widths.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // Raises a Python error when the item does not convert to float; the widths read so
            // far are dropped with the vector.
            const float fWidth = bp::extract<float>(widthList[i]);
            RequireFiniteArgument(fWidth, "width");
            widths.push_back(fWidth);
        }
        t.initColumns(widths);
    }
    static uint32_t GetRowCount(const T& t) { return t.getRowCount(); }
    static uint32_t GetColCount(const T& t) { return t.getColCount(); }
    static uint32_t PushRows(T& t, uint32_t count, float fHeight) {
        RequireFiniteHeight(fHeight);
        // Both limits are checked only when there is an inner list to fill; without one pushRows
        // gives the answer itself.
        if (t.getList()) {
            // Must come before the cell check: it bounds count, so that count * columns below
            // cannot wrap around and slip under the limit.
            RequireCountWithin(count, t.getRowCount(), kMaxScriptEntries, "pushRows", "rows");
            // A table without columns is counted as having one, or the product would be 0 for any
            // number of rows.
            const uint32_t columns = std::max(t.getColCount(), 1u);
            // Rows present and rows asked for are both converted to cells. With 32 columns and
            // 2000 rows there are 64000 cells, so 48 more rows (1536 cells) just reach 65536 and a
            // 49th is refused.
            RequireCountWithin(count * columns, t.getRowCount() * columns, kMaxScriptTableCells, "pushRows", "cells");
        }
        return ScriptIndex(t.pushRows(count, fHeight));
    }
    static uint32_t GetCurentRow(const T& t) { return ScriptIndex(t.getCurentRow()); }
    static StringA GetColLabel(const T& t, uint32_t column) {
        // Before initColumns has made any columns the count is 0 and every index is refused.
        RequireIndexBelow(column, t.getColCount(), "getColLabel", "columns");
        return t.getColLabel(column);
    }
    static void SetColLabel(T& t, uint32_t column, const StringA& sText) {
        RequireIndexBelow(column, t.getColCount(), "setColLabel", "columns");
        t.setColLabel(column, sText);
    }
    // Rows keep the cells of the columns they were made with.
    static bp::object GetEntryCont(const T& t, uint32_t row, uint32_t column) {
        if (!t.getList())
            return bp::object();
        // The row has to be checked first, because the next check asks that very row for its cell
        // count.
        RequireIndexBelow(row, t.getRowCount(), "getEntryCont", "rows");
        // Measured on the row and not on getColCount: a row made with 3 columns still refuses
        // column 3 after the table has been given 5.
        RequireIndexBelow(column, t.getRowCellCount(row), "getEntryCont", "cells of the row");
        return GuiWidgetScriptObject(t.getEntryCont(row, column));
    }
    static StringA GetFamily(const T& t) { return t.getFamily(); }
};

void RegisterListContainer() {
    using F = GuiListContainerFunctions;
    using L = Gui::ListContainer;
    // The signal is a property with a getter only, so scripts connect to it but cannot assign
    // another. return_internal_reference keeps the list's script object alive for as long as a
    // script holds the signal, which would otherwise dangle.
    GuiWidgetClass<L, Gui::GenericContainer>("ListContainer", bp::no_init)
        .def("setStrokeWidth", &F::SetStrokeWidth)
        .def("getStrokeWidth", &F::GetStrokeWidth)
        .def("getEntriesCount", &F::GetEntriesCount)
        .def("getCurrentEntryIdx", &F::GetCurrentEntryIdx)
        .def("setDefaultEntryHeight", &F::SetDefaultEntryHeight)
        .def("getDefaultEntryHeight", &F::GetDefaultEntryHeight)
        .def("getClientWidth", &L::getClientWidth)
        .def("getClientHeight", &L::getClientHeight)
        .def("pushEntries", &F::PushEntries)
        .def("clearEntries", &L::clearEntries)
        .def("getFamily", &F::GetFamily)
        .def("setFamily", &L::setFamily)
        .def("selEntry", &L::selEntry)
        .def("getEntryCont", &F::GetEntryCont)
        .def("getAllEntriesHeight", &L::getAllEntriesHeight)
        .def("getScrollDefWidth", &L::getScrollDefWidth)
        .def("enableSelect", &L::enableSelect)
        .def("resetEntriesBg", &L::resetEntriesBg)
        .def("resetEntriesFrame", &L::resetEntriesFrame)
        .add_property("signalSelectEntry",
                      bp::make_function(&SignalSelectEntry<L>, bp::return_internal_reference<>()));
}

void RegisterDropBox() {
    using F = GuiDropBoxFunctions;
    using D = Gui::DropBox;
    // The pushEntries forms differ in argument count. The index getter is registered as
    // getCurentEntryIdx here and as getCurrentEntryIdx on ListContainer; scripts look methods up
    // by these strings, so changing either spelling breaks their calls.
    GuiWidgetClass<D, Gui::GenericContainer>("DropBox", bp::no_init)
        .def("setStrokeWidth", &F::SetStrokeWidth)
        .def("getStrokeWidth", &D::getStrokeWidth)
        .def("getEntriesCount", &D::getEntriesCount)
        .def("getCurentEntryIdx", &F::GetCurentEntryIdx)
        .def("pushEntries", &F::PushEntriesOfFaceHeight)
        .def("pushEntries", &F::PushEntries)
        .def("clearEntries", &D::clearEntries)
        .def("getFamily", &F::GetFamily)
        .def("setFamily", &D::setFamily)
        .def("enableSelect", &D::enableSelect)
        .def("selEntry", &D::selEntry)
        .def("getEntryCont", &F::GetEntryCont)
        .def("setLBMinHeight", &F::SetLBMinHeight)
        .def("setLBMaxHeight", &F::SetLBMaxHeight)
        .def("getLBMinHeight", &F::GetLBMinHeight)
        .def("getLBMaxHeight", &F::GetLBMaxHeight)
        .def("disableScroll", &D::disableScroll)
        .def("adjustListHeight", &D::adjustListHeight)
        .add_property("signalSelectEntry",
                      bp::make_function(&SignalSelectEntry<D>, bp::return_internal_reference<>()));
}

void RegisterUpDownBox() {
    using F = GuiUpDownBoxFunctions;
    using U = Gui::UpDownBox;
    // Setters that need an argument check go through F, while calls with nothing to check, such as
    // clearEntries, are bound straight from U.
    GuiWidgetClass<U, Gui::GenericContainer>("UpDownBox", bp::no_init)
        .def("setStrokeWidth", &F::SetStrokeWidth)
        .def("getStrokeWidth", &F::GetStrokeWidth)
        .def("getEntriesCount", &F::GetEntriesCount)
        .def("getCurentEntryIdx", &F::GetCurentEntryIdx)
        .def("pushEntries", &F::PushEntries)
        .def("clearEntries", &U::clearEntries)
        .def("getFamily", &F::GetFamily)
        .def("setFamily", &U::setFamily)
        .def("enableSelect", &U::enableSelect)
        .def("selEntry", &F::SelEntry)
        .def("getEntryCont", &F::GetEntryCont)
        .add_property("signalSelectEntry",
                      bp::make_function(&SignalSelectEntry<U>, bp::return_internal_reference<>()));
}

void RegisterTableBox() {
    using F = GuiTableBoxFunctions;
    using T = Gui::TableBox;
    // Unlike the other three, this class registers no signalSelectEntry; scripts read the
    // selection with getCurentRow, where 4294967295 means no row.
    GuiWidgetClass<T, Gui::Bin>("TableBox", bp::no_init)
        .def("setStrokeWidth", &F::SetStrokeWidth)
        .def("getStrokeWidth", &T::getStrokeWidth)
        .def("setHeaderHeight", &F::SetHeaderHeight)
        .def("getHeaderHeight", &F::GetHeaderHeight)
        .def("setDefaultEntryHeight", &F::SetDefaultEntryHeight)
        .def("getDefaultEntryHeight", &T::getDefaultEntryHeight)
        .def("initColumns", &F::InitColumns)
        .def("getRowCount", &F::GetRowCount)
        .def("getColCount", &F::GetColCount)
        .def("pushRows", &F::PushRows)
        .def("clearRows", &T::clearRows)
        .def("getCurentRow", &F::GetCurentRow)
        .def("selectRow", &T::selectRow)
        .def("resetHeaderBgImage", &T::resetHeaderBgImage)
        .def("getColLabel", &F::GetColLabel)
        .def("setColLabel", &F::SetColLabel)
        .def("getEntryCont", &F::GetEntryCont)
        .def("setFamily", &T::setFamily)
        .def("getFamily", &F::GetFamily);
}

} // namespace

void RegisterGuiListContainerBindings() {
    // No class here names another of the four as its base, so the order among them is free.
    RegisterListContainer();
    RegisterDropBox();
    RegisterUpDownBox();
    RegisterTableBox();
}

// Boost.Python finds the Python class for a returned reference by its exact C++ type. A signal
// changed to another type would still compile in SignalSelectEntry and fail only when a script
// reads the property; these checks move that failure to the build.
static_assert(std::is_same_v<decltype(Gui::ListContainer::signalSelectEntry), ScriptSignalVoid>);
static_assert(std::is_same_v<decltype(Gui::DropBox::signalSelectEntry), ScriptSignalVoid>);
static_assert(std::is_same_v<decltype(Gui::UpDownBox::signalSelectEntry), ScriptSignalVoid>);
