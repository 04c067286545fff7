#pragma once
#include <sigc++/sigc++.h>

// A non-owning pointer that empties itself when its object is destroyed. The
// object announces its end through its release signal (`signalRelease`, a
// sigc::signal<void()> emitted first in its destructor). The holder is
// trackable, so a holder that dies first leaves no connection behind.
template <class T>
class TrackedPtr : public sigc::trackable {
public:
    TrackedPtr() noexcept = default;
    TrackedPtr(T* pObject) { Track(pObject); }
    // A copy tracks the same object through a connection of its own.
    TrackedPtr(const TrackedPtr& other) : sigc::trackable() { Track(other.m_pObject); }
    ~TrackedPtr() { m_connection.disconnect(); }

    TrackedPtr& operator=(const TrackedPtr& other)
    {
        if (this != &other)
            Reset(other.m_pObject);
        return *this;
    }
    TrackedPtr& operator=(T* pObject)
    {
        Reset(pObject);
        return *this;
    }

    // Stops tracking the old object and starts tracking the new one.
    void Reset(T* pObject = nullptr)
    {
        if (pObject == m_pObject)
            return;
        OnRelease();
        Track(pObject);
    }

    T* Get() const noexcept { return m_pObject; }
    T* operator->() const noexcept { return m_pObject; }
    T& operator*() const noexcept { return *m_pObject; }
    explicit operator bool() const noexcept { return m_pObject != nullptr; }
    friend bool operator==(const TrackedPtr& a, const T* b) noexcept { return a.m_pObject == b; }

private:
    void Track(T* pObject)
    {
        m_pObject = pObject;
        if (pObject)
            m_connection = pObject->signalRelease.connect(sigc::mem_fun(*this, &TrackedPtr::OnRelease));
    }
    // The release handler: the object is going away.
    void OnRelease()
    {
        m_connection.disconnect();
        m_pObject = nullptr;
    }

    sigc::connection m_connection;
    T* m_pObject = nullptr;
};
