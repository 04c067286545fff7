// "ScrollBar", "HScrollBar" and "VScrollBar": a value within a range, moved
// by a thumb and two arrow buttons.
#include "config/ScriptSignals.h"
#include "gui/ScrollBar.h"
#include "script/GuiBindings.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

// The bar turns its numbers into a thumb's place and size: NaN or an
// infinity would leave the value outside every range for good.
struct GuiScrollBarFunctions {
    using S = Gui::ScrollBar;

    // Taken by const reference and handed straight to the bar; a string needs no check like the
    // ones the numbers get below.
    static void SetFamily(S& bar, const StringA& sFamily) { bar.setFamily(sFamily); }
    static StringA GetFamily(const S& bar) { return bar.getFamily(); }
    static void SetValue(S& bar, float fValue) {
        // The check's result is not looked at, so it can stop the call only by throwing; as it
        // comes first, a refused number leaves the bar's value as it was.
        RequireFiniteArgument(fValue, "value");
        bar.setValue(fValue);
    }
    static float GetValue(const S& bar) { return bar.getValue(); }
    static float GetRangeMin(const S& bar) { return bar.getRangeMin(); }
    static float GetRangeMax(const S& bar) { return bar.getRangeMax(); }
    static void SetRange(S& bar, float fMin, float fMax) {
        // Both ends are checked before the bar sees either, so a good min with a NaN max does not
        // change half of the range.
        RequireFiniteArgument(fMin, "min");
        RequireFiniteArgument(fMax, "max");
        bar.setRange(fMin, fMax);
    }
    static float GetScale(const S& bar) { return bar.getScale(); }
    static void SetScale(S& bar, float fScale) {
        RequireFiniteArgument(fScale, "scale");
        bar.setScale(fScale);
    }
    static float GetIncrement(const S& bar) { return bar.getIncrement(); }
    static void SetIncrement(S& bar, float fIncrement) {
        RequireFiniteArgument(fIncrement, "increment");
        bar.setIncrement(fIncrement);
    }
    // Must return a reference: return_internal_reference, used for the property below, does not
    // compile for a result returned by value.
    static auto& SignalScroll(S& bar) { return bar.SignalScroll; }
};

} // namespace

void RegisterGuiScrollBarBindings() {
    using F = GuiScrollBarFunctions;
    // Gui::Bin must be registered by now, or Boost.Python raises an error for the unknown base.
    // The signal's property keeps the bar's script object alive while a script holds the signal.
    GuiWidgetClass<Gui::ScrollBar, Gui::Bin>("ScrollBar", bp::no_init)
        .def("setFamily", &F::SetFamily)
        .def("getFamily", &F::GetFamily)
        .def("setValue", &F::SetValue)
        .def("getValue", &F::GetValue)
        .def("getRangeMin", &F::GetRangeMin)
        .def("getRangeMax", &F::GetRangeMax)
        .def("setRange", &F::SetRange)
        .def("getScale", &F::GetScale)
        .def("setScale", &F::SetScale)
        .def("getIncrement", &F::GetIncrement)
        .def("setIncrement", &F::SetIncrement)
        .add_property("SignalScroll", bp::make_function(&F::SignalScroll, bp::return_internal_reference<>()));
    // The two directions add no methods of their own and come after ScrollBar, which is their
    // base.
    GuiWidgetClass<Gui::HScrollBar, Gui::ScrollBar>("HScrollBar", bp::no_init);
    GuiWidgetClass<Gui::VScrollBar, Gui::ScrollBar>("VScrollBar", bp::no_init);
}

static_assert(std::is_same_v<decltype(Gui::ScrollBar::SignalScroll), ScriptSignalVoid>);
