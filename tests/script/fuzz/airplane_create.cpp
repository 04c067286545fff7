// Feeds arbitrary bytes to "_air.createAirPlane" as the aircraft's name:
// parent folders, absolute paths, quotes and printf conversions must neither
// escape the aircraft folder nor crash; without any aircraft description
// "createAirPlane" gives None and keeps nothing.
#include "ScriptFuzzFolder.h"
#include "script/PythonInterpreter.h"

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kAirPlaneCreateCheck = R"(
import _air
try:
    made = _air.createAirPlane(name)
except (TypeError, ValueError, UnicodeError):
    made = None
assert made is None
)";

// A program folder whose aircraft folder is empty, made once per process.
void StartAirPlaneCreateFuzz() {
    static const bool s_bStarted = [] {
        StartScriptFuzzFolder("air", "AIRPLANES");
        return true;
    }();
    (void)s_bStarted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartAirPlaneCreateFuzz();
    const std::string name(reinterpret_cast<const char*>(data), size);
    PyObject* pNamespace = PyDict_New();
    PyDict_SetItemString(pNamespace, "__builtins__", PyEval_GetBuiltins());
    PyObject* pName = PyUnicode_Decode(name.c_str(), static_cast<Py_ssize_t>(name.size()), "cp1251", "replace");
    PyDict_SetItemString(pNamespace, "name", pName);
    Py_DECREF(pName);
    PyObject* pResult = PyRun_String(kAirPlaneCreateCheck, Py_file_input, pNamespace, pNamespace);
    if (!pResult) {
        PyErr_Print();
        std::abort();
    }
    Py_DECREF(pResult);
    Py_DECREF(pNamespace);
    return 0;
}
