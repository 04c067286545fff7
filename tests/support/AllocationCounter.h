#pragma once
// Counts heap allocations (every form of operator new, from any thread) while
// a window is open. A test program linking this takes its replacement of the
// global allocation functions.

namespace testsupport {

class AllocationWindow {
public:
    AllocationWindow();
    ~AllocationWindow();
    AllocationWindow(const AllocationWindow&) = delete;
    AllocationWindow& operator=(const AllocationWindow&) = delete;
    // Closes the window; the allocations counted in it.
    int Stop();
};

// Prints where the first counted allocation came from, if one was.
void PrintFirstAllocation();

} // namespace testsupport
