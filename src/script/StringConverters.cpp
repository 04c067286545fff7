/*
 * Lets bound functions take and return StringA as Python str, by adding one converter for each
 * direction to Boost.Python's registry.
 */
#include "script/StringConverters.h"

#include "config/ScriptText.h"
#include "core/StringA.h"

#include <boost/python.hpp>

namespace bp = boost::python;

struct StringAScriptConverter {
    static PyObject* convert(const StringA& sText) {
        PythonRef text = PythonStringFromEngine(sText);
        if (!text) {
            PyErr_SetString(PyExc_ValueError, "engine text cannot become str");
            bp::throw_error_already_set();
        }
        // The local reference gives up its count on return, so the caller is handed one of its
        // own.
        Py_INCREF(text.Get());
        return text.Get();
    }

    static void* Convertible(PyObject* pObject) { return PyUnicode_Check(pObject) ? pObject : nullptr; }

    static void Construct(PyObject* pObject, bp::converter::rvalue_from_python_stage1_data* pData) {
        // A character that cp1251 lacks becomes '?' instead of raising, so such text arrives
        // altered.
        PythonRef encoded = PythonRef::Steal(PyUnicode_AsEncodedString(pObject, "cp1251", "replace"));
        if (!encoded)
            bp::throw_error_already_set();
        void* pStorage = reinterpret_cast<bp::converter::rvalue_from_python_storage<StringA>*>(pData)->storage.bytes;
        new (pStorage) StringA(PyBytes_AS_STRING(encoded.Get()));
        // Set only after construction: Boost.Python reads this pointer as the converted value and
        // destroys the StringA there afterwards.
        pData->convertible = pStorage;
    }
};

void RegisterStringConverters() {
    bp::to_python_converter<StringA, StringAScriptConverter>();
    bp::converter::registry::push_back(&StringAScriptConverter::Convertible, &StringAScriptConverter::Construct,
                                       bp::type_id<StringA>());
}
