// Feeds arbitrary bytes to "_naval.create" as the vessel's name and to the
// loading line as its translated text: parent folders, absolute paths,
// quotes and printf conversions must neither escape the vessel folder nor
// crash; without any vessel description "create" gives None.
#include "ScriptFuzzFolder.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "script/NavalModule.h"
#include "script/PythonInterpreter.h"

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kNavalCreateCheck = R"(
import _naval
from _interactive import RelationType
try:
    made = _naval.create(name, RelationType.Enemy)
except (TypeError, ValueError, UnicodeError):
    made = None
assert made is None
)";

// A program folder whose vessel folder is empty, made once per process.
void StartNavalCreateFuzz() {
    static const bool s_bStarted = [] {
        StartScriptFuzzFolder("naval", "navals");
        return true;
    }();
    (void)s_bStarted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartNavalCreateFuzz();
    const size_t half = size / 2;
    const std::string name(reinterpret_cast<const char*>(data), half);
    const std::string text(reinterpret_cast<const char*>(data) + half, size - half);
    const StringA sText(text.c_str());
    const StringA sLine = NavalLoadingLine(sText, StringA(name.c_str()));
    // Only a bare "%s" around a name without a folder leaves nothing.
    if (sLine.IsEmpty() && sText != StringA("%s"))
        std::abort();

    PyObject* pNamespace = PyDict_New();
    PyDict_SetItemString(pNamespace, "__builtins__", PyEval_GetBuiltins());
    PyObject* pName = PyUnicode_Decode(name.c_str(), static_cast<Py_ssize_t>(name.size()), "cp1251", "replace");
    PyDict_SetItemString(pNamespace, "name", pName);
    Py_DECREF(pName);
    PyObject* pResult = PyRun_String(kNavalCreateCheck, Py_file_input, pNamespace, pNamespace);
    if (!pResult) {
        PyErr_Print();
        std::abort();
    }
    Py_DECREF(pResult);
    Py_DECREF(pNamespace);
    return 0;
}
