/*
 * Converts text between the engine's code page and Python strings, and script source to UTF-8.
 */
#include "config/ScriptText.h"

#include "platform/os/TextCodec.h"

#include <Python.h>

#include <cstring>

PythonRef PythonStringFromEngine(const StringA& sText) {
    const char* pszText = sText.c_str();
    // With "replace", a byte that has no character becomes a substitute instead of failing the
    // whole text.
    PyObject* pText = PyUnicode_Decode(pszText, static_cast<Py_ssize_t>(std::strlen(pszText)), "cp1251", "replace");
    // A failed conversion yields a null reference, and its error is cleared so that it does not
    // surface in a later, unrelated interpreter call.
    if (!pText)
        PyErr_Clear();
    return PythonRef::Steal(pText);
}

StringA EngineStringFromPython(PyObject* pObject) {
    if (!pObject)
        return StringA();
    if (PyBytes_Check(pObject))
        return StringA(PyBytes_AS_STRING(pObject));
    if (!PyUnicode_Check(pObject))
        return StringA();
    PythonRef encoded = PythonRef::Steal(PyUnicode_AsEncodedString(pObject, "cp1251", "replace"));
    if (!encoded) {
        PyErr_Clear();
        return StringA();
    }
    return StringA(PyBytes_AS_STRING(encoded.Get()));
}

std::string ScriptSourceFromEngine(const char* pszText) {
    const std::string_view text(pszText ? pszText : "");
    // Pure ASCII is already valid UTF-8 and is passed on unconverted.
    return os::TextCodec::HasHighBytes(text) ? os::TextCodec::Cp1251ToUtf8(text) : std::string(text);
}
