#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

// Intrusive reference counting. RefClass<0> is for objects of one thread;
// RefClass<1> counts atomically for objects released from several threads.
// An object starts at count 0; the release that brings the count to 0 or
// below destroys it (with the count set to kDeadCount first).
template <int Locked>
class RefClass;

template <>
class RefClass<0> {
public:
    // Written into the count just before the object is destroyed.
    static constexpr int32_t kDeadCount = -3553;

    RefClass() noexcept = default;
    // A copy is a new object: it starts unreferenced.
    RefClass(const RefClass&) noexcept {}
    RefClass& operator=(const RefClass&) noexcept { return *this; }
    virtual ~RefClass() = default;

    void AddRef() noexcept { ++m_nRefCount; }
    void Release() noexcept
    {
        if (--m_nRefCount > 0)
            return;
        m_nRefCount = kDeadCount;
        delete this;
    }
    int32_t GetRefCount() const noexcept { return m_nRefCount; }

private:
    int32_t m_nRefCount = 0;
};

// The count shares one atomic word with the number of releases that are
// deciding the object's fate under its lock. The last of them to leave
// destroys the object when the count is still 0 or below, so a reference
// added between a release's decrement and its re-check (a revival) keeps the
// object and its lock alive, and racing releases destroy it exactly once.
// The lock is a member: it lives exactly as long as the object.
template <>
class RefClass<1> {
public:
    static constexpr int32_t kDeadCount = RefClass<0>::kDeadCount;

    RefClass() noexcept = default;
    RefClass(const RefClass&) noexcept {}
    RefClass& operator=(const RefClass&) noexcept { return *this; }
    virtual ~RefClass() = default;

    void AddRef() noexcept { m_qwState.fetch_add(kOneRef, std::memory_order_relaxed); }
    void Release() noexcept;
    int32_t GetRefCount() const noexcept { return CountOf(m_qwState.load(std::memory_order_acquire)); }

private:
    // High 32 bits: the count (signed, wrapping on its own); low 32 bits:
    // releases under way, which never go below 0 and so never borrow.
    static constexpr uint64_t kOneRef = 1ull << 32;
    static constexpr uint64_t kReleasersMask = 0xFFFFFFFFull;

    static int32_t CountOf(uint64_t qwState) noexcept
    {
        return static_cast<int32_t>(static_cast<uint32_t>(qwState >> 32));
    }
    static uint64_t WithCount(uint64_t qwState, int32_t nCount) noexcept
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(nCount)) << 32) | (qwState & kReleasersMask);
    }
    // Decides under the lock; true when this release must destroy the object.
    bool SettleUnderLock() noexcept;

    std::atomic<uint64_t> m_qwState{0};
    std::mutex m_lock;

    friend struct RefClassProbe; // lets tests hold a release at its re-check
};
