// Feeds arbitrary bytes as a mission point-list file to "loadPointLists":
// the call must give a tuple of two dicts of float2 lists, whatever the file.
#include "ScriptFuzzFolder.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "script/PythonInterpreter.h"

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kPointListsCheck = R"(
from _interactive import loadPointLists
from _common import float2
paths, areas = loadPointLists('fuzz.xml')
assert type(paths) is dict and type(areas) is dict
for lists in (paths, areas):
    for name, points in lists.items():
        assert type(name) is str and all(type(p) is float2 for p in points)
)";

// The program folder (one per process) whose missions folder holds the input.
const std::string& PointListsInputPath() {
    static const std::string s_path =
        (StartScriptFuzzFolder("points", "MISSIONS") / "gamedata" / "MISSIONS" / "fuzz.xml").string();
    return s_path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = PointListsInputPath();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    CFileSystem::DestroyInstance();
    PyObject* pNamespace = PyDict_New();
    PyDict_SetItemString(pNamespace, "__builtins__", PyEval_GetBuiltins());
    PyObject* pResult = PyRun_String(kPointListsCheck, Py_file_input, pNamespace, pNamespace);
    if (!pResult) {
        PyErr_Print();
        std::abort();
    }
    Py_DECREF(pResult);
    Py_DECREF(pNamespace);
    return 0;
}
