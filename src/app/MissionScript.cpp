#include "app/MissionScript.h"

#include <Python.h>

namespace {

constexpr const char* kDefaultThink = "import interactive.think\ndef think() : interactive.think.think()";
constexpr const char* kDefaultProcessInput =
    "import common.input\ndef processInput(cmd, val, delta): common.input.processInput(cmd, val, delta)";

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
    BindHooks();
    ClearSource();
}

void CMissionScript::BindHooks() {
    if (!GetNamespace() || !Py_IsInitialized())
        return;
    m_hookThink = GetVariable("think");
    m_hookProcessInput = GetVariable("processInput");
    bool bDefaulted = false;
    if (!IsFunction(m_hookThink)) {
        RunString(kDefaultThink, *this);
        bDefaulted = true;
    }
    if (!IsFunction(m_hookProcessInput)) {
        RunString(kDefaultProcessInput, *this);
        bDefaulted = true;
    }
    if (bDefaulted) {
        m_hookThink = GetVariable("think");
        m_hookProcessInput = GetVariable("processInput");
    }
    ReportPythonError();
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
    if (m_hookThink && !m_hookThink.IsNone()) {
        ScriptWatchdog::Call call(fLimit);
        PythonRef result = PythonRef::Steal(PyObject_CallNoArgs(m_hookThink.Get()));
        ReportPythonError(call, GetName(), fLimit);
    }
    if (m_sPendingCode.IsEmpty())
        return;
    // Taken out before it runs: code it queues waits for the next think.
    const StringA sCode = m_sPendingCode;
    m_sPendingCode = StringA();
    ScriptWatchdog::Call call(fLimit);
    RunString(sCode, *this);
}

void CMissionScript::ProcessKey(uint32_t dwCommand, int32_t nValue) {
    if (!m_hookProcessInput || m_hookProcessInput.IsNone() || !Py_IsInitialized())
        return;
    PythonRef command = PythonRef::Steal(PyLong_FromUnsignedLong(dwCommand));
    PythonRef value = PythonRef::Steal(PyLong_FromLong(nValue));
    PythonRef delta = PythonRef::Steal(PyLong_FromLong(nValue != 0 ? 1 : -1));
    CallProcessInput(command.Get(), value.Get(), delta.Get());
}

void CMissionScript::ProcessDeflection(uint32_t dwCommand, float fValue, float fDelta) {
    if (!m_hookProcessInput || m_hookProcessInput.IsNone() || !Py_IsInitialized())
        return;
    PythonRef command = PythonRef::Steal(PyLong_FromUnsignedLong(dwCommand));
    PythonRef value = PythonRef::Steal(PyFloat_FromDouble(fValue));
    PythonRef delta = PythonRef::Steal(PyFloat_FromDouble(fDelta));
    CallProcessInput(command.Get(), value.Get(), delta.Get());
}

void CMissionScript::CallProcessInput(PyObject* pCommand, PyObject* pValue, PyObject* pDelta) {
    const float fLimit = ScriptCallTimeLimit();
    ScriptWatchdog::Call call(fLimit);
    if (pCommand && pValue && pDelta) {
        PythonRef result =
            PythonRef::Steal(PyObject_CallFunctionObjArgs(m_hookProcessInput.Get(), pCommand, pValue, pDelta, nullptr));
    }
    ReportPythonError(call, GetName(), fLimit);
}
