#pragma once
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// Holder of one reference to a counted object (any class with AddRef and
// Release, normally derived from RefClass, directly or as a virtual base).
// It always takes the new reference before it lets go of the old one, and
// empties itself before releasing, so a release that reaches back into the
// holder finds it already empty.
template <class T>
class RefPtr {
public:
    RefPtr() noexcept = default;
    RefPtr(std::nullptr_t) noexcept {}
    RefPtr(T* pObject) noexcept : m_pObject(pObject) { AddRefTo(m_pObject); }
    RefPtr(const RefPtr& other) noexcept : RefPtr(other.m_pObject) {}
    RefPtr(RefPtr&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& other) noexcept : RefPtr(other.Get()) {}
    ~RefPtr() { Reset(); }

    RefPtr& operator=(const RefPtr& other) noexcept { return Assign(other.m_pObject); }
    RefPtr& operator=(T* pObject) noexcept { return Assign(pObject); }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            T* pOld = std::exchange(m_pObject, std::exchange(other.m_pObject, nullptr));
            ReleaseOf(pOld);
        }
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr& operator=(const RefPtr<U>& other) noexcept { return Assign(other.Get()); }

    // Empties the holder, then releases the object it held.
    void Reset() noexcept { ReleaseOf(std::exchange(m_pObject, nullptr)); }
    void Release() noexcept { Reset(); }

    T* Get() const noexcept { return m_pObject; }
    T* operator->() const noexcept { return m_pObject; }
    T& operator*() const noexcept { return *m_pObject; }
    explicit operator bool() const noexcept { return m_pObject != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) noexcept { return a.m_pObject == b.m_pObject; }
    friend bool operator==(const RefPtr& a, const T* b) noexcept { return a.m_pObject == b; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) noexcept { return a.m_pObject == nullptr; }

private:
    RefPtr& Assign(T* pObject) noexcept
    {
        AddRefTo(pObject);
        ReleaseOf(std::exchange(m_pObject, pObject));
        return *this;
    }
    static void AddRefTo(T* pObject) noexcept
    {
        if (pObject)
            pObject->AddRef();
    }
    static void ReleaseOf(T* pObject) noexcept
    {
        if (pObject)
            pObject->Release();
    }

    T* m_pObject = nullptr;
};

// Releases every holder of a range, in order.
template <class T>
void ReleaseRefPtrRange(RefPtr<T>* pFirst, size_t nCount) noexcept
{
    for (size_t i = 0; pFirst && i < nCount; ++i)
        pFirst[i].Release();
}

// Constructs nCount holders in raw storage as copies of one holder.
template <class T>
void FillRefPtrRange(void* pStorage, size_t nCount, const RefPtr<T>& source) noexcept
{
    if (!pStorage)
        return;
    auto* pSlots = static_cast<RefPtr<T>*>(pStorage);
    for (size_t i = 0; i < nCount; ++i)
        ::new (static_cast<void*>(pSlots + i)) RefPtr<T>(source);
}
