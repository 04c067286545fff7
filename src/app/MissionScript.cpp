/*
 * Runs a mission's Python script and then calls two functions found in its namespace, think and
 * processInput. Run executes the source and BindHooks fetches the functions, running small default
 * snippets for what is lacking. Think then calls its hook and runs queued code, while ProcessKey
 * and ProcessDeflection convert input to Python objects for CallProcessInput. Hook calls run under
 * a ScriptWatchdog::Call, which is then passed to the hook's guard.
 */
#include "app/MissionScript.h"

#include "core/Logger.h"

#include <Python.h>

namespace {

constexpr const char* kDefaultThink = "import interactive.think\ndef think() : interactive.think.think()";
constexpr const char* kDefaultProcessInput =
    "import common.input\ndef processInput(cmd, val, delta): common.input.processInput(cmd, val, delta)";

// True just for functions written in Python: a built-in, a class or another callable object fails
// PyFunction_Check and is replaced by the default.
bool IsFunction(const PythonRef& hook) {
    return hook && PyFunction_Check(hook.Get());
}

} // namespace

CMissionScript::CMissionScript() : m_hookThink(PythonRef::None()), m_hookProcessInput(PythonRef::None()) {}

CMissionScript::~CMissionScript() = default;

bool CMissionScript::Load(const StringA& sName) {
    return LoadScript(*this, sName, kScriptFolder);
}

void CMissionScript::Run() {
    CCommonScript::Run();
    // The hooks are names the script itself defines, so they can be bound only after it has run.
    BindHooks();
    ClearSource();
}

void CMissionScript::BindHooks() {
    if (!GetNamespace() || !Py_IsInitialized())
        return;
    m_hookThink = GetVariable("think");
    m_hookProcessInput = GetVariable("processInput");
    bool bDefaulted = false;
    WarnNotAFunction("think", m_hookThink);
    WarnNotAFunction("processInput", m_hookProcessInput);
    if (!IsFunction(m_hookThink)) {
        RunString(kDefaultThink, *this);
        bDefaulted = true;
    }
    if (!IsFunction(m_hookProcessInput)) {
        RunString(kDefaultProcessInput, *this);
        bDefaulted = true;
    }
    // A default snippet only defines its function in the namespace, so the hooks must be read
    // again to pick it up.
    if (bDefaulted) {
        m_hookThink = GetVariable("think");
        m_hookProcessInput = GetVariable("processInput");
    }
    ReportPythonError();
}

void CMissionScript::WarnNotAFunction(const char* pszHook, const PythonRef& hook) const {
    // A missing hook is the usual case; one bound to something else is a
    // slip worth a line, since the default then runs in its place.
    if (!hook || hook.IsNone() || IsFunction(hook))
        return;
    const char* pszType = Py_TYPE(hook.Get())->tp_name;
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Log(Logger::Error, "Python/PythonTools", __LINE__,
                "script '%s' (%s): its %s is a %s, not a function; the default %s is used instead", GetName().c_str(),
                GetPath().c_str(), pszHook, pszType ? pszType : "?", pszHook);
}

void CMissionScript::AddPendingCode(const StringA& sText) {
    if (sText.IsEmpty())
        return;
    if (!m_sPendingCode.IsEmpty())
        m_sPendingCode += "\n\n";
    m_sPendingCode += sText;
}

void CMissionScript::Think() {
    if (!Py_IsInitialized())
        return;
    const float fLimit = ScriptCallTimeLimit();
    if (m_hookThink && !m_hookThink.IsNone() && m_thinkGuard.IsActive()) {
        // This Call ends with the block, so the queued code below gets a time limit of its own.
        // AfterCall takes the Call as an argument and so has to stay inside the block.
        ScriptWatchdog::Call call(fLimit);
        PythonRef result = PythonRef::Steal(PyObject_CallNoArgs(m_hookThink.Get()));
        m_thinkGuard.AfterCall(call, GetName(), fLimit);
    }
    // Reached also when the think hook is None or was dropped by its guard, so queued code still
    // runs then.
    if (m_sPendingCode.IsEmpty())
        return;
    // Taken out before it runs: code it queues waits for the next think.
    const StringA sCode = m_sPendingCode;
    m_sPendingCode = StringA();
    ScriptWatchdog::Call call(fLimit);
    RunString(sCode, *this);
}

void CMissionScript::ProcessKey(uint32_t dwCommand, int32_t nValue) {
    if (!HasProcessInput() || m_hookProcessInput.IsNone() || !Py_IsInitialized())
        return;
    PythonRef command = PythonRef::Steal(PyLong_FromUnsignedLong(dwCommand));
    PythonRef value = PythonRef::Steal(PyLong_FromLong(nValue));
    // A value of 3 gives delta 1, and a value of 0 gives delta -1.
    PythonRef delta = PythonRef::Steal(PyLong_FromLong(nValue != 0 ? 1 : -1));
    CallProcessInput(command.Get(), value.Get(), delta.Get());
}

void CMissionScript::ProcessDeflection(uint32_t dwCommand, float fValue, float fDelta) {
    if (!HasProcessInput() || m_hookProcessInput.IsNone() || !Py_IsInitialized())
        return;
    PythonRef command = PythonRef::Steal(PyLong_FromUnsignedLong(dwCommand));
    PythonRef value = PythonRef::Steal(PyFloat_FromDouble(fValue));
    PythonRef delta = PythonRef::Steal(PyFloat_FromDouble(fDelta));
    CallProcessInput(command.Get(), value.Get(), delta.Get());
}

void CMissionScript::CallProcessInput(PyObject* pCommand, PyObject* pValue, PyObject* pDelta) {
    const float fLimit = ScriptCallTimeLimit();
    ScriptWatchdog::Call call(fLimit);
    // PyObject_CallFunctionObjArgs stops at the first null, so a failed conversion would cut the
    // argument list short. The call is skipped in that case, but AfterCall still runs.
    if (pCommand && pValue && pDelta) {
        PythonRef result =
            PythonRef::Steal(PyObject_CallFunctionObjArgs(m_hookProcessInput.Get(), pCommand, pValue, pDelta, nullptr));
    }
    m_processInputGuard.AfterCall(call, GetName(), fLimit);
}
