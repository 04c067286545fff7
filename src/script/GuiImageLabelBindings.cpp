// "Image", "AnimatedImage" and "Label": the leaf widgets that show a sprite,
// a frame animation or a text.
#include "gui/AnimatedImage.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "script/GuiBindings.h"
#include "script/GuiColorConversion.h"
#include "script/GuiScriptObjects.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

struct GuiImageFunctions {
    using I = Gui::Image;

    // The script gives three components and no alpha; GuiColorFromFloat3 turns them into the
    // colour value the image takes. Unlike AnimatedImage, Image has no integer form.
    static void SetColor(I& image, const float3& color) { image.setColor(GuiColorFromFloat3(color)); }
    static void SetBitmap(I& image, const StringA& sName, bool bResize) { image.setBitmap(sName, bResize); }
    // The form with only a name passes true for bResize; a script that wants false must use the
    // two-argument form.
    static void SetBitmapResized(I& image, const StringA& sName) { image.setBitmap(sName, true); }
    static StringA GetBitmap(const I& image) { return image.getBitmap(); }
};

struct GuiAnimatedImageFunctions {
    using A = Gui::AnimatedImage;

    static void Rotate(A& image, float fAngle) { image.rotate(fAngle); }
    // The integer goes through unchanged, alpha included, while the float3 form below has no place
    // for an alpha.
    static void SetColor(A& image, uint32_t argb) { image.setColor(argb); }
    static void SetColorOpaque(A& image, const float3& color) { image.setColor(GuiColorFromFloat3(color)); }
    static void SetBitmap(A& image, const StringA& sName, bool bResize) { image.setBitmap(sName, bResize); }
    static void SetBitmapResized(A& image, const StringA& sName) { image.setBitmap(sName, true); }
    static StringA GetBitmap(const A& image) { return image.getBitmap(); }
};

struct GuiLabelFunctions {
    using L = Gui::Label;

    // Passed through c_str(), so the label's text ends at the first zero character: "ab\0cd"
    // arrives as "ab".
    static void SetText(L& label, const StringA& sText) { label.setText(sText.c_str()); }
    static StringA GetText(const L& label) { return label.getText(); }
    static void SetColor(L& label, uint32_t argb) { label.setColor(argb); }
    static void SetStyle(L& label, const StringA& sName) { label.setStyle(sName); }
    static StringA GetStyle(const L& label) { return label.getStyle(); }
};

void RegisterImage() {
    using F = GuiImageFunctions;
    GuiWidgetClass<Gui::Image, Gui::Widget>("Image", bp::no_init)
        .def("setColor", &F::SetColor)
        .def("setBitmap", &F::SetBitmap)
        .def("setBitmap", &F::SetBitmapResized)
        .def("getBitmap", &F::GetBitmap);
}

void RegisterAnimatedImage() {
    using F = GuiAnimatedImageFunctions;
    using A = Gui::AnimatedImage;
    // Both setColor forms take one argument, so the type decides. Boost.Python tries the overload
    // registered last first: float3 is tried, and a plain integer that does not convert to it
    // falls back to the packed colour. The methods bound straight from A have no wrapper, so a
    // changed signature in the widget changes what scripts must pass.
    GuiWidgetClass<A, Gui::Widget>("AnimatedImage", bp::no_init)
        .def("rotate", &F::Rotate)
        .def("setColor", &F::SetColor)
        .def("setColor", &F::SetColorOpaque)
        .def("setFrame", &A::setFrame)
        .def("setEndFrame", &A::setEndFrame)
        .def("getFrame", &A::getFrame)
        .def("play", &A::play)
        .def("reversPlay", &A::reversPlay)
        .def("getPlay", &A::getPlay)
        .def("stop", &A::stop)
        .def("pause", &A::pause)
        .def("setStopTimer", &A::setStopTimer)
        .def("setStopFrame", &A::setStopFrame)
        .def("getEndFrame", &A::getEndFrame)
        .def("getStopFrame", &A::getStopFrame)
        .def("setStopAndHide", &A::setStopAndHide)
        .def("setFPS", &A::setFPS)
        .def("setStartedFrame", &A::setStartedFrame)
        .def("getStartedFrame", &A::getStartedFrame)
        .def("getBitmap", &F::GetBitmap)
        .def("setBitmap", &F::SetBitmap)
        .def("setBitmap", &F::SetBitmapResized);
}

void RegisterLabel() {
    using F = GuiLabelFunctions;
    // Text and style can be read back through this class, while the colour has a setter only.
    GuiWidgetClass<Gui::Label, Gui::Widget>("Label", bp::no_init)
        .def("setText", &F::SetText)
        .def("getText", &F::GetText)
        .def("setColor", &F::SetColor)
        .def("setStyle", &F::SetStyle)
        .def("getStyle", &F::GetStyle);
}

} // namespace

void RegisterGuiImageLabelBindings() {
    // The three name Gui::Widget as their base and not one another, so they do not depend on the
    // order among themselves.
    RegisterImage();
    RegisterAnimatedImage();
    RegisterLabel();
}
