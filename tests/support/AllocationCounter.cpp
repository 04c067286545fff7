#include "AllocationCounter.h"

#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> s_bCounting{false};
std::atomic<int> s_nAllocations{0};
// Where the first counted allocation came from.
constexpr int kMaxStackDepth = 32;
void* s_aFirstStack[kMaxStackDepth];
int s_nFirstStack = 0;
std::atomic<bool> s_bStackTaken{false};
thread_local bool t_bInCounter = false;

void CountAllocation()
{
    if (!s_bCounting.load(std::memory_order_relaxed) || t_bInCounter)
        return;
    t_bInCounter = true;
    s_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (!s_bStackTaken.exchange(true))
        s_nFirstStack = backtrace(s_aFirstStack, kMaxStackDepth);
    t_bInCounter = false;
}

void* Allocate(std::size_t nSize)
{
    CountAllocation();
    void* p = std::malloc(nSize ? nSize : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void* AllocateAligned(std::size_t nSize, std::align_val_t align)
{
    CountAllocation();
    const auto nAlign = static_cast<std::size_t>(align);
    // aligned_alloc wants a non-zero multiple of the alignment.
    void* p = std::aligned_alloc(nAlign, std::max(nAlign, (nSize + nAlign - 1) / nAlign * nAlign));
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(std::size_t nSize) { return Allocate(nSize); }
void* operator new[](std::size_t nSize) { return Allocate(nSize); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(nSize);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t nSize, const std::nothrow_t& tag) noexcept { return operator new(nSize, tag); }
void* operator new(std::size_t nSize, std::align_val_t align) { return AllocateAligned(nSize, align); }
void* operator new[](std::size_t nSize, std::align_val_t align) { return AllocateAligned(nSize, align); }
void* operator new(std::size_t nSize, std::align_val_t align, const std::nothrow_t&) noexcept
{
    try {
        return AllocateAligned(nSize, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t nSize, std::align_val_t align, const std::nothrow_t& tag) noexcept
{
    return operator new(nSize, align, tag);
}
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

namespace testsupport {

AllocationWindow::AllocationWindow()
{
    void* aWarm[1];
    backtrace(aWarm, 1); // loads the unwinder before counting starts
    s_nAllocations = 0;
    s_bStackTaken = false;
    s_nFirstStack = 0;
    s_bCounting = true;
}

AllocationWindow::~AllocationWindow() { s_bCounting = false; }

int AllocationWindow::Stop()
{
    s_bCounting = false;
    return s_nAllocations.load();
}

void PrintFirstAllocation()
{
    if (s_nFirstStack == 0)
        return;
    std::fputs("The first allocation in the window came from:\n", stderr);
    backtrace_symbols_fd(s_aFirstStack, s_nFirstStack, 2);
}

} // namespace testsupport
