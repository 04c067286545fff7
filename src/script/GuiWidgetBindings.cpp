// "Widget": the base of every widget class scripts see.
#include "config/ScriptSignals.h"
#include "gui/Container.h"
#include "gui/Widget.h"
#include "script/GuiBindings.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

// Plain functions between scripts and the widget. They spell out arguments a script may leave out,
// check numbers before they reach the layout, and turn widget pointers into script objects.
// Methods that need none of this are bound directly in the registration below.
struct GuiWidgetFunctions {
    using W = Gui::Widget;

    // show() and show(bool) are two functions because a member pointer carries no default
    // arguments and names a single overload.
    static void Show(W& w) { w.show(); }
    static void ShowFlag(W& w, bool bVisible) { w.show(bVisible); }
    static bool Visible(const W& w) { return w.visibleFlag(); }
    static void SetPivot(W& w, Gui::_PIVOT pivot) { w.setPivot(pivot); }
    static Gui::_PIVOT Pivot(const W& w) { return w.getPivot(); }
    // A reference to the widget's own rect, so what a script changes through the result changes
    // the widget. Position and Size below return by value: changes to those stay in the script's
    // copy.
    static Gui::Rect& WindowRect(W& w) { return w.windowRectField(); }
    static float2 Position(const W& w) { return w.position(); }
    static float2 Size(const W& w) { return w.size(); }
    // Also the widget's own field rather than a copy, which is why it is registered through the
    // internal-reference policy.
    static float2& SizeRequest(W& w) { return w.sizeRequestField(); }
    static void SetSizeRequest(W& w, float fWidth, float fHeight) {
        RequireFiniteArgument(fWidth, "width");
        RequireFiniteArgument(fHeight, "height");
        w.setSizeRequest(fWidth, fHeight);
    }
    // Goes through the two-number form, so a vector's parts get the same finite checks, reported
    // as width and height.
    static void SetSizeRequestVector(W& w, const float2& size) { SetSizeRequest(w, size.x, size.y); }
    // The argument is the other dimension: the width is asked for a given height, and
    // OptimalHeight below the reverse.
    static float OptimalWidth(W& w, float fHeight) {
        RequireFiniteArgument(fHeight, "height");
        return w.optimalWidth(fHeight);
    }
    static float OptimalHeight(W& w, float fWidth) {
        RequireFiniteArgument(fWidth, "width");
        return w.optimalHeight(fWidth);
    }
    // None for a widget without a parent. Two calls give two script objects for the same parent,
    // so a script cannot compare them with "is".
    static bp::object Parent(const W& w) { return GuiWidgetScriptObject(w.parentContainer()); }
    // The topmost ancestor: the widget itself when it has no parent.
    static bp::object Owner(W& w) {
        // Starts at the widget itself, so the pointer is never null and the result is never None.
        // For a label in a box in a window it steps label, box, window, and stops there because
        // the window has no parent.
        W* pTop = &w;
        while (pTop->parentContainer())
            pTop = pTop->parentContainer();
        return GuiWidgetScriptObject(pTop);
    }
    static void SwitchPickable(W& w, bool bPickable) { w.switchPickable(bPickable); }
    static bool IsPickable(const W& w) { return w.isPickable(); }
    // The three blinking functions differ in how much the script gives: startBlinking() uses
    // "BlinkImage" and 5.0, startBlinking("A") keeps the 5.0, and startBlinking("A", 2.0) sets
    // both.
    static void StartBlinking(W& w) { w.startBlinking("BlinkImage", 5.0f); }
    static void StartBlinkingImage(W& w, const StringA& sImage) { w.startBlinking(sImage, 5.0f); }
    static void StartBlinkingFor(W& w, const StringA& sImage, float fTime) { w.startBlinking(sImage, fTime); }

    // The widget's own signal, handed out by reference.
    template <auto Signal>
    static auto& SignalOf(W& w) {
        // The signal is a template argument, so each instantiation is an ordinary function that
        // make_function can take, without one written by hand for each signal.
        return w.*Signal;
    }
};

} // namespace

