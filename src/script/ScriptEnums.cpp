/*
 * Replaces an enumeration class's __new__ with a Python wrapper that checks the integer's range
 * before the original runs.
 */
#include "script/ScriptEnums.h"

#include <boost/python.hpp>

namespace bp = boost::python;

namespace {

constexpr const char* kScriptEnumGuard = R"(
import operator

def guard(cls):
    make = cls.__new__
    def __new__(kind, value=0):
        value = operator.index(value)
        if not -0x3FFFFFFF <= value <= 0x3FFFFFFF:
            raise ValueError('%s takes values below 2**30, not %d' % (kind.__name__, value))
        return make(kind, value)
    cls.__new__ = staticmethod(__new__)
)";

} // namespace

void GuardScriptEnum(const bp::object& enumClass) {
    // Compiled on the first call and reused; the object is never deleted, so no Python reference
    // is dropped during static destruction at exit.
    static bp::object* s_pGuard = [] {
        bp::dict ns;
        ns["__builtins__"] = bp::handle<>(bp::borrowed(PyEval_GetBuiltins()));
        bp::exec(kScriptEnumGuard, ns, ns);
        return new bp::object(ns["guard"]);
    }();
    (*s_pGuard)(enumClass);
}
