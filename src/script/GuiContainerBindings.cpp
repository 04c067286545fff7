// "Container" and the plain containers: free placement, stretching, the
// single-child bin and the boxes that pack a row or a column.
#include "config/ScriptSignals.h"
#include "gui/Bin.h"
#include "gui/Box.h"
#include "gui/Container.h"
#include "gui/GenericContainer.h"
#include "gui/StretchingContainer.h"
#include "script/GuiBindings.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"
#include "script/ScriptEnums.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

// Children are taken by reference: None is no widget and the call is refused
// with the binding layer's argument error.
struct GuiContainerFunctions {
    using C = Gui::Container;

    static void RemoveChild(C& c, Gui::Widget& child) { c.removeChild(&child); }
    // The order is left, top, right, bottom. All four widths are checked before any is set, so the
    // borders are not left half changed.
    static void SetBorderWidths(C& c, float fLeft, float fTop, float fRight, float fBottom) {
        RequireFiniteArgument(fLeft, "left");
        RequireFiniteArgument(fTop, "top");
        RequireFiniteArgument(fRight, "right");
        RequireFiniteArgument(fBottom, "bottom");
        c.setBorderWidth(fLeft, fTop, fRight, fBottom);
    }
    // One width for all four sides: 4 becomes 4, 4, 4, 4. The check happens in SetBorderWidths.
    static void SetBorderWidth(C& c, float fWidth) { SetBorderWidths(c, fWidth, fWidth, fWidth, fWidth); }
    static float LeftBorderWidth(const C& c) { return c.leftBorderWidth(); }
    static float TopBorderWidth(const C& c) { return c.topBorderWidth(); }
    static float RightBorderWidth(const C& c) { return c.rightBorderWidth(); }
    static float BottomBorderWidth(const C& c) { return c.bottomBorderWidth(); }
    static float2 TopLeftChamberOffset(const C& c) { return c.topLeftChamberOffset(); }
    // The short form passes true for the adjust flag; a script that wants false has to use the
    // two-argument form.
    static void SetStrokeFamily(C& c, const StringA& sFamily) { c.setStrokeFamily(sFamily, true); }
    static void SetStrokeFamilyAdjusting(C& c, const StringA& sFamily, bool bAdjust) {
        c.setStrokeFamily(sFamily, bAdjust);
    }
    static StringA GetStrokeFamily(const C& c) { return c.getStrokeFamily(); }
    static Gui::Rect ChamberRect(const C& c) { return c.chamberRect(); }
    // A reference to the container's own signal, so scripts connect to the one the container holds
    // and not to a copy.
    static auto& SignalChamberSizeChange(C& c) { return c.signalChamberSizeChange; }
};

struct GuiGenericContainerFunctions {
    using G = Gui::GenericContainer;

    // Places the child at a point, while addChildAnchored takes a pivot instead; scripts see both
    // as addChild.
    static void AddChild(G& g, Gui::Widget& child, const float2& point, float fOrder, bool bGrow) {
        RequireFiniteArgument(point.x, "position.x");
        RequireFiniteArgument(point.y, "position.y");
        RequireFiniteArgument(fOrder, "order");
        g.addChild(&child, point, fOrder, bGrow);
    }
    static void AddChildAnchored(G& g, Gui::Widget& child, Gui::_PIVOT pivot, float fOrder, bool bGrow) {
        RequireFiniteArgument(fOrder, "order");
        g.addChildAnchored(&child, pivot, fOrder, bGrow);
    }
    // A widget that is not a child is left where it is.
    static void MoveChild(G& g, Gui::Widget& child, const float2& point) {
        RequireFiniteArgument(point.x, "position.x");
        RequireFiniteArgument(point.y, "position.y");
        g.moveChild(&child, point);
    }
    static uint32_t GetNumChilds(G& g) { return g.getNumChilds(); }
    static bp::object GetChild(G& g, uint32_t index) {
        // With three children the valid indexes are 0 to 2, and an empty container has none. The
        // check comes before the container is asked, so getChild is not called with an index past
        // the end.
        RequireIndexBelow(index, g.getNumChilds(), "getChild", "children");
        return GuiWidgetScriptObject(g.getChild(index));
    }
};

void AddStretchingChild(Gui::StretchingContainer& s, Gui::Widget& child, float fOrder) {
    RequireFiniteArgument(fOrder, "order");
    s.addChild(&child, fOrder);
}

