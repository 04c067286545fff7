#include "script/PythonInterpreter.h"

#include "config/PythonRef.h"
#include "config/ScriptText.h"
#include "config/ScriptWatchdog.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "platform/os/PathResolver.h"
#include "script/AirModule.h"
#include "script/ArmedModule.h"
#include "script/CameraModule.h"
#include "script/CommonModule.h"
#include "script/EnvironmentModule.h"
#include "script/FileSystemModule.h"
#include "script/GuiBindings.h"
#include "script/HumanModule.h"
#include "script/InteractiveModule.h"
#include "script/NavalModule.h"
#include "script/SubmarineModule.h"
#include "script/PyStdOut.h"
#include "script/PythonError.h"
#include "script/SaveModule.h"
#include "script/ShellsModule.h"
#include "script/SoundModule.h"
#include "script/SwarmsModule.h"
#include "script/TriggerModule.h"
#include "script/WeaponModule.h"

#include <boost/python.hpp>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define KORVANE_LSAN 1
#endif

namespace bp = boost::python;

namespace {

// The binding library's class, function and converter registries made by a
// module's body live as long as the process and are never freed. The leak
// checker is told so while a body runs, instead of matching those thousands
// of blocks against its suppressions at exit: each one's stack begins in the
// program's own allocator, and looking all of them up takes seconds of every
// sanitized run's exit.
class BindingRegistriesOutliveTheProcess {
public:
#ifdef KORVANE_LSAN
    BindingRegistriesOutliveTheProcess() { __lsan_disable(); }
    ~BindingRegistriesOutliveTheProcess() { __lsan_enable(); }
#endif
};

} // namespace

// Which bodies belong to which module, and whether the modules exist yet.
class PythonModuleRegistry {
public:
    static PythonModuleRegistry& Instance() {
        static auto* s_pRegistry = new PythonModuleRegistry();
        return *s_pRegistry;
    }

    static int IndexOf(const char* pszModule) {
        for (size_t i = 0; i < std::size(kPythonModuleNames); ++i)
            if (std::string_view(kPythonModuleNames[i]) == pszModule)
                return static_cast<int>(i);
        return -1;
    }

    void Add(const char* pszModule, PythonModuleBody pfnBody) {
        const int nIndex = pszModule ? IndexOf(pszModule) : -1;
        if (nIndex < 0 || !pfnBody) {
            Logger::Instance().Log(Logger::Error, "Python/PythonTools", __LINE__,
                                   "No script module '%s' to add a body to.", pszModule ? pszModule : "");
            return;
        }
        std::vector<PythonModuleBody>& aBodies = m_aBodies[size_t(nIndex)];
        // A start-up that runs again adds its bodies again: each runs once.
        if (std::find(aBodies.begin(), aBodies.end(), pfnBody) != aBodies.end())
            return;
        aBodies.push_back(pfnBody);
        if (m_bMade && Py_IsInitialized())
            RunBody(kPythonModuleNames[nIndex], pfnBody);
    }

