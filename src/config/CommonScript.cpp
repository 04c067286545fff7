#include "config/CommonScript.h"

#include "config/ScriptText.h"
#include "config/StartParameters.h"
#include "core/Logger.h"
#include "core/FileSystem.h"
#include "core/SystemUtils.h"
#include "platform/os/Files.h"
#include "platform/os/MessageBox.h"
#include "platform/os/TextCodec.h"

#include <Python.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <time.h>

namespace {

// Sources reach the compiler as UTF-8 already converted from engine text,
// so a coding declaration inside them must not convert them again.
PyCompilerFlags SourceFlags() {
    PyCompilerFlags flags = _PyCompilerFlags_INIT;
    flags.cf_flags = PyCF_IGNORE_COOKIE;
    return flags;
}

PythonRef NewNamespace() {
    PythonRef ns = PythonRef::Steal(PyDict_New());
    if (ns && PyDict_SetItemString(ns.Get(), "__builtins__", PyEval_GetBuiltins()) != 0)
        return PythonRef();
    return ns;
}

// Runs source text as a file in a namespace; false after reporting an error.
bool RunInNamespace(const StringA& sText, PyObject* pNamespace) {
    PyCompilerFlags flags = SourceFlags();
    const std::string source = ScriptSourceFromEngine(sText.c_str());
    PythonRef result = PythonRef::Steal(PyRun_StringFlags(source.c_str(), Py_file_input, pNamespace, pNamespace, &flags));
    if (result && !PyErr_Occurred())
        return true;
    ReportPythonError();
    return false;
}

constexpr const char* kScriptLogSource = "Python/PythonTools";

// The calling thread's processor time so far, in seconds.
double ThreadProcessorSeconds() {
    timespec spent{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent) != 0)
        return 0.0;
    return double(spent.tv_sec) + double(spent.tv_nsec) * 1e-9;
}

std::string FormatSeconds(float fSeconds) {
    char szText[32];
    std::snprintf(szText, sizeof szText, "%g", double(fSeconds));
    return szText;
}

// "<type name>: <text>" of an error; the error indicator is left clear.
std::string ErrorLine(PyObject* pType, PyObject* pValue) {
    PythonRef name = pType ? PythonRef::Steal(PyObject_GetAttrString(pType, "__name__")) : PythonRef();
    PythonRef message = pValue ? PythonRef::Steal(PyObject_Str(pValue)) : PythonRef();
    const char* pszName = name ? PyUnicode_AsUTF8(name.Get()) : nullptr;
    const char* pszMessage = message ? PyUnicode_AsUTF8(message.Get()) : nullptr;
    PyErr_Clear();
    return std::string(pszName ? pszName : "Error") + ": " + (pszMessage ? pszMessage : "");
}

// The pending error as the interpreter would print it, traceback first;
// the error is cleared.
std::string TakePythonError() {
    PyObject* pType = nullptr;
    PyObject* pValue = nullptr;
    PyObject* pTraceback = nullptr;
    PyErr_Fetch(&pType, &pValue, &pTraceback);
    PyErr_NormalizeException(&pType, &pValue, &pTraceback);
    if (pValue && pTraceback)
        PyException_SetTraceback(pValue, pTraceback);
    PythonRef type = PythonRef::Steal(pType);
    PythonRef value = PythonRef::Steal(pValue);
    PythonRef traceback = PythonRef::Steal(pTraceback);
    std::string text;
    PythonRef module = PythonRef::Steal(PyImport_ImportModule("traceback"));
    PythonRef lines = module && type ? PythonRef::Steal(PyObject_CallMethod(
                                           module.Get(), "format_exception", "OOO", type.Get(),
                                           value ? value.Get() : Py_None, traceback ? traceback.Get() : Py_None))
                                     : PythonRef();
    PythonRef empty = PythonRef::Steal(PyUnicode_FromString(""));
    PythonRef joined = lines && empty ? PythonRef::Steal(PyUnicode_Join(empty.Get(), lines.Get())) : PythonRef();
    const char* pszText = joined ? PyUnicode_AsUTF8(joined.Get()) : nullptr;
    if (pszText) {
        text = pszText;
    } else {
        // The formatter failed (or was taken away): the error's name and text.
        PyErr_Clear();
        text = ErrorLine(type.Get(), value.Get());
    }
    PyErr_Clear();
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Where the first zero byte of a script file lies; -1 for none. A file in
// UTF-16 (with its byte-order mark) holds zero bytes as a matter of course.
long ZeroByteOffset(FILE* pFile) {
    unsigned char buffer[4096];
    long nOffset = 0;
    bool bFirst = true;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0; nOffset += long(n)) {
        if (bFirst && n >= 2 && ((buffer[0] == 0xFF && buffer[1] == 0xFE) || (buffer[0] == 0xFE && buffer[1] == 0xFF)))
            return -1;
        bFirst = false;
        if (const void* pZero = std::memchr(buffer, 0, n))
            return nOffset + long(static_cast<const unsigned char*>(pZero) - buffer);
    }
    return -1;
}

