// "PBar": the two-colour bar, its colours given as integers or as floats.
#include "gui/PBar2.h"
#include "script/GuiBindings.h"
#include "script/GuiColorConversion.h"
#include "script/GuiScriptObjects.h"
#include "script/ScriptArguments.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

void SetScaler(Gui::PBar2& bar, float fScaler) {
    // A refused value leaves the bar where it was.
    RequireFiniteArgument(fScaler, "value");
    bar.setScaler(fScaler);
}

// The back colour comes first, then the front.
void SetColorFloats(Gui::PBar2& bar, const float3& back, const float3& front) {
    bar.setColor(GuiColorFromFloat3(back), GuiColorFromFloat3(front));
}

} // namespace

void RegisterGuiPBarBindings() {
    // Both setColor forms take two arguments, so types decide. The float form is registered last
    // and tried first; integers fall back to the other.
    GuiWidgetClass<Gui::PBar2, Gui::GenericContainer>("PBar", bp::no_init)
        .def("setScaler", &SetScaler)
        .def("setColor", &Gui::PBar2::setColor)
        .def("setColor", &SetColorFloats);
}
