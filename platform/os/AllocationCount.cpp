/*
 * Counts allocations between a start and a stop in two separate tallies: operator new arrives
 * through NoteAllocation, malloc through the sanitizer hooks. One flag, s_bCounting, opens and
 * closes both. The call stacks of the first few operator new calls are kept for printing
 * afterwards. CountMallocs must have succeeded before CountedMallocs gives a figure.
 */
#include "platform/os/AllocationCount.h"

#include <execinfo.h>

#include <atomic>
#include <cstddef>
#include <cstdio>

// The sanitizers' allocator calls these on every malloc and free; absent
// (null) in a program built without them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                          void (*)(const volatile void*)) __attribute__((weak));

namespace os {
namespace {

std::atomic<bool> s_bCountable{false};
std::atomic<bool> s_bCounting{false};
std::atomic<int> s_nAllocations{0};
// Where the first counted allocations came from.
constexpr int kMaxStackDepth = 32;
constexpr int kKeptStacks = 4;
void* s_aStacks[kKeptStacks][kMaxStackDepth];
int s_anStackDepths[kKeptStacks] = {};
std::atomic<int> s_nStacksTaken{0};
std::atomic<bool> s_bMallocsCounted{false};
std::atomic<int> s_nMallocs{0};
// The unwinder may allocate while it takes the stack.
thread_local bool t_bInCounter = false;

void Count()
{
    if (!s_bCounting.load(std::memory_order_relaxed) || t_bInCounter)
        return;
    // Without this flag an allocation made by backtrace would come back here through
    // NoteAllocation and recurse.
    t_bInCounter = true;
    s_nAllocations.fetch_add(1, std::memory_order_relaxed);
    // The fetch_add hands each caller its own slot, so threads do not write into the same stack
    // buffer; the fifth caller gets 4 and stores nothing.
    if (const int n = s_nStacksTaken.fetch_add(1); n < kKeptStacks)
        s_anStackDepths[n] = backtrace(s_aStacks[n], kMaxStackDepth);
    t_bInCounter = false;
}

void OnMalloc(const volatile void*, std::size_t)
{
    if (s_bCounting.load(std::memory_order_relaxed))
        s_nMallocs.fetch_add(1, std::memory_order_relaxed);
}

void OnFree(const volatile void*) {}

} // namespace

void NoteAllocation()
{
    // Loading first spares the shared flag a write on every allocation.
    if (!s_bCountable.load(std::memory_order_relaxed))
        s_bCountable.store(true, std::memory_order_relaxed);
    Count();
}

bool CountMallocs()
{
    if (s_bMallocsCounted.load())
        return true;
    // An undefined weak function has a null address, so it is tested before the call.
    if (!__sanitizer_install_malloc_and_free_hooks || __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) == 0)
        return false;
    s_bMallocsCounted = true;
    return true;
}

void StartCountingAllocations()
{
    void* aWarm[1];
    backtrace(aWarm, 1); // loads the unwinder before counting starts
    s_nAllocations = 0;
    s_nMallocs = 0;
    for (int& nDepth : s_anStackDepths)
        nDepth = 0;
    s_nStacksTaken = 0;
    // Set last, so counting opens on cleared counters and slots.
    s_bCounting = true;
}

int StopCountingAllocations()
{
    s_bCounting = false;
    return s_nAllocations.load();
}

bool AllocationsCountable() { return s_bCountable.load(); }

int CountedMallocs() { return s_bMallocsCounted.load() ? s_nMallocs.load() : -1; }

void PrintFirstCountedAllocation()
{
    // A depth of 0 marks the first unfilled slot and ends the list.
    for (int i = 0; i < kKeptStacks && s_anStackDepths[i] > 0; ++i) {
        std::fprintf(stderr, "Allocation %d in the window came from:\n", i + 1);
        backtrace_symbols_fd(s_aStacks[i], s_anStackDepths[i], 2);
    }
}

} // namespace os
