/*
 * Binds three vector types to Python through Boost.Python and supplies the maths behind them. The
 * functions in scriptvector do the calculations that engine code can share, and the structs of
 * static functions give them the exact signatures the bindings take. RegisterVectorClasses then
 * attaches those to each class. The operations return new values, so a script changes a vector
 * only by writing its components. Where one script name has two overloads, registration order
 * matters, because Boost.Python tries the last one registered first.
 */
#include "script/VectorClasses.h"

#include <boost/python.hpp>

#include <cmath>

namespace bp = boost::python;

namespace scriptvector {

// The two weights add up to 1, so the result stays on the line through a and b. For t = 0.25, h is
// 0.15625 and g is 0.84375. Outside 0 to 1 it overshoots: t = 2 gives h = -4 and g = 5.
float3 Splerp(const float3& a, const float3& b, double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    const float h = static_cast<float>(3.0 * t2 - 2.0 * t3);
    const float g = static_cast<float>(2.0 * t3 - 3.0 * t2 + 1.0);
    return a * g + b * h;
}

float3 NormalizeOrZero(const float3& a) {
    const float fLength = Length(a);
    // Written as a negated test so that a NaN length also ends in the zero vector; a test for <= 0
    // would let NaN through.
    if (!(fLength > 0.0f))
        return float3();
    // The floor keeps the reciprocal finite for extremely short vectors; those below 1e-20 come
    // back shorter than one.
    return a * (1.0f / std::max(fLength, 1e-20f));
}

float2 Rotate(const float2& a, double fAngle) {
    const float c = static_cast<float>(std::cos(fAngle));
    const float s = static_cast<float>(std::sin(fAngle));
    // A positive angle turns the x axis towards negative y: (1, 0) by pi/2 gives about (0, -1).
    return {a.x * c + a.y * s, a.y * c - a.x * s};
}

// Two decimals whatever the size, so (1, 2.5) reads "||1.00, 2.50||" and the text can't restore
// the exact value.
StringA Text(const float2& v) {
    StringA s;
    return s.Format("||%.2f, %.2f||", double(v.x), double(v.y));
}

StringA Text(const float3& v) {
    StringA s;
    return s.Format("||%.2f, %.2f, %.2f||", double(v.x), double(v.y), double(v.z));
}

StringA Text(const float4& v) {
    StringA s;
    return s.Format("||%.2f, %.2f, %.2f, %.2f||", double(v.x), double(v.y), double(v.z), double(v.w));
}

} // namespace scriptvector

// The members every vector class shares; class statics so the names stay
// private to this file.
template <class V>
struct VectorScriptOps {
    static V Add(const V& a, const V& b) { return a + b; }
    static V Subtract(const V& a, const V& b) { return a - b; }
    static V Multiply(const V& a, const V& b) { return a * b; }
    static V Scale(const V& a, double f) { return a * static_cast<float>(f); }
    static V DivideByNumber(const V& a, double f) { return scriptvector::DivideByNumber(a, f); }
    static bool Equal(const V& a, const V& b) { return a == b; }
    static bool NotEqual(const V& a, const V& b) { return !(a == b); }
    static bool NonZero(const V& a) { return !(a == V()); }
    static float DotProduct(const V& a, const V& b) { return Dot(a, b); }
    static float Len(const V& a) { return Length(a); }
    static float Len2(const V& a) { return LengthSq(a); }
    // t isn't clamped. The weights are exactly 1 and 0 at the ends, so t = 0.25 takes 0.75 of a
    // and 0.25 of b.
    static V Lerp(const V& a, const V& b, float t) { return a * (1.0f - t) + b * t; }
    static StringA Text(const V& a) { return scriptvector::Text(a); }

    // What all three classes have, in the order scripts see them.
    template <class C>
    static void Arithmetic(C& cls) {
        // Scale is registered after Multiply and so tried first; a vector operand doesn't convert
        // to a number and falls through to Multiply.
        cls.def("__add__", &Add)
            .def("__sub__", &Subtract)
            .def("__mul__", &Multiply)
            .def("__mul__", &Scale);
    }
    template <class C>
    static void Comparison(C& cls) {
        cls.def("__eq__", &Equal).def("__ne__", &NotEqual);
    }
    template <class C>
    static void TextForm(C& cls) {
        cls.def("__repr__", &Text).def("__str__", &Text);
    }
};

