// "EditBox": the one-line text field with its caret, filter and limit.
#include "gui/EditBox.h"
#include "script/GuiBindings.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

// The shorter forms put the caret at the end and lift the limit.
struct GuiEditBoxFunctions {
    using E = Gui::EditBox;

    // Both arguments are required: no shorter form is registered, so a script states each time
    // which way bAccept goes.
    static void SetAcceptableSymbols(E& box, const StringA& sSymbols, bool bAccept) {
        box.setAcceptableSymbols(sSymbols, bAccept);
    }
    static void SetPasswordMode(E& box, bool bOn) { box.setPasswordMode(bOn); }
    static bool GetPasswordMode(const E& box) { return box.getPasswordMode(); }
    static void SetCaretPos(E& box, uint32_t nPosition) { box.setCaretPos(nPosition); }
    // Registered under the same script name as SetCaretPos; a call without an argument lands here.
    static void SetCaretAtEnd(E& box) { box.setCaretPos(E::kCaretAtEnd); }
    static uint32_t GetCaretPos(const E& box) { return box.getCaretPos(); }
    static void SetMaxCharCount(E& box, uint32_t nCount) { box.setMaxCharCount(nCount); }
    // 0xFFFFFFFF is the largest uint32_t, so a script that passes 4294967295 to setMaxCharCount
    // does the same as this form.
    static void SetNoCharLimit(E& box) { box.setMaxCharCount(0xFFFFFFFFu); }
    static uint32_t GetMaxCharCount(const E& box) { return box.getMaxCharCount(); }
    static void SetText(E& box, const StringA& sText, uint32_t nCaret) { box.setText(sText, nCaret); }
    static void SetTextCaretAtEnd(E& box, const StringA& sText) { box.setText(sText, E::kCaretAtEnd); }
    // Returned by value, so the script gets a string of its own and not a view into the box.
    static StringA GetText(const E& box) { return box.getText(); }
    static void SetStrokeWidth(E& box, float fWidth) {
        // Checked before the call, so a refused width leaves the stroke as it was.
        RequireFiniteArgument(fWidth, "width");
        box.setStrokeWidth(fWidth);
    }
    static float GetStrokeWidth(const E& box) { return box.getStrokeWidth(); }
    static void SetFamily(E& box, const StringA& sFamily) { box.setFamily(sFamily); }
    static StringA GetFamily(const E& box) { return box.getFamily(); }
};

} // namespace

void RegisterGuiEditBoxBindings() {
    using F = GuiEditBoxFunctions;
    // With no_init scripts cannot construct an EditBox; they only receive boxes the engine made.
    // The overloads of setCaretPos, setMaxCharCount and setText differ in argument count, so their
    // order here does not matter. Keep it that way when adding one: forms with equal counts are
    // told apart only by converting the arguments.
    GuiWidgetClass<Gui::EditBox, Gui::Bin>("EditBox", bp::no_init)
        .def("setAcceptableSymbols", &F::SetAcceptableSymbols)
        .def("setPasswordMode", &F::SetPasswordMode)
        .def("getPasswordMode", &F::GetPasswordMode)
        .def("setCaretPos", &F::SetCaretPos)
        .def("setCaretPos", &F::SetCaretAtEnd)
        .def("getCaretPos", &F::GetCaretPos)
        .def("setMaxCharCount", &F::SetMaxCharCount)
        .def("setMaxCharCount", &F::SetNoCharLimit)
        .def("getMaxCharCount", &F::GetMaxCharCount)
        .def("setText", &F::SetText)
        .def("setText", &F::SetTextCaretAtEnd)
        .def("getText", &F::GetText)
        .def("setStrokeWidth", &F::SetStrokeWidth)
        .def("getStrokeWidth", &F::GetStrokeWidth)
        .def("setFamily", &F::SetFamily)
        .def("getFamily", &F::GetFamily);
}