    void MakeAll() {
        if (m_bMade || !Py_IsInitialized())
            return;
        m_bMade = true;
        for (size_t i = 0; i < std::size(kPythonModuleNames); ++i) {
            const char* pszName = kPythonModuleNames[i];
            if (!MakeModule(pszName))
                continue;
            if (i == 0)
                RunBody(pszName, &RegisterCommonModule);
            if (i == 1)
                RunBody(pszName, &RegisterInteractiveModule);
            if (i == 2)
                RunBody(pszName, &RegisterNavalModule);
            if (std::string_view(pszName) == "_submarine")
                RunBody(pszName, &RegisterSubmarineModule);
            if (i == 4)
                RunBody(pszName, &RegisterWeaponModule);
            if (std::string_view(pszName) == "_air")
                RunBody(pszName, &RegisterAirModule);
            if (std::string_view(pszName) == "_environment")
                RunBody(pszName, &RegisterEnvironmentModule);
            if (std::string_view(pszName) == "_swarms")
                RunBody(pszName, &RegisterSwarmsModule);
            if (std::string_view(pszName) == "_shells")
                RunBody(pszName, &RegisterShellsModule);
            if (i == 9)
                RunBody(pszName, &RegisterCameraModule);
            if (std::string_view(pszName) == "_human")
                RunBody(pszName, &RegisterHumanModule);
            if (std::string_view(pszName) == "_hud")
                RunBody(pszName, &RegisterGuiBindings);
            if (std::string_view(pszName) == "_sound")
                RunBody(pszName, &RegisterSoundModule);
            if (std::string_view(pszName) == "_filesystem")
                RunBody(pszName, &RegisterFileSystemModule);
            if (std::string_view(pszName) == "_save")
                RunBody(pszName, &RegisterSaveModule);
            if (std::string_view(pszName) == "_trigger")
                RunBody(pszName, &RegisterTriggerModule);
            if (std::string_view(pszName) == "_armed")
                RunBody(pszName, &RegisterArmedModule);
            // Copied: a body may add further bodies.
            const std::vector<PythonModuleBody> aBodies = m_aBodies[i];
            for (PythonModuleBody pfnBody : aBodies)
                RunBody(pszName, pfnBody);
        }
    }

private:
    static bool MakeModule(const char* pszName) {
        PythonRef module = PythonRef::Steal(PyModule_New(pszName));
        if (module && PyDict_SetItemString(PyImport_GetModuleDict(), pszName, module.Get()) == 0)
            return true;
        ReportModuleFailure(pszName);
        return false;
    }

    // Runs the body with the module as the current scope; an error it leaves
    // is reported now, under the module's name, and cleared.
    static void RunBody(const char* pszName, PythonModuleBody pfnBody) {
        PyObject* pModule = PyDict_GetItemString(PyImport_GetModuleDict(), pszName);
        if (!pModule) {
            ReportModuleFailure(pszName);
            return;
        }
        bp::scope moduleScope{bp::object(bp::handle<>(bp::borrowed(pModule)))};
        [[maybe_unused]] const BindingRegistriesOutliveTheProcess lifelong{};
        const bool bFailed = bp::handle_exception(pfnBody);
        if (bFailed || PyErr_Occurred())
            ReportModuleFailure(pszName);
    }

    static void ReportModuleFailure(const char* pszName) {
        CPythonError& errors = CPythonError::Instance();
        StringA sText;
        sText.Format("Unable to register module '%s'.\n", pszName);
        errors.write(sText);
        if (!errors.IsSimpleMode())
            errors.write(FetchPythonErrorText());
        errors.flush();
    }

    std::vector<PythonModuleBody> m_aBodies[std::size(kPythonModuleNames)];
    bool m_bMade = false;
};

bool InitPythonInterpreter() {
    if (Py_IsInitialized())
        return true;
    // File names on this host are UTF-8 bytes whatever the locale says: in
    // UTF-8 mode a script opens a mission folder named in any letters even
    // when the game runs under the plain C locale.
    PyPreConfig preconfig;
    PyPreConfig_InitIsolatedConfig(&preconfig);
    preconfig.utf8_mode = 1;
#ifdef KORVANE_LSAN
    // Under the sanitizers every object comes from malloc: the interpreter's
    // own pools are memory the leak checker does not scan, so the blocks
    // only they point to would count as leaked.
    preconfig.allocator = PYMEM_ALLOCATOR_MALLOC;
#endif
    if (PyStatus_Exception(Py_PreInitialize(&preconfig)))
        return false;
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.install_signal_handlers = 0;
    config.write_bytecode = 0;
    config.user_site_directory = 0;
    const PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    return !PyStatus_Exception(status) && Py_IsInitialized();
}

void AddPythonModule(const char* pszModule, PythonModuleBody pfnBody) {
    PythonModuleRegistry::Instance().Add(pszModule, pfnBody);
}

void RegisterPythonModules() {
    PythonModuleRegistry::Instance().MakeAll();
}