// Must run before any class that names Gui::Widget as a base is registered, as Boost.Python raises
// an error for a base it does not know.
void RegisterGuiWidgetBindings() {
    using F = GuiWidgetFunctions;
    using W = Gui::Widget;
    // The returned object refers into the widget, so this policy keeps the widget's script object,
    // and through it the counted reference, alive for as long as the script holds the rect or
    // signal. Without it the result could outlive the widget it points into.
    const auto internal = [](auto pfn) { return bp::make_function(pfn, bp::return_internal_reference<>()); };
    // Where a name is registered more than once, the forms differ in their number of arguments, so
    // the order of those lines does not decide which one a call reaches. The signals are
    // properties without a setter: a script can connect to them but not replace them.
    GuiWidgetClass<W>("Widget", bp::no_init)
        .def("clearSignals", &W::clearSignals)
        .def("show", &F::Show)
        .def("show", &F::ShowFlag)
        .def("showModal", &W::showModal)
        .def("hide", &W::hide)
        .def("visible", &F::Visible)
        .def("setFocus", &W::setFocus)
        .def("cancelFocus", &W::cancelFocus)
        .def("inFocus", &W::inFocus)
        .def("setPivot", &F::SetPivot)
        .def("pivot", &F::Pivot)
        .def("clipRect", &W::clipRect)
        .def("globalRect", &W::globalRect)
        .def("windowRect", internal(&F::WindowRect))
        .def("position", &F::Position)
        .def("size", &F::Size)
        .def("sizeRequest", internal(&F::SizeRequest))
        .def("setSizeRequest", &F::SetSizeRequest)
        .def("setSizeRequest", &F::SetSizeRequestVector)
        .def("optimalWidth", &F::OptimalWidth)
        .def("optimalHeight", &F::OptimalHeight)
        .def("recalcDesiredSize", &W::recalcDesiredSize)
        .def("parent", &F::Parent)
        .def("owner", &F::Owner)
        .def("unparent", &W::unparent)
        .def("getTooltip", &W::getTooltip)
        .def("createTooltip", &W::createTooltip)
        .def("switchPickable", &F::SwitchPickable)
        .def("isPickable", &F::IsPickable)
        .def("CheckPointIn", &W::CheckPointIn)
        .def("startBlinking", &F::StartBlinking)
        .def("startBlinking", &F::StartBlinkingImage)
        .def("startBlinking", &F::StartBlinkingFor)
        .def("stopBlinking", &W::stopBlinking)
        .add_property("signalShow", internal(&F::SignalOf<&W::signalShow>))
        .add_property("signalHide", internal(&F::SignalOf<&W::signalHide>))
        .add_property("signalTakeFocus", internal(&F::SignalOf<&W::signalTakeFocus>))
        .add_property("signalLooseFocus", internal(&F::SignalOf<&W::signalLooseFocus>))
        .add_property("signalLButtonPress", internal(&F::SignalOf<&W::signalLButtonPress>))
        .add_property("signalLButtonRelease", internal(&F::SignalOf<&W::signalLButtonRelease>))
        .add_property("signalMButtonPress", internal(&F::SignalOf<&W::signalMButtonPress>))
        .add_property("signalMButtonRelease", internal(&F::SignalOf<&W::signalMButtonRelease>))
        .add_property("signalRButtonPress", internal(&F::SignalOf<&W::signalRButtonPress>))
        .add_property("signalRButtonRelease", internal(&F::SignalOf<&W::signalRButtonRelease>))
        .add_property("signalDoubleClick", internal(&F::SignalOf<&W::signalDoubleClick>))
        .add_property("signalKeyPress", internal(&F::SignalOf<&W::signalKeyPress>))
        .add_property("signalKeyRelease", internal(&F::SignalOf<&W::signalKeyRelease>))
        .add_property("signalVirtualKeyPress", internal(&F::SignalOf<&W::signalVirtualKeyPress>))
        .add_property("signalWheelScroll", internal(&F::SignalOf<&W::signalWheelScroll>))
        .add_property("signalMouseMove", internal(&F::SignalOf<&W::signalMouseMove>))
        .add_property("signalMouseEnter", internal(&F::SignalOf<&W::signalMouseEnter>))
        .add_property("signalMouseLeave", internal(&F::SignalOf<&W::signalMouseLeave>))
        .add_property("signalPositionChange", internal(&F::SignalOf<&W::signalPositionChange>))
        .add_property("signalSizeChange", internal(&F::SignalOf<&W::signalSizeChange>));
}

// The widget's signal kinds are the ones scripts can connect to.
static_assert(std::is_same_v<Gui::Widget::VoidSignal, ScriptSignalVoid>);
// These checks stop the build when an engine signal changes its arguments; otherwise the mismatch
// would show up only when a script reads the property.
static_assert(std::is_same_v<Gui::Widget::KeySignal, ScriptSignalKey>);
// The wheel and mouse-move signals are checked by their members' own types, not through a named
// signal kind as above.
static_assert(std::is_same_v<decltype(Gui::Widget::signalWheelScroll), ScriptSignalInt>);
static_assert(std::is_same_v<decltype(Gui::Widget::signalMouseMove), ScriptSignalPoint>);
