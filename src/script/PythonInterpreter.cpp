#include "script/PythonInterpreter.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "platform/os/PathResolver.h"
#include "script/PyStdOut.h"

#include <Python.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kLogSource = "GAMERELEASE\\Python";

std::vector<std::pair<std::string, PythonModuleFactory>>& Modules() {
    static std::vector<std::pair<std::string, PythonModuleFactory>> s_modules;
    return s_modules;
}

PythonRef& OutputHolder() {
    static PythonRef s_output;
    return s_output;
}

std::string ScriptsFolder() {
    std::string sFolder = os::PathResolver::Instance().Resolve((GetGameDataPath() + "SCRIPTS").View());
    while (sFolder.size() > 1 && sFolder.back() == '/')
        sFolder.pop_back();
    return sFolder;
}

bool RouteOutputAndPath() {
    PythonRef output = PyStdOut::Create();
    if (!output)
        return false;
    if (PySys_SetObject("stdout", output.Get()) != 0 || PySys_SetObject("stderr", output.Get()) != 0)
        return false;
    OutputHolder() = output;
    PyObject* pPath = PySys_GetObject("path");
    if (!pPath || !PyList_Check(pPath))
        return false;
    PythonRef folder = PythonRef::Steal(PyUnicode_DecodeFSDefault(ScriptsFolder().c_str()));
    return folder && PyList_Append(pPath, folder.Get()) == 0;
}

} // namespace

bool InitPythonInterpreter() {
    if (Py_IsInitialized())
        return true;
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.install_signal_handlers = 0;
    config.write_bytecode = 0;
    config.user_site_directory = 0;
    const PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    return !PyStatus_Exception(status) && Py_IsInitialized();
}

void AddPythonModule(const char* pszName, PythonModuleFactory pfnCreate) {
    if (pszName && pfnCreate)
        Modules().emplace_back(pszName, pfnCreate);
}

void RegisterPythonModules() {
    if (!Py_IsInitialized())
        return;
    PyObject* pModules = PyImport_GetModuleDict();
    for (const auto& [name, pfnCreate] : Modules()) {
        PythonRef module = PythonRef::Steal(pfnCreate());
        if (!module || PyDict_SetItemString(pModules, name.c_str(), module.Get()) != 0) {
            PyErr_Clear();
            Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "Unable to register module '%s'.", name.c_str());
        }
    }
}

bool RunStartupScript() {
    if (Py_IsInitialized() && RouteOutputAndPath())
        return true;
    PyErr_Clear();
    Logger& log = Logger::Instance();
    log.Log(Logger::Error, kLogSource, __LINE__, "Unable to initialize tools.");
    log.Log(Logger::Error, kLogSource, __LINE__, "Entering simple mode.");
    return false;
}

PyObject* GetPythonOutput() {
    return OutputHolder().Get();
}

void FinalizePythonInterpreter() {
    if (!Py_IsInitialized())
        return;
    if (PyObject* pOutput = OutputHolder().Get())
        PyStdOut::Flush(pOutput);
    OutputHolder().Reset();
    Py_FinalizeEx();
}