namespace {

std::string StartupScriptsFolder() {
    std::string sFolder = os::PathResolver::Instance().Resolve((GetGameDataPath() + "SCRIPTS").View());
    while (sFolder.size() > 1 && sFolder.back() == '/')
        sFolder.pop_back();
    return sFolder;
}

// The folder as a script literal: repr() quotes any character, so a quote
// in the program's path cannot break the line.
std::string StartupScriptsFolderLiteral() {
    const std::string sFolder = StartupScriptsFolder();
    PythonRef folder = PythonRef::Steal(PyUnicode_DecodeFSDefault(sFolder.c_str()));
    PythonRef literal = PythonRef::Steal(folder ? PyObject_Repr(folder.Get()) : nullptr);
    const char* pszLiteral = literal ? PyUnicode_AsUTF8(literal.Get()) : nullptr;
    if (!pszLiteral) {
        PyErr_Clear();
        return "''";
    }
    return pszLiteral;
}

} // namespace

bool RunStartupScript() {
    if (!Py_IsInitialized())
        return false;
    const std::string sScript = "import sys\n"
                                "import _common\n"
                                "sys.stderr = _common.getStdErr()\n"
                                "sys.stdout = _common.getStdOut()\n"
                                "sys.path.append(" + StartupScriptsFolderLiteral() + ")\n";
    PyObject* pMain = PyImport_AddModule("__main__");
    PyObject* pGlobals = pMain ? PyModule_GetDict(pMain) : nullptr;
    if (pGlobals) {
        PythonRef result = PythonRef::Steal(PyRun_String(sScript.c_str(), Py_file_input, pGlobals, pGlobals));
    }
    if (!PyErr_Occurred() && pGlobals)
        return true;
    CPythonError& errors = CPythonError::Instance();
    StringA sText("Unable to initialize tools.\n");
    sText += FetchPythonErrorText();
    sText += "\nEntering simple mode.\n";
    errors.write(sText);
    errors.flush();
    errors.EnterSimpleMode();
    return false;
}

namespace {

// Threads that scripts start get a bounded time to end at shut-down; those
// left are named, and the interpreter no longer waits for them should it be
// finalised.
constexpr double kScriptThreadWaitSeconds = 2.0;
constexpr const char* kEndScriptThreads = R"(
import threading as _threading, time as _time
_deadline = _time.monotonic() + _wait
for _thread in _threading.enumerate():
    if _thread is not _threading.main_thread() and not _thread.daemon:
        _thread.join(max(0.0, _deadline - _time.monotonic()))
left = [t.name for t in _threading.enumerate() if t is not _threading.main_thread() and not t.daemon and t.is_alive()]
if left:
    _threading._shutdown = lambda: None
)";

void EndScriptThreads() {
    // Only when a script has used threads at all.
    PyObject* pModules = PyImport_GetModuleDict();
    if (!pModules || !PyDict_GetItemString(pModules, "threading"))
        return;
    PythonRef ns = PythonRef::Steal(PyDict_New());
    PythonRef wait = PythonRef::Steal(PyFloat_FromDouble(kScriptThreadWaitSeconds));
    if (!ns || !wait || PyDict_SetItemString(ns.Get(), "__builtins__", PyEval_GetBuiltins()) != 0 ||
        PyDict_SetItemString(ns.Get(), "_wait", wait.Get()) != 0) {
        PyErr_Clear();
        return;
    }
    PythonRef result = PythonRef::Steal(PyRun_String(kEndScriptThreads, Py_file_input, ns.Get(), ns.Get()));
    PyObject* pLeft = result ? PyDict_GetItemString(ns.Get(), "left") : nullptr;
    if (!pLeft || !PyList_Check(pLeft) || PyList_GET_SIZE(pLeft) == 0) {
        PyErr_Clear();
        return;
    }
    StringA sNames;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(pLeft); ++i) {
        if (!sNames.IsEmpty())
            sNames += ", ";
        sNames += EngineStringFromPython(PyList_GET_ITEM(pLeft, i));
    }
    PyErr_Clear();
    Logger::Instance().Log(Logger::Error, "Python/PythonTools", __LINE__,
                           "Script threads did not end within %g s; the game ends without them: %s",
                           kScriptThreadWaitSeconds, sNames.c_str());
}

} // namespace

void FinalizePythonInterpreter() {
    if (!Py_IsInitialized())
        return;
    ScriptWatchdog::Instance().Stop();
    EndScriptThreads();
    CPythonError& errors = CPythonError::Instance();
    if (!errors.IsSimpleMode())
        errors.flush();
    PyStdOut::Instance().Close();
}