// An interruption that lands inside a codec (a script printing, or encoding
// text) comes back wrapped, "encoding with 'cp1251' codec failed (...)": the
// watchdog's own exception is reported instead, with the wrapper's traceback.
void UnwrapInterruption() {
    PyObject* pType = nullptr;
    PyObject* pValue = nullptr;
    PyObject* pTraceback = nullptr;
    PyErr_Fetch(&pType, &pValue, &pTraceback);
    PyErr_NormalizeException(&pType, &pValue, &pTraceback);
    PyObject* pCause = pValue && PyErr_GivenExceptionMatches(pValue, PyExc_KeyboardInterrupt)
                           ? PyException_GetCause(pValue)
                           : nullptr;
    if (pCause && PyErr_GivenExceptionMatches(pCause, PyExc_KeyboardInterrupt)) {
        Py_XDECREF(pType);
        Py_XDECREF(pValue);
        pType = reinterpret_cast<PyObject*>(Py_TYPE(pCause));
        Py_INCREF(pType);
        pValue = pCause;
    } else {
        Py_XDECREF(pCause);
    }
    PyErr_Restore(pType, pValue, pTraceback);
}

bool EndsWithNoCase(const StringA& sText, const char* pszSuffix) {
    const uint32_t n = static_cast<uint32_t>(std::strlen(pszSuffix));
    return sText.GetLength() >= n && sText.Right(n).CompareNoCase(pszSuffix) == 0;
}

} // namespace

CCommonScript::CCommonScript() = default;

CCommonScript::~CCommonScript() = default;

bool CCommonScript::LoadScript(CCommonScript& script, const StringA& sName, const char* pszFolder) {
    script.m_sName = StringA();
    if (sName.IsEmpty() || !Py_IsInitialized())
        return false;
    StringA sPath = sName;
    if (!IsFileSystemAbsolute(sName))
        sPath = ProgramFolder + "gamedata/" + (pszFolder ? pszFolder : "") + "/" + sName;
    if (!EndsWithNoCase(sPath, ".py"))
        sPath += ".py";
    script.m_sName = sName;
    script.m_sPath = sPath;

    FILE* pFile = os::OpenFile(sPath.View(), "rb");
    if (!pFile)
        return false;
    const long nZeroAt = ZeroByteOffset(pFile);
    std::fclose(pFile);
    if (nZeroAt >= 0) {
        // Not text: read as text it would end at its first zero byte and run
        // as a script that does nothing, without a word.
        LogScriptError(StringA("script '") + sName + "' (" + sPath + ") is not text: a zero byte at offset " +
                       FormatString("%ld", nZeroAt) + "; it is not run");
        return false;
    }
    // Unicode files come back as engine text; an empty file is an empty script.
    std::unique_ptr<char[]> pText(ReadTextFile(sPath.c_str()));
    const size_t nLength = pText ? std::strlen(pText.get()) : 0;
    script.m_aSource.assign(pText.get(), pText.get() + nLength);
    script.m_aSource.push_back('\0');

    script.m_namespace = NewNamespace();
    if (script.m_namespace) {
        PythonRef name = PythonStringFromEngine(script.m_sName);
        if (name)
            PyDict_SetItemString(script.m_namespace.Get(), "__name__", name.Get());
    }
    if (ReportPythonError() || !script.m_namespace)
        return false;
    return true;
}

void CCommonScript::Run() {
    m_bRan = true;
    m_bRunFailed = false;
    if (!Py_IsInitialized() || !m_namespace || m_aSource.empty())
        return;
    PyCompilerFlags flags = SourceFlags();
    const std::string source = ScriptSourceFromEngine(m_aSource.data());
    const std::string path = os::TextCodec::Cp1251ToUtf8(m_sPath.View());
    PythonRef code = PythonRef::Steal(Py_CompileStringExFlags(source.c_str(), path.c_str(), Py_file_input, &flags, -1));
    const float fLimit = ScriptLoadTimeLimit();
    const double fStartCpu = ThreadProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    ScriptWatchdog::Call call(fLimit);
    if (code) {
        PythonRef result = PythonRef::Steal(PyEval_EvalCode(code.Get(), m_namespace.Get(), m_namespace.Get()));
    }
    m_bRunFailed = ReportPythonError(call, m_sName, fLimit);
    // What a modder weighs script_load_timeout against: the limit counts
    // the processor time, a busy machine stretches the clock's.
    const std::chrono::duration<double> clock = std::chrono::steady_clock::now() - start;
    Logger::Instance().Log(Logger::Info, kScriptLogSource, __LINE__,
                           "Script '%s' ran in %.2f s of processor time (%.2f s by the clock)", m_sName.c_str(),
                           ThreadProcessorSeconds() - fStartCpu, clock.count());
}

