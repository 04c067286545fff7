#include "platform/os/AllocationCount.h"

#include <execinfo.h>

#include <atomic>
#include <cstdio>

namespace os {
namespace {

std::atomic<bool> s_bCountable{false};
std::atomic<bool> s_bCounting{false};
std::atomic<int> s_nAllocations{0};
// Where the first counted allocation came from.
constexpr int kMaxStackDepth = 32;
void* s_aFirstStack[kMaxStackDepth];
int s_nFirstStack = 0;
std::atomic<bool> s_bStackTaken{false};
// The unwinder may allocate while it takes the stack.
thread_local bool t_bInCounter = false;

} // namespace

void NoteAllocation()
{
    if (!s_bCountable.load(std::memory_order_relaxed))
        s_bCountable.store(true, std::memory_order_relaxed);
    if (!s_bCounting.load(std::memory_order_relaxed) || t_bInCounter)
        return;
    t_bInCounter = true;
    s_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (!s_bStackTaken.exchange(true))
        s_nFirstStack = backtrace(s_aFirstStack, kMaxStackDepth);
    t_bInCounter = false;
}

void StartCountingAllocations()
{
    void* aWarm[1];
    backtrace(aWarm, 1); // loads the unwinder before counting starts
    s_nAllocations = 0;
    s_bStackTaken = false;
    s_nFirstStack = 0;
    s_bCounting = true;
}

int StopCountingAllocations()
{
    s_bCounting = false;
    return s_nAllocations.load();
}

bool AllocationsCountable() { return s_bCountable.load(); }

void PrintFirstCountedAllocation()
{
    if (s_nFirstStack == 0)
        return;
    std::fputs("The first allocation in the window came from:\n", stderr);
    backtrace_symbols_fd(s_aFirstStack, s_nFirstStack, 2);
}

} // namespace os
