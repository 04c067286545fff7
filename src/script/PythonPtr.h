#pragma once
#include <boost/python/pointee.hpp>

#include <memory>

// Whether the engine object behind a script object still lives. Shared by
// every holder of one wrapper; the wrapper lookup clears it when the object
// is released, so a script object that outlives it converts to nothing.
struct PythonPtrLife {
    bool bAlive = true;
};

// The holder in which a script object keeps an engine object: it never owns
// it, copies share the pointer, and it reads as null once the object is gone.
template <class T>
class PythonPtr {
public:
    using element_type = T;

    PythonPtr() = default;
    explicit PythonPtr(T* pObject, std::shared_ptr<PythonPtrLife> pLife = nullptr)
        : m_pObject(pObject), m_pLife(std::move(pLife)) {}

    T* get() const noexcept { return m_pLife && !m_pLife->bAlive ? nullptr : m_pObject; }

private:
    T* m_pObject = nullptr;
    std::shared_ptr<PythonPtrLife> m_pLife;
};

template <class T>
T* get_pointer(const PythonPtr<T>& ptr) {
    return ptr.get();
}

namespace boost::python {
template <class T>
struct pointee<PythonPtr<T>> {
    using type = T;
};
} // namespace boost::python
