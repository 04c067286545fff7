/*
 * Passes values between the network game and a script's Python namespace, and runs texts there.
 * Each access asks m_scriptOf for the script again instead of keeping it, so a change of script is
 * picked up at the next call. Without a script the setters do nothing, run gives false and naval
 * gives null.
 */
#include "net/MissionScriptRunner.h"

#include "config/CommonScript.h"
#include "naval/CNavalObject.h"
#include "naval/CSubmarine.h"
#include "script/PythonWrapperMap.h"

#include <boost/python.hpp>

namespace Net {

namespace bp = boost::python;

void MissionScriptRunner::setText(const char* pszVariable, const StringA& sValue)
{
    CCommonScript* pScript = m_scriptOf ? m_scriptOf() : nullptr;
    if (!pScript || !pScript->GetNamespace())
        return;
    // Latin-1 turns each byte into one character. Steal takes over the new reference, so it is
    // released when value goes.
    PythonRef value = PythonRef::Steal(PyUnicode_DecodeLatin1(sValue.c_str(), Py_ssize_t(sValue.GetLength()), nullptr));
    if (!value) {
        // A pending Python error would otherwise surface in some later call. The variable is left
        // as it was.
        PyErr_Clear();
        return;
    }
    pScript->SetVariable(StringA(pszVariable), value.Get());
}

void MissionScriptRunner::setVector(const char* pszVariable, const float3& vcValue)
{
    CCommonScript* pScript = m_scriptOf ? m_scriptOf() : nullptr;
    if (!pScript || !pScript->GetNamespace())
        return;
    // The script sees a plain tuple of three numbers, x, y and z.
    PythonRef value = PythonRef::Steal(Py_BuildValue("(ddd)", double(vcValue.x), double(vcValue.y), double(vcValue.z)));
    if (!value) {
        PyErr_Clear();
        return;
    }
    pScript->SetVariable(StringA(pszVariable), value.Get());
}

bool MissionScriptRunner::run(const NetScriptText& text)
{
    CCommonScript* pScript = m_scriptOf ? m_scriptOf() : nullptr;
    return pScript && CCommonScript::RunString(StringA(text.text()), *pScript);
}

void MissionScriptRunner::setNaval(const char* pszVariable, CNavalObject* pNaval)
{
    CCommonScript* pScript = m_scriptOf ? m_scriptOf() : nullptr;
    if (!pScript || !pScript->GetNamespace())
        return;
    // A submarine goes to the script as one, with its own calls.
    bp::object value;
    // A null vessel fails the cast and takes the general branch.
    if (auto* pSubmarine = dynamic_cast<CSubmarine*>(pNaval))
        value = GetPythonWrapper(pSubmarine);
    else
        value = GetPythonWrapper(pNaval);
    pScript->SetVariable(StringA(pszVariable), value.ptr());
}

CNavalObject* MissionScriptRunner::naval(const char* pszVariable)
{
    CCommonScript* pScript = m_scriptOf ? m_scriptOf() : nullptr;
    if (!pScript)
        return nullptr;
    PythonRef value = pScript->GetVariable(StringA(pszVariable));
    if (!value || value.IsNone())
        return nullptr;
    // The reference in value stays its own; borrowed makes the handle take a second one, so each
    // releases just what it holds.
    bp::extract<CNavalObject*> vessel{bp::object(bp::handle<>(bp::borrowed(value.Get())))};
    // Asked first because extracting from an object of another type throws.
    if (!vessel.check())
        return nullptr;
    return vessel();
}

void MissionScriptRunner::rebindHooks()
{
    if (m_rebind)
        m_rebind();
}

} // namespace Net
