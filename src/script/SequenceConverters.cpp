#include "script/SequenceConverters.h"

#include "core/Array.h"
#include "core/List.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <boost/python.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace bp = boost::python;

// An iterator can be read only once, but a conversion reads its argument
// twice (the test, then the construction) and an overloaded function tests
// it once per overload. The first test therefore takes the elements into a
// list, and every later read uses that list. The newest copies are kept here,
// each with its iterator (so no other object can reuse the address).
class IteratorCopies {
public:
    static PyObject* Find(PyObject* pSource) {
        for (const Entry& e : Entries())
            if (e.source.ptr() == pSource)
                return e.copy.ptr();
        return nullptr;
    }
    static void Keep(PyObject* pSource, PyObject* pCopy) {
        Entry& e = Entries()[Next()];
        Next() = (Next() + 1) % kCount;
        e.source = bp::object(bp::handle<>(bp::borrowed(pSource)));
        e.copy = bp::object(bp::handle<>(bp::borrowed(pCopy)));
    }
    // The conversion is done: a later call with the same iterator reads it anew.
    static void Forget(PyObject* pCopy) {
        for (Entry& e : Entries())
            if (e.copy.ptr() == pCopy) {
                e.source = bp::object();
                e.copy = bp::object();
            }
    }

private:
    static constexpr size_t kCount = 16;
    struct Entry {
        bp::object source;
        bp::object copy;
    };
    static std::array<Entry, kCount>& Entries() {
        static auto* s_pEntries = new std::array<Entry, kCount>();
        return *s_pEntries;
    }
    static size_t& Next() {
        static size_t s_nNext = 0;
        return s_nNext;
    }
};

// Acceptance and conversion of one element.
template <class T>
struct ScriptSequenceElement {
    static bool Accepts(PyObject* pItem) { return bp::extract<T>(pItem).check(); }
    static T Convert(PyObject* pItem) { return bp::extract<T>(pItem)(); }
};

// The vector classes are tested by their script class, the common case of
// long lists of positions.
template <class V>
struct ScriptSequenceVectorElement {
    static bool Accepts(PyObject* pItem) {
        return PyObject_TypeCheck(pItem, bp::converter::registered<V>::converters.get_class_object());
    }
    static V Convert(PyObject* pItem) {
        void* pValue = bp::converter::get_lvalue_from_python(pItem, bp::converter::registered<V>::converters);
        if (!pValue)
            bp::throw_error_already_set();
        return *static_cast<V*>(pValue);
    }
};
template <>
struct ScriptSequenceElement<float2> : ScriptSequenceVectorElement<float2> {};
template <>
struct ScriptSequenceElement<float3> : ScriptSequenceVectorElement<float3> {};

template <>
struct ScriptSequenceElement<bp::object> {
    static bool Accepts(PyObject*) { return true; }
    static bp::object Convert(PyObject* pItem) { return bp::object(bp::handle<>(bp::borrowed(pItem))); }
};

// Appending at the end, whatever the container calls it.
template <class T>
void AppendScriptElement(ARRAY<T>& container, T&& value) {
    container.Add(std::move(value));
}
template <class T>
void AppendScriptElement(LIST<T>& container, T&& value) {
    container.AddTail(std::move(value));
}
template <class T>
void AppendScriptElement(std::vector<T>& container, T&& value) {
    container.push_back(std::move(value));
}

template <class T>
size_t ScriptSequenceSize(const ARRAY<T>& container) {
    return container.GetSize();
}
template <class T>
size_t ScriptSequenceSize(const LIST<T>& container) {
    return container.GetSize();
}
template <class T>
size_t ScriptSequenceSize(const std::vector<T>& container) {
    return container.size();
}

