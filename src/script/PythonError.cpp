#include "script/PythonError.h"

#include "config/CommonScript.h"
#include "config/ScriptText.h"

#include <Python.h>

namespace {

StringA PythonErrorPartText(PyObject* pPart) {
    PythonRef text = PythonRef::Steal(PyObject_Str(pPart));
    if (!text) {
        PyErr_Clear();
        return StringA("<unprintable>");
    }
    return EngineStringFromPython(text.Get());
}

} // namespace

CPythonError& CPythonError::Instance() {
    // Never destroyed: script objects refer to it until the process ends.
    static CPythonError* s_pInstance = new CPythonError();
    return *s_pInstance;
}

void CPythonError::write(const StringA& sText) {
    m_sBuffer += sText;
}

void CPythonError::flush() {
    if (m_bSimpleMode)
        m_sBuffer = FetchPythonErrorText();
    if (m_sBuffer.IsEmpty())
        return;
    // Taken out first: a log listener or the box may run script code that
    // writes here again.
    const StringA sText = m_sBuffer;
    m_sBuffer.SetLength(0, true);
    LogScriptError(sText);
}

StringA FetchPythonErrorText() {
    if (!Py_IsInitialized())
        return StringA();
    PyObject* pType = nullptr;
    PyObject* pValue = nullptr;
    PyObject* pTraceback = nullptr;
    PyErr_Fetch(&pType, &pValue, &pTraceback);
    StringA sText = PythonErrorPartText(pType);
    sText += "\n";
    sText += PythonErrorPartText(pValue);
    sText += "\n";
    sText += PythonErrorPartText(pTraceback);
    Py_XDECREF(pType);
    Py_XDECREF(pValue);
    Py_XDECREF(pTraceback);
    return sText;
}
