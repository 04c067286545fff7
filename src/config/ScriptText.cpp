#include "config/ScriptText.h"

#include "platform/os/TextCodec.h"

#include <Python.h>

#include <cstring>

PythonRef PythonStringFromEngine(const StringA& sText) {
    PyObject* pText = PyUnicode_Decode(sText.c_str(), sText.GetLength(), "cp1251", "replace");
    if (!pText)
        PyErr_Clear();
    return PythonRef::Steal(pText);
}

StringA EngineStringFromPython(PyObject* pObject) {
    if (!pObject)
        return StringA();
    if (PyBytes_Check(pObject))
        return StringA(PyBytes_AS_STRING(pObject), static_cast<uint32_t>(PyBytes_GET_SIZE(pObject)));
    if (!PyUnicode_Check(pObject))
        return StringA();
    PythonRef encoded = PythonRef::Steal(PyUnicode_AsEncodedString(pObject, "cp1251", "replace"));
    if (!encoded) {
        PyErr_Clear();
        return StringA();
    }
    return StringA(PyBytes_AS_STRING(encoded.Get()), static_cast<uint32_t>(PyBytes_GET_SIZE(encoded.Get())));
}

std::string ScriptSourceFromEngine(const char* pszText) {
    const std::string_view text(pszText ? pszText : "");
    return os::TextCodec::HasHighBytes(text) ? os::TextCodec::Cp1251ToUtf8(text) : std::string(text);
}
