// "Pivot" and "Rect": the anchors and the rectangle of the GUI, by value.
#include "gui/GuiRect.h"
#include "script/GuiBindings.h"
#include "script/ScriptEnums.h"

#include <boost/python.hpp>

#include <algorithm>

namespace bp = boost::python;

namespace {

// Each C++ overload gets a name of its own, so that &F::ExpandByPoint means one function; the
// address of an overloaded member would need a cast to choose. Boxes and points go in and out by
// value, so a script never holds a reference into another rectangle.
struct GuiRectFunctions {
    using R = Gui::Rect;

    // Spanned by two corners in any order.
    static R* FromCorners(const float2& a, const float2& b) {
        // The smaller coordinates go first and the larger last, separately for x and y: corners
        // (10, 2) and (4, 8) give Rect(4, 2, 10, 8). The four-float constructor does no such
        // sorting here.
        return new R(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    }
    static float2 TopLeft(const R& r) { return r.topLeft(); }
    static float2 TopCenter(const R& r) { return r.topCenter(); }
    static float2 TopRight(const R& r) { return r.topRight(); }
    static float2 MiddleLeft(const R& r) { return r.middleLeft(); }
    static float2 MiddleRight(const R& r) { return r.middleRight(); }
    static float2 BottomLeft(const R& r) { return r.bottomLeft(); }
    static float2 BottomCenter(const R& r) { return r.bottomCenter(); }
    static float2 BottomRight(const R& r) { return r.bottomRight(); }
    static float2 Center(const R& r) { return r.center(); }
    static float2 BasicPoint(const R& r, Gui::_PIVOT pivot) { return r.basicPoint(pivot); }
    static float Width(const R& r) { return r.width(); }
    static float Height(const R& r) { return r.height(); }
    // Returned as the integer rectIn gives, not narrowed to a bool as ptIn is, so scripts can tell
    // its values apart.
    static int RectIn(const R& r, const R& other) { return r.rectIn(other); }
    static bool PtIn(const R& r, const float2& point) { return r.ptIn(point); }
    // The two expand forms change the script's rectangle in place and return None.
    static void ExpandByPoint(R& r, const float2& point) { r.expand(point); }
    static void ExpandByRect(R& r, const R& other) { r.expand(other); }
    // The expanded forms take a const rectangle and return a new one, so the script must keep the
    // result.
    static R ExpandedByPoint(const R& r, const float2& point) { return r.expanded(point); }
    static R ExpandedByRect(const R& r, const R& other) { return r.expanded(other); }
    static R Intersected(const R& r, const R& other) { return r.intersected(other); }
    static float2 PointToGlobal(const R& r, const float2& point) { return r.toGlobal(point); }
    static R RectToGlobal(const R& r, const R& other) { return r.toGlobal(other); }
    static float2 PointToLocal(const R& r, const float2& point) { return r.toLocal(point); }
    static R RectToLocal(const R& r, const R& other) { return r.toLocal(other); }
};

void RegisterPivot() {
    using P = Gui::_PIVOT;
    const bp::object pivots = bp::enum_<P>("Pivot")
                                  .value("Center", P::Center)
                                  .value("TopLeft", P::TopLeft)
                                  .value("TopCenter", P::TopCenter)
                                  .value("TopRight", P::TopRight)
                                  .value("MiddleLeft", P::MiddleLeft)
                                  .value("MiddleRight", P::MiddleRight)
                                  .value("BottomLeft", P::BottomLeft)
                                  .value("BottomCenter", P::BottomCenter)
                                  .value("BottomRight", P::BottomRight);
    // Comes after the last value, so the guard is handed the finished enum.
    GuardScriptEnum(pivots);
}

void RegisterRect() {
    using F = GuiRectFunctions;
    // The three constructors differ in argument count: none, four floats or two corners.
    // make_constructor hands the rectangle allocated in FromCorners to the Python object, which
    // then owns and deletes it. For expand, expanded, toGlobal and toLocal the argument's type
    // decides; the rectangle form is registered last, so Boost.Python tries it before the point
    // form.
    bp::class_<Gui::Rect>("Rect", bp::init<>())
        .def(bp::init<float, float, float, float>())
        .def("__init__", bp::make_constructor(&F::FromCorners))
        .def("topLeft", &F::TopLeft)
        .def("topCenter", &F::TopCenter)
        .def("topRight", &F::TopRight)
        .def("middleLeft", &F::MiddleLeft)
        .def("middleRight", &F::MiddleRight)
        .def("bottomLeft", &F::BottomLeft)
        .def("bottomCenter", &F::BottomCenter)
        .def("bottomRight", &F::BottomRight)
        .def("center", &F::Center)
        .def("basicPoint", &F::BasicPoint)
        .def("width", &F::Width)
        .def("height", &F::Height)
        .def("rectIn", &F::RectIn)
        .def("ptIn", &F::PtIn)
        .def("expand", &F::ExpandByPoint)
        .def("expand", &F::ExpandByRect)
        .def("expanded", &F::ExpandedByPoint)
        .def("expanded", &F::ExpandedByRect)
        .def("intersected", &F::Intersected)
        .def("toGlobal", &F::PointToGlobal)
        .def("toGlobal", &F::RectToGlobal)
        .def("toLocal", &F::PointToLocal)
        .def("toLocal", &F::RectToLocal);
}

} // namespace

void RegisterGuiRectBindings() {
    // Defines the Pivot values that scripts pass to Rect.basicPoint; both classes have to be
    // registered before a script can make that call.
    RegisterPivot();
    RegisterRect();
}
