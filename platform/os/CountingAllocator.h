/*
 * Routes the forms of operator new through two helpers, one for ordinary and one for over-aligned
 * requests. Each helper reports the request first, then takes the memory and throws when there is
 * none. The nothrow forms turn that exception into null. Both helpers use the C heap, so every
 * operator delete can simply call free.
 */
#pragma once
// The global allocation functions, replaced by ones that report every
// allocation to AllocationCount before taking the memory from malloc.
// Included by exactly one source of each program that counts (the game's
// entry and the tests' allocation window): they are definitions.

#include "platform/os/AllocationCount.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace os::counting {

inline void* Allocate(std::size_t nSize)
{
    NoteAllocation();
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // give a real pointer even for size 0; so one byte is asked for.
    void* p = std::malloc(nSize ? nSize : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

inline void* AllocateAligned(std::size_t nSize, std::align_val_t align)
{
    NoteAllocation();
    // The size is rounded up to the next multiple: 20 bytes at alignment 16 become (20 + 15) / 16
    // * 16 = 32. A size of 0 rounds to 0, and the max lifts it to 16.
    const auto nAlign = static_cast<std::size_t>(align);
    // aligned_alloc wants a non-zero multiple of the alignment.
    void* p = std::aligned_alloc(nAlign, std::max(nAlign, (nSize + nAlign - 1) / nAlign * nAlign));
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace os::counting

void* operator new(std::size_t nSize) { return os::counting::Allocate(nSize); }
void* operator new[](std::size_t nSize) { return os::counting::Allocate(nSize); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept
{
    // The function is noexcept, so an exception leaving it would end the program; it is caught
    // here.
    try {
        return os::counting::Allocate(nSize);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t nSize, const std::nothrow_t& tag) noexcept { return operator new(nSize, tag); }
void* operator new(std::size_t nSize, std::align_val_t align) { return os::counting::AllocateAligned(nSize, align); }
void* operator new[](std::size_t nSize, std::align_val_t align) { return os::counting::AllocateAligned(nSize, align); }
void* operator new(std::size_t nSize, std::align_val_t align, const std::nothrow_t&) noexcept
{
    try {
        return os::counting::AllocateAligned(nSize, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t nSize, std::align_val_t align, const std::nothrow_t& tag) noexcept
{
    return operator new(nSize, align, tag);
}
// These must stay paired with the allocation side: if a helper stopped using malloc or
// aligned_alloc, free would no longer fit. The size and alignment arguments are ignored because
// free needs only the pointer, and it accepts null.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