template <class T>
struct ScriptSequenceAcceptance {
    // The object to read the elements from (the argument itself, or the
    // copy of an iterator), or null when the argument is refused.
    static void* Convertible(PyObject* pObject) {
        if (PyList_Check(pObject) || PyTuple_Check(pObject))
            return AllAccepted(pObject) ? pObject : nullptr;
        if (PyRange_Check(pObject))
            return FirstAccepted(pObject) ? pObject : nullptr;
        if (!PyIter_Check(pObject))
            return nullptr;
        if (PyObject* pCopy = IteratorCopies::Find(pObject))
            return AllAccepted(pCopy) ? pCopy : nullptr;
        // Only an iterator that knows its length: a generator is refused.
        if (PyObject_LengthHint(pObject, -1) < 0) {
            PyErr_Clear();
            return nullptr;
        }
        bp::handle<> copy(bp::allow_null(PySequence_List(pObject)));
        if (!copy) {
            PyErr_Clear();
            return nullptr;
        }
        IteratorCopies::Keep(pObject, copy.get());
        return AllAccepted(copy.get()) ? copy.get() : nullptr;
    }

private:
    static bool AllAccepted(PyObject* pSequence) {
        const Py_ssize_t nCount = PySequence_Fast_GET_SIZE(pSequence);
        for (Py_ssize_t i = 0; i < nCount; ++i)
            if (!ScriptSequenceElement<T>::Accepts(PySequence_Fast_GET_ITEM(pSequence, i)))
                return false;
        return true;
    }
    static bool FirstAccepted(PyObject* pRange) {
        const Py_ssize_t nCount = PyObject_Size(pRange);
        if (nCount < 0) {
            PyErr_Clear();
            return false;
        }
        if (nCount == 0)
            return true;
        bp::handle<> first(bp::allow_null(PySequence_GetItem(pRange, 0)));
        if (!first) {
            PyErr_Clear();
            return false;
        }
        return ScriptSequenceElement<T>::Accepts(first.get());
    }
};

template <class C, class T>
struct ScriptSequenceConverter {
    static PyObject* convert(const C& container) {
        bp::handle<> result(PyList_New(static_cast<Py_ssize_t>(ScriptSequenceSize(container))));
        Py_ssize_t i = 0;
        for (const T& value : container)
            PyList_SET_ITEM(result.get(), i++, bp::incref(bp::object(value).ptr()));
        return result.release();
    }

    static void Construct(PyObject*, bp::converter::rvalue_from_python_stage1_data* pData) {
        // Held here: the copy of an iterator leaves the kept copies now.
        const bp::handle<> source(bp::borrowed(static_cast<PyObject*>(pData->convertible)));
        PyObject* pSource = source.get();
        IteratorCopies::Forget(pSource);
        // Built aside, so a failing element leaves nothing half made.
        C container;
        if (PyList_Check(pSource) || PyTuple_Check(pSource)) {
            for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(pSource); ++i)
                AppendScriptElement(container, ScriptSequenceElement<T>::Convert(PySequence_Fast_GET_ITEM(pSource, i)));
        } else {
            bp::handle<> iterator(PyObject_GetIter(pSource));
            while (PyObject* pItem = PyIter_Next(iterator.get())) {
                bp::handle<> item(pItem);
                AppendScriptElement(container, ScriptSequenceElement<T>::Convert(item.get()));
            }
            if (PyErr_Occurred())
                bp::throw_error_already_set();
        }
        void* pStorage = reinterpret_cast<bp::converter::rvalue_from_python_storage<C>*>(pData)->storage.bytes;
        new (pStorage) C(std::move(container));
        pData->convertible = pStorage;
    }

    static void Register() {
        bp::converter::registry::push_back(&ScriptSequenceAcceptance<T>::Convertible, &Construct, bp::type_id<C>());
    }
};

template <class T>
void RegisterScriptSequenceGroup() {
    using ListConverter = ScriptSequenceConverter<LIST<T>, T>;
    using ArrayConverter = ScriptSequenceConverter<ARRAY<T>, T>;
    using VectorConverter = ScriptSequenceConverter<std::vector<T>, T>;
    bp::to_python_converter<LIST<T>, ListConverter>();
    bp::to_python_converter<ARRAY<T>, ArrayConverter>();
    bp::to_python_converter<std::vector<T>, VectorConverter>();
    ListConverter::Register();
    ArrayConverter::Register();
    VectorConverter::Register();
}

void RegisterSequenceConverters() {
    RegisterScriptSequenceGroup<int>();
    RegisterScriptSequenceGroup<uint32_t>();
    RegisterScriptSequenceGroup<StringA>();
    RegisterScriptSequenceGroup<float2>();
    RegisterScriptSequenceGroup<float3>();
    RegisterScriptSequenceGroup<bp::object>();
}