bool CCommonScript::RunString(const StringA& sText, CCommonScript& script) {
    if (sText.IsEmpty() || !script.m_namespace || !Py_IsInitialized())
        return false;
    return RunInNamespace(sText, script.m_namespace.Get());
}

void CCommonScript::SetVariable(const StringA& sName, PyObject* pObject) {
    if (!m_namespace || !pObject)
        return;
    PythonRef key = PythonStringFromEngine(sName);
    if (!key || PyDict_SetItem(m_namespace.Get(), key.Get(), pObject) != 0)
        ReportPythonError();
}

PythonRef CCommonScript::GetVariable(const StringA& sName) const {
    if (!m_namespace)
        return PythonRef::None();
    PythonRef key = PythonStringFromEngine(sName);
    PyObject* pValue = key ? PyDict_GetItemWithError(m_namespace.Get(), key.Get()) : nullptr;
    if (!pValue) {
        ReportPythonError();
        return PythonRef::None();
    }
    return PythonRef::Borrow(pValue);
}

bool ExecPythonString(const StringA& sText) {
    if (sText.IsEmpty() || !Py_IsInitialized())
        return false;
    PythonRef ns = NewNamespace();
    if (!ns) {
        ReportPythonError();
        return false;
    }
    return RunInNamespace(sText, ns.Get());
}

bool ReportPythonError() {
    if (!Py_IsInitialized() || !PyErr_Occurred())
        return false;
    const std::string sError = TakePythonError();
    // What the script printed before the error comes first.
    FlushScriptOutput();
    LogScriptError(StringA(os::TextCodec::Utf8ToCp1251(sError).c_str()));
    return true;
}

bool ReportPythonError(ScriptWatchdog::Call& call, const StringA& sScript, float fLimitSeconds) {
    // Reporting runs script code (the traceback's formatting, the error
    // stream): the watchdog must not interrupt that too.
    call.Finish();
    if (!Py_IsInitialized())
        return false;
    if (!call.TimedOut())
        return ReportPythonError();
    // Interrupted, whether the script let the interruption through, caught
    // it and returned, or caught it and had to be stopped.
    if (PyErr_Occurred())
        UnwrapInterruption();
    const std::string sError = PyErr_Occurred() ? TakePythonError() : std::string("(the script caught it and returned)");
    FlushScriptOutput();
    StringA sText = StringA("script '") + sScript + "' did not return in " + FormatSeconds(fLimitSeconds).c_str() + " s\n";
    if (call.Stopped())
        sText += "it caught the interruption and was stopped\n";
    LogScriptError(sText + os::TextCodec::Utf8ToCp1251(sError).c_str());
    return true;
}

std::string TakePythonErrorLine() {
    if (!Py_IsInitialized() || !PyErr_Occurred())
        return std::string();
    PyObject* pType = nullptr;
    PyObject* pValue = nullptr;
    PyObject* pTraceback = nullptr;
    PyErr_Fetch(&pType, &pValue, &pTraceback);
    PyErr_NormalizeException(&pType, &pValue, &pTraceback);
    PythonRef type = PythonRef::Steal(pType);
    PythonRef value = PythonRef::Steal(pValue);
    PythonRef traceback = PythonRef::Steal(pTraceback);
    return ErrorLine(type.Get(), value.Get());
}

void LogScriptError(const StringA& sText) {
    if (sText.IsEmpty())
        return;
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Write(Logger::Error, kScriptLogSource, __LINE__, sText);
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    if (pParams && pParams->show_script_errors && !pParams->ignore_asserts)
        os::ShowMessageBox("Python error", sText.c_str());
}

namespace {
// The limits before the start parameters are read; made once, not per call.
const INITIAL_PARAMS& DefaultStartParameters() {
    static const INITIAL_PARAMS s_defaults;
    return s_defaults;
}
} // namespace

float ScriptLoadTimeLimit() {
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    return (pParams ? *pParams : DefaultStartParameters()).script_load_timeout;
}

float ScriptCallTimeLimit() {
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    return (pParams ? *pParams : DefaultStartParameters()).script_call_timeout;
}

void FlushScriptOutput() {
    if (!Py_IsInitialized())
        return;
    // Only the error stream: a flush of the output stream adds a line.
    PyObject* pStream = PySys_GetObject("stderr");
    if (!pStream || pStream == Py_None)
        return;
    PythonRef result = PythonRef::Steal(PyObject_CallMethod(pStream, "flush", nullptr));
    if (!result)
        PyErr_Clear();
}
