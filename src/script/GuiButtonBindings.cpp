// "ButtonState", "Blinking", "Button", "ToggleButton" and "Checkbox": the
// clickable widgets and their looks.
#include "gui/Button.h"
#include "gui/Checkbox.h"
#include "gui/ToggleButton.h"
#include "script/GuiBindings.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"
#include "script/ScriptEnums.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

// Each function takes the button as its first argument, which lets Boost.Python bind it as a
// method.
struct GuiButtonFunctions {
    using B = Gui::Button;

    static void SetFamily(B& button, const StringA& sFamily) { button.setFamily(sFamily); }
    static StringA GetFamily(const B& button) { return button.getFamily(); }
    static B::STATE GetState(const B& button) { return button.getState(); }
    static void Reset(B& button) { button.reset(); }
    // The child is a pointer, so None from a script arrives as null and is passed on to the
    // button.
    static void SetChild(B& button, Gui::Widget* pChild) { button.setChild(pChild); }
    static bp::object GetChild(const B& button) { return GuiWidgetScriptObject(button.getChild()); }
    // The period is kept as it was when blinking is switched off.
    static void BlinkEnable(B& button, B::BLINKING_STATE state, float fPeriod) {
        // Checked first, so the button is not touched before the number has passed.
        RequireFiniteArgument(fPeriod, "period");
        button.setBlinking(state, fPeriod);
    }
    // The form without a period uses the button's default one.
    static void BlinkEnableDefault(B& button, B::BLINKING_STATE state) {
        button.setBlinking(state, B::kDefaultBlinkPeriod);
    }
    static bool IsBlinked(const B& button) { return button.isBlinked(); }
    static void SetSoundSample(B& button, SoundEngineDetails::SOUND_SAMPLE sample) { button.setSoundSample(sample); }
    // Returns a reference to the button's own signal; a copy would collect connections that the
    // button never fires.
    static auto& SignalClick(B& button) { return button.signalClick; }
};

struct GuiToggleButtonFunctions {
    static bool IsDown(const Gui::ToggleButton& button) { return button.isDown(); }
    static void SetDown(Gui::ToggleButton& button, bool bDown) { button.setDown(bDown); }
};

struct GuiCheckboxFunctions {
    using C = Gui::Checkbox;

    static bool IsDown(const C& box) { return box.isDown(); }
    static void SetFamily(C& box, const StringA& sFamily) { box.setFamily(sFamily); }
    // The label may be None, which arrives as null. The spacing is checked before the checkbox is
    // touched.
    static void SetLabel(C& box, Gui::Widget* pLabel, float fSpacing, bool bAtEnd) {
        RequireFiniteArgument(fSpacing, "spacing");
        box.setLabel(pLabel, fSpacing, bAtEnd);
    }
    static bp::object GetLabel(const C& box) { return GuiWidgetScriptObject(box.getLabel()); }
    // The way for scripts to reach the inner button, whose methods, such as setDown, the checkbox
    // class does not offer itself.
    static bp::object GetToggleButton(const C& box) { return GuiWidgetScriptObject(box.getToggleButton()); }
};

// The enum objects are kept in variables because GuardScriptEnum needs the finished enum; new
// values belong in the chain before that call.
void RegisterButtonEnums() {
    using S = Gui::Button::STATE;
    const bp::object states =
        bp::enum_<S>("ButtonState").value("Normal", S::Normal).value("Hover", S::Hover).value("Active", S::Active);
    GuardScriptEnum(states);
    using K = Gui::Button::BLINKING_STATE;
    const bp::object blinking =
        bp::enum_<K>("Blinking").value("None", K::None).value("Hover", K::Hover).value("Active", K::Active);
    GuardScriptEnum(blinking);
}

void RegisterButton() {
    using F = GuiButtonFunctions;
    // With no_init scripts cannot construct a button themselves, they just receive existing ones.
    // The two blinkEnable forms differ in their number of arguments. The signal is returned as an
    // internal reference, which keeps the button alive for as long as a script holds the signal.
    GuiWidgetClass<Gui::Button, Gui::Bin>("Button", bp::no_init)
        .def("setFamily", &F::SetFamily)
        .def("getFamily", &F::GetFamily)
        .def("getState", &F::GetState)
        .def("reset", &F::Reset)
        .def("setChild", &F::SetChild)
        .def("getChild", &F::GetChild)
        .def("blinkEnable", &F::BlinkEnable)
        .def("blinkEnable", &F::BlinkEnableDefault)
        .def("isBlinked", &F::IsBlinked)
        .def("setSoundSample", &F::SetSoundSample)
        .add_property("signalClick", bp::make_function(&F::SignalClick, bp::return_internal_reference<>()));
}

void RegisterToggleButton() {
    using F = GuiToggleButtonFunctions;
    // Names Button as its base, so the click signal, blinking and family methods are inherited.
    GuiWidgetClass<Gui::ToggleButton, Gui::Button>("ToggleButton", bp::no_init)
        .def("isDown", &F::IsDown)
        .def("setDown", &F::SetDown);
}

void RegisterCheckbox() {
    using F = GuiCheckboxFunctions;
    // Built on Bin and not on Button, so it needs its own setFamily and has no signalClick.
    GuiWidgetClass<Gui::Checkbox, Gui::Bin>("Checkbox", bp::no_init)
        .def("isDown", &F::IsDown)
        .def("setFamily", &F::SetFamily)
        .def("setLabel", &F::SetLabel)
        .def("getLabel", &F::GetLabel)
        .def("getToggleButton", &F::GetToggleButton);
}

} // namespace

// Button must come before ToggleButton, which names it as its base; Bin has to be there already
// from the container bindings.
void RegisterGuiButtonBindings() {
    RegisterButtonEnums();
    RegisterButton();
    RegisterToggleButton();
    RegisterCheckbox();
}
