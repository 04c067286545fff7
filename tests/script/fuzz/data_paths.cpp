// Feeds arbitrary bytes as the name given to "_swarms.create" and as the
// path given to "getSubDirs" and "isFilePathExist": parent folders,
// absolute paths, mixed case and NUL must neither crash nor change the
// working folder; "create" always answers the registry's one script object,
// listings are lists of str, existence tests are bools.
#include "ScriptFuzzFolder.h"
#include "ambient/CLots.h"

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr const char* kDataPathsCheck = R"(
import _swarms, _filesystem
from _filesystem import fsElementType
fs = _filesystem.getFileSystem()
try:
    lots = _swarms.create(name)
    assert isinstance(lots, _swarms.Lots) and lots is _swarms.create(name)
except (TypeError, ValueError, UnicodeError):
    pass
for kind in (fsElementType.File, fsElementType.Directory, fsElementType.All):
    try:
        names = fs.getSubDirs(name, kind)
        assert type(names) is list and all(type(n) is str for n in names)
    except (TypeError, ValueError, UnicodeError):
        pass
for up in (True, False):
    try:
        assert type(fs.isFilePathExist(name, up)) is bool
    except (TypeError, ValueError, UnicodeError):
        pass
)";

// A program folder with one swarm description, made once per process.
void StartDataPathsFuzz() {
    static const bool s_bStarted = [] {
        const std::filesystem::path dir = StartScriptFuzzFolder("paths", "swarms");
        std::ofstream(dir / "gamedata" / "swarms" / "Flock.xml")
            << "<?xml version=\"1.0\"?><root><m_vecSwarmStorage><clsid>CSwarm</clsid><m_sName>A</m_sName>"
               "</m_vecSwarmStorage></root>";
        return true;
    }();
    (void)s_bStarted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartDataPathsFuzz();
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    PyObject* pNamespace = PyDict_New();
    PyDict_SetItemString(pNamespace, "__builtins__", PyEval_GetBuiltins());
    PyObject* pName = PyUnicode_Decode(reinterpret_cast<const char*>(data), static_cast<Py_ssize_t>(size), "cp1251",
                                       "replace");
    PyDict_SetItemString(pNamespace, "name", pName);
    Py_DECREF(pName);
    PyObject* pResult = PyRun_String(kDataPathsCheck, Py_file_input, pNamespace, pNamespace);
    if (!pResult) {
        PyErr_Print();
        std::abort();
    }
    Py_DECREF(pResult);
    Py_DECREF(pNamespace);
    if (std::filesystem::current_path() != workingFolder)
        std::abort();
    // Each input starts without a registry.
    if (CLots* pLots = CLots::FindLots())
        pLots->Release();
    return 0;
}