// One body for both packing directions, with the side chosen at compile time. Both spacings are
// checked before the box is touched.
template <bool AtStart>
void Pack(Gui::Box& box, Gui::Widget& child, bool bFlag, Gui::Box::PRIMARY_PACK_TYPE packType, float fSpacing1,
          float fSpacing2) {
    RequireFiniteArgument(fSpacing1, "spacing1");
    RequireFiniteArgument(fSpacing2, "spacing2");
    if (AtStart)
        box.packStart(&child, bFlag, packType, fSpacing1, fSpacing2);
    else
        box.packEnd(&child, bFlag, packType, fSpacing1, fSpacing2);
}

void RegisterContainer() {
    using F = GuiContainerFunctions;
    using C = Gui::Container;
    // The two setBorderWidth forms take four widths or one, and the two setStrokeFamily forms
    // differ by the adjust flag. clear is bound straight to the widget's method because it has no
    // arguments to check.
    GuiWidgetClass<C, Gui::Widget>("Container", bp::no_init)
        .def("removeChild", &F::RemoveChild)
        .def("clear", &C::clear)
        .def("setBorderWidth", &F::SetBorderWidths)
        .def("setBorderWidth", &F::SetBorderWidth)
        .def("leftBorderWidth", &F::LeftBorderWidth)
        .def("topBorderWidth", &F::TopBorderWidth)
        .def("rightBorderWidth", &F::RightBorderWidth)
        .def("bottomBorderWidth", &F::BottomBorderWidth)
        .def("topLeftChamberOffset", &F::TopLeftChamberOffset)
        .def("setStrokeFamily", &F::SetStrokeFamily)
        .def("setStrokeFamily", &F::SetStrokeFamilyAdjusting)
        .def("getStrokeFamily", &F::GetStrokeFamily)
        .def("chamberRect", &F::ChamberRect)
        .add_property("signalChamberSizeChange",
                      bp::make_function(&F::SignalChamberSizeChange, bp::return_internal_reference<>()));
}

// The pack methods of Box take this enum, so scripts need it to call packStart or packEnd.
void RegisterBoxPackType() {
    using P = Gui::Box::PRIMARY_PACK_TYPE;
    const bp::object packTypes = bp::enum_<P>("BoxPackType")
                                     .value("Shrink", P::Shrink)
                                     .value("Expand", P::Expand)
                                     .value("Pad", P::Pad);
    GuardScriptEnum(packTypes);
}

} // namespace

// Container comes first because the other classes here build on it, and Box comes before HBox and
// VBox for the same reason. Keep a base ahead of its derived classes when adding one.
void RegisterGuiContainerBindings() {
    RegisterContainer();
    using G = GuiGenericContainerFunctions;
    // Both addChild forms take four arguments, so Boost.Python tells them apart by type: a float2
    // as the second argument selects the free placement, a pivot value the anchored one.
    GuiWidgetClass<Gui::GenericContainer, Gui::Container>("GenericContainer", bp::no_init)
        .def("addChild", &G::AddChild)
        .def("addChild", &G::AddChildAnchored)
        .def("moveChild", &G::MoveChild)
        .def("getNumChilds", &G::GetNumChilds)
        .def("getChild", &G::GetChild);
    GuiWidgetClass<Gui::StretchingContainer, Gui::Container>("StretchingContainer", bp::no_init)
        .def("addChild", &AddStretchingChild);
    // Adds no methods of its own, but Button and Checkbox name it as their base in their own
    // registrations.
    GuiWidgetClass<Gui::Bin, Gui::Container>("Bin", bp::no_init);
    RegisterBoxPackType();
    // Each instantiation of Pack is a separate function, so the two script names need no flag for
    // the side.
    GuiWidgetClass<Gui::Box, Gui::Container>("Box", bp::no_init)
        .def("packStart", &Pack<true>)
        .def("packEnd", &Pack<false>);
    // The row and the column inherit packStart and packEnd from Box and add nothing for scripts.
    GuiWidgetClass<Gui::HBox, Gui::Box>("HBox", bp::no_init);
    GuiWidgetClass<Gui::VBox, Gui::Box>("VBox", bp::no_init);
}

// The container's own signal is one that scripts connect to.
static_assert(std::is_same_v<decltype(Gui::Container::signalChamberSizeChange), ScriptSignalVoid>);
