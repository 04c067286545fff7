// "Window", the scrolling view of one widget, and "TabContainer", pages
// under a row of tabs.
#include "gui/Label.h"
#include "gui/TabContainer.h"
#include "gui/ToggleButton.h"
#include "gui/Window.h"
#include "script/GuiBindings.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"
#include "script/ScriptEnums.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

// Each tab is a button, an image, a label and a page of widgets: a script
// cannot ask for more tabs than a screen could ever show.
constexpr uint32_t kMaxScriptTabs = 256;

// The engine's setChild takes three arguments; the three forms here let a script leave out the
// fitting flags, which then count as false. setChild(w) fits neither side and setChild(w, True)
// fits the width alone.
struct GuiWindowFunctions {
    using W = Gui::Window;

    // None is no widget: refused with the binding layer's argument error.
    static void SetChildFitting(W& w, Gui::Widget& child, bool bFitWidth, bool bFitHeight) {
        w.setChild(&child, bFitWidth, bFitHeight);
    }
    static void SetChildFittingWidth(W& w, Gui::Widget& child, bool bFitWidth) {
        w.setChild(&child, bFitWidth, false);
    }
    static void SetChild(W& w, Gui::Widget& child) { w.setChild(&child, false, false); }
    static StringA GetFamily(const W& w) { return w.getFamily(); }
    static Gui::Window::SCROLLBAL_POLICY GetHScrollPolicy(const W& w) { return w.getHScrollPolicy(); }
    static Gui::Window::SCROLLBAL_POLICY GetVScrollPolicy(const W& w) { return w.getVScrollPolicy(); }
};

// Numbers are checked for being finite and tab indices against the current tab count before the
// container is called, so a refused call changes nothing in it.
struct GuiTabContainerFunctions {
    using T = Gui::TabContainer;

    static void SetStrokeWidth(T& t, float fWidth) {
        RequireFiniteArgument(fWidth, "width");
        t.setStrokeWidth(fWidth);
    }
    static void SetTabButtonPad(T& t, float fPad) {
        RequireFiniteArgument(fPad, "pad");
        t.setTabButtonPad(fPad);
    }
    static void SetTabButtonSize(T& t, float fWidth, float fHeight) {
        RequireFiniteArgument(fWidth, "width");
        // Both sides are checked before the container is called, so a bad height does not leave a
        // new width behind.
        RequireFiniteArgument(fHeight, "height");
        t.setTabButtonSize(fWidth, fHeight);
    }
    // Uses the two-number form, so the vector gets the same checks.
    static void SetTabButtonSizeVector(T& t, const float2& size) { SetTabButtonSize(t, size.x, size.y); }
    static float GetStrokeWidth(const T& t) { return t.getStrokeWidth(); }
    static float GetTabButtonPad(const T& t) { return t.getTabButtonPad(); }
    static float2 GetTabButtonSize(const T& t) { return t.getTabButtonSize(); }
    static void SetHeaderShift(T& t, float fX) {
        RequireFiniteArgument(fX, "x");
        t.setHeaderShift(fX);
    }
    static void SetTabCount(T& t, uint32_t count) {
        // The limits handed over are 0 and 256, so a script may ask for no tabs at all. A negative
        // number does not get this far: Boost.Python refuses to convert it to an unsigned
        // argument.
        RequireCountWithin(count, 0, kMaxScriptTabs, "setTabCount", "tabs");
        t.setTabCount(count);
    }
    static StringA GetFamily(const T& t) { return t.getFamily(); }
    static bp::object GetTabBody(const T& t, uint32_t index) {
        // With three tabs, indices 0 to 2 pass; with none, no index does. The check must come
        // before the cast below, which would turn 4294967295 into -1.
        RequireIndexBelow(index, t.getTabCount(), "getTabBody", "tabs");
        return GuiWidgetScriptObject(t.getTabBody(int32_t(index)));
    }
    static bp::object GetTabButton(const T& t, uint32_t index) {
        // Uses the count at the time of the call, so an index that was good before setTabCount
        // lowered the number is refused afterwards.
        RequireIndexBelow(index, t.getTabCount(), "getTabButton", "tabs");
        return GuiWidgetScriptObject(t.getTabButton(int32_t(index)));
    }
    static StringA GetTabLabel(const T& t, uint32_t index) {
        RequireIndexBelow(index, t.getTabCount(), "getTabLabel", "tabs");
        return t.getTabLabel(int32_t(index));
    }
    static void SetTabLabel(T& t, uint32_t index, const StringA& sText) {
        RequireIndexBelow(index, t.getTabCount(), "setTabLabel", "tabs");
        // Passed as a C string, so the label ends at the first zero character in the text.
        t.setTabLabel(int32_t(index), sText.c_str());
    }
};

