#include "script/PyStdOut.h"

#include "config/StartParameters.h"
#include "core/Logger.h"
#include "platform/os/MessageBox.h"
#include "platform/os/TextCodec.h"

#include <Python.h>

#include <new>

namespace {

constexpr const char* kLogSource = "GAMERELEASE\\PyStdOut";

struct StreamObject {
    PyObject_HEAD
    std::string* pBuffer;
};

StreamObject* AsStream(PyObject* pObject);

PyObject* StreamWrite(PyObject* pSelf, PyObject* pArgs) {
    PyObject* pText = nullptr;
    if (!PyArg_ParseTuple(pArgs, "U:write", &pText))
        return nullptr;
    Py_ssize_t nSize = 0;
    const char* pszText = PyUnicode_AsUTF8AndSize(pText, &nSize);
    if (!pszText)
        return nullptr;
    reinterpret_cast<StreamObject*>(pSelf)->pBuffer->append(pszText, static_cast<size_t>(nSize));
    return PyLong_FromSsize_t(PyUnicode_GetLength(pText));
}

PyObject* StreamFlush(PyObject* pSelf, PyObject*) {
    PyStdOut::Flush(pSelf);
    Py_RETURN_NONE;
}

PyObject* StreamFalse(PyObject*, PyObject*) {
    Py_RETURN_FALSE;
}

PyObject* StreamTrue(PyObject*, PyObject*) {
    Py_RETURN_TRUE;
}

void StreamDealloc(PyObject* pSelf) {
    delete reinterpret_cast<StreamObject*>(pSelf)->pBuffer;
    PyTypeObject* pType = Py_TYPE(pSelf);
    pType->tp_free(pSelf);
    Py_DECREF(pType);
}

PyMethodDef s_methods[] = {
    {"write", StreamWrite, METH_VARARGS, nullptr},
    {"flush", StreamFlush, METH_NOARGS, nullptr},
    {"isatty", StreamFalse, METH_NOARGS, nullptr},
    {"writable", StreamTrue, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot s_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(StreamDealloc)},
    {Py_tp_methods, s_methods},
    {0, nullptr},
};

PyType_Spec s_spec = {"korvane.PyStdOut", sizeof(StreamObject), 0, Py_TPFLAGS_DEFAULT, s_slots};

// The type lives in the interpreter's own state, so a restarted
// interpreter builds it anew.
PyObject* StreamType() {
    PyObject* pModules = PyImport_GetModuleDict();
    PyObject* pSys = pModules ? PyDict_GetItemString(pModules, "sys") : nullptr;
    PyObject* pType = pSys ? PyObject_GetAttrString(pSys, "_korvane_stdout_type") : nullptr;
    if (pType)
        return pType;
    PyErr_Clear();
    pType = PyType_FromSpec(&s_spec);
    if (pType && pSys)
        PyObject_SetAttrString(pSys, "_korvane_stdout_type", pType);
    return pType;
}

StreamObject* AsStream(PyObject* pObject) {
    if (!pObject || !Py_IsInitialized())
        return nullptr;
    PythonRef type = PythonRef::Steal(StreamType());
    if (!type) {
        PyErr_Clear();
        return nullptr;
    }
    return Py_TYPE(pObject) == reinterpret_cast<PyTypeObject*>(type.Get()) ? reinterpret_cast<StreamObject*>(pObject)
                                                                            : nullptr;
}

bool ShowsScriptErrors() {
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    return pParams && pParams->show_script_errors && !pParams->ignore_asserts;
}

} // namespace

PythonRef PyStdOut::Create() {
    if (!Py_IsInitialized())
        return PythonRef();
    PythonRef type = PythonRef::Steal(StreamType());
    if (!type)
        return PythonRef();
    auto* pType = reinterpret_cast<PyTypeObject*>(type.Get());
    PyObject* pObject = pType->tp_alloc(pType, 0);
    if (!pObject)
        return PythonRef();
    reinterpret_cast<StreamObject*>(pObject)->pBuffer = new std::string();
    return PythonRef::Steal(pObject);
}

std::string PyStdOut::PendingText(PyObject* pStream) {
    const StreamObject* pObject = AsStream(pStream);
    return pObject ? *pObject->pBuffer : std::string();
}

void PyStdOut::Flush(PyObject* pStream) {
    StreamObject* pObject = AsStream(pStream);
    if (!pObject || pObject->pBuffer->empty())
        return;
    // Taken out first: a box or a log listener must not see it twice.
    std::string text;
    text.swap(*pObject->pBuffer);
    const std::string engineText = os::TextCodec::Utf8ToCp1251(text);
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Error))
        log.Write(Logger::Error, kLogSource, __LINE__, StringA(engineText.c_str()));
    if (ShowsScriptErrors())
        os::ShowMessageBox("Python error", engineText);
}
