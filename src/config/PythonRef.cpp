/*
 * Keeps a holder's count on an interpreter object balanced: copies add a reference, moves hand
 * theirs over, and releases go through one helper.
 */
#include "config/PythonRef.h"

#include <Python.h>

#include <utility>

namespace {

// The check for a running interpreter comes before the count is touched, since the object's memory
// may be gone after finalisation.
void DropReference(PyObject* pObject) noexcept {
    if (pObject && Py_IsInitialized())
        Py_DECREF(pObject);
}

} // namespace

PythonRef::PythonRef(const PythonRef& other) noexcept : m_pObject(other.m_pObject) {
    Py_XINCREF(m_pObject);
}

PythonRef::PythonRef(PythonRef&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}

PythonRef::~PythonRef() {
    Reset();
}

PythonRef& PythonRef::operator=(const PythonRef& other) noexcept {
    // Counted before the old object is dropped, so assigning a reference to itself cannot bring
    // the count to zero in between.
    Py_XINCREF(other.m_pObject);
    DropReference(std::exchange(m_pObject, other.m_pObject));
    return *this;
}

PythonRef& PythonRef::operator=(PythonRef&& other) noexcept {
    if (this != &other)
        DropReference(std::exchange(m_pObject, std::exchange(other.m_pObject, nullptr)));
    return *this;
}

PythonRef PythonRef::Steal(PyObject* pObject) noexcept {
    return PythonRef(pObject);
}

PythonRef PythonRef::Borrow(PyObject* pObject) noexcept {
    Py_XINCREF(pObject);
    return PythonRef(pObject);
}

PythonRef PythonRef::None() noexcept {
    return Py_IsInitialized() ? Borrow(Py_None) : PythonRef();
}

bool PythonRef::IsNone() const noexcept {
    return m_pObject == Py_None;
}

void PythonRef::Reset() noexcept {
    DropReference(std::exchange(m_pObject, nullptr));
}