struct Float3ScriptOps {
    // Each component follows IEEE division, so a zero in b gives infinity or NaN there, unlike
    // DivideByNumber, which returns zeros for a zero divisor.
    static float3 Divide(const float3& a, const float3& b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
    static float3 CrossProduct(const float3& a, const float3& b) { return Cross(a, b); }
    static float3 Splerp(const float3& a, const float3& b, float t) { return scriptvector::Splerp(a, b, t); }
    static float3 Normalize(const float3& a) { return scriptvector::NormalizeOrZero(a); }
};

struct Float4ScriptOps {
    static float4 Divide(const float4& a, const float4& b) { return {a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w}; }
};

struct Float2ScriptOps {
    static float2 Rotate(const float2& a, float fAngle) { return scriptvector::Rotate(a, fAngle); }
};

// The classes land in the Boost.Python scope that is current at the call. Registration also
// installs the converters that other bound functions need to take or return these vectors.
void RegisterVectorClasses() {
    using Ops2 = VectorScriptOps<float2>;
    // This is the sole constructor, so scripts must pass every component.
    bp::class_<float2> cls2("float2", bp::init<float, float>((bp::arg("x"), bp::arg("y"))));
    cls2.def_readwrite("x", &float2::x).def_readwrite("y", &float2::y);
    Ops2::Arithmetic(cls2);
    cls2.def("__truediv__", &Ops2::DivideByNumber);
    Ops2::Comparison(cls2);
    cls2.def("__bool__", &Ops2::NonZero)
        .def("dot", &Ops2::DotProduct)
        .def("len", &Ops2::Len)
        .def("len2", &Ops2::Len2)
        .def("lerp", &Ops2::Lerp)
        .def("rotate", &Float2ScriptOps::Rotate);
    Ops2::TextForm(cls2);

    using Ops3 = VectorScriptOps<float3>;
    bp::class_<float3> cls3("float3", bp::init<float, float, float>((bp::arg("x"), bp::arg("y"), bp::arg("z"))));
    cls3.def_readwrite("x", &float3::x).def_readwrite("y", &float3::y).def_readwrite("z", &float3::z);
    Ops3::Arithmetic(cls3);
    // The number form comes last to be tried first; a float3 divisor then reaches Divide.
    cls3.def("__truediv__", &Float3ScriptOps::Divide).def("__truediv__", &Ops3::DivideByNumber);
    Ops3::Comparison(cls3);
    cls3.def("__bool__", &Ops3::NonZero)
        .def("dot", &Ops3::DotProduct)
        .def("cross", &Float3ScriptOps::CrossProduct)
        .def("len", &Ops3::Len)
        .def("len2", &Ops3::Len2)
        .def("lerp", &Ops3::Lerp)
        .def("splerp", &Float3ScriptOps::Splerp)
        .def("normalize", &Float3ScriptOps::Normalize);
    Ops3::TextForm(cls3);

    using Ops4 = VectorScriptOps<float4>;
    bp::class_<float4> cls4("float4", bp::init<float, float, float, float>(
                                          (bp::arg("x"), bp::arg("y"), bp::arg("z"), bp::arg("w"))));
    cls4.def_readwrite("x", &float4::x)
        .def_readwrite("y", &float4::y)
        .def_readwrite("z", &float4::z)
        .def_readwrite("w", &float4::w);
    Ops4::Arithmetic(cls4);
    cls4.def("__truediv__", &Float4ScriptOps::Divide).def("__truediv__", &Ops4::DivideByNumber);
    Ops4::Comparison(cls4);
    // Without a __bool__, a float4 is true in Python even when all its components are zero.
    cls4.def("lerp", &Ops4::Lerp);
    Ops4::TextForm(cls4);
}
