#pragma once
#include <cstddef>

// The interpreter's object type, declared here so that headers need not
// include the interpreter's own.
struct _object;

// Owns one reference to a script object. Dropping a reference after the
// interpreter has been finalised is skipped, so holders may outlive it.
class PythonRef {
public:
    PythonRef() noexcept = default;
    PythonRef(std::nullptr_t) noexcept {}
    PythonRef(const PythonRef& other) noexcept;
    PythonRef(PythonRef&& other) noexcept;
    ~PythonRef();
    PythonRef& operator=(const PythonRef& other) noexcept;
    PythonRef& operator=(PythonRef&& other) noexcept;

    // Takes over a new reference (as returned by most interpreter calls).
    static PythonRef Steal(_object* pObject) noexcept;
    // Adds a reference to a borrowed object.
    static PythonRef Borrow(_object* pObject) noexcept;
    // A new reference to None; null when no interpreter runs.
    static PythonRef None() noexcept;

    _object* Get() const noexcept { return m_pObject; }
    explicit operator bool() const noexcept { return m_pObject != nullptr; }
    bool IsNone() const noexcept;
    void Reset() noexcept;

private:
    explicit PythonRef(_object* pObject) noexcept : m_pObject(pObject) {}

    _object* m_pObject = nullptr;
};