// Makes the policy's values known to scripts; without it setScrollPolicy could not take its
// arguments from a script, nor the two getters return theirs.
void RegisterScrollPolicy() {
    using P = Gui::Window::SCROLLBAL_POLICY;
    const bp::object policies = bp::enum_<P>("WinScrollPolicy")
                                    .value("Always", P::Always)
                                    .value("IfNeeded", P::IfNeeded)
                                    .value("Never", P::Never);
    // Called once the values are all added, with the finished enum object.
    GuardScriptEnum(policies);
}

// Gui::Bin must be registered before this. The three setChild forms are told apart by their number
// of arguments.
void RegisterWindow() {
    using F = GuiWindowFunctions;
    using W = Gui::Window;
    GuiWidgetClass<W, Gui::Bin>("Window", bp::no_init)
        .def("setFamily", &W::setFamily)
        .def("getFamily", &F::GetFamily)
        .def("setChild", &F::SetChild)
        .def("setChild", &F::SetChildFittingWidth)
        .def("setChild", &F::SetChildFitting)
        .def("setScrollPolicy", &W::setScrollPolicy)
        .def("getHScrollPolicy", &F::GetHScrollPolicy)
        .def("getVScrollPolicy", &F::GetVScrollPolicy)
        .def("getScrollPos", &W::getScrollPos)
        .def("getClientAreaSize", &W::getClientAreaSize);
}

// Gui::GenericContainer must be registered before this. Methods that take plain numbers or indices
// go through the checking functions above; setFamily and the two image resets are bound directly.
void RegisterTabContainer() {
    using F = GuiTabContainerFunctions;
    using T = Gui::TabContainer;
    GuiWidgetClass<T, Gui::GenericContainer>("TabContainer", bp::no_init)
        .def("setStrokeWidth", &F::SetStrokeWidth)
        .def("setTabButtonPad", &F::SetTabButtonPad)
        .def("setTabButtonSize", &F::SetTabButtonSizeVector)
        .def("setTabButtonSize", &F::SetTabButtonSize)
        .def("getStrokeWidth", &F::GetStrokeWidth)
        .def("getTabButtonPad", &F::GetTabButtonPad)
        .def("getTabButtonSize", &F::GetTabButtonSize)
        .def("setHeaderShift", &F::SetHeaderShift)
        .def("setTabCount", &F::SetTabCount)
        .def("setFamily", &T::setFamily)
        .def("getFamily", &F::GetFamily)
        .def("resetBgImage", &T::resetBgImage)
        .def("resetTabBgImage", &T::resetTabBgImage)
        .def("getTabBody", &F::GetTabBody)
        .def("getTabButton", &F::GetTabButton)
        .def("getTabLabel", &F::GetTabLabel)
        .def("setTabLabel", &F::SetTabLabel);
}

} // namespace

// Called after the base widget classes are registered. None of the three steps below is a base of
// another, and Boost.Python looks up argument conversions when a script makes the call.
void RegisterGuiWindowBindings() {
    RegisterScrollPolicy();
    RegisterWindow();
    RegisterTabContainer();
}
