#pragma once
// Counting the program's heap allocations (every form of operator new, from
// any thread) over a stretch of its run. Only a program one of whose sources
// includes CountingAllocator.h counts: that header replaces the global
// allocation functions with ones that report here.

namespace os {

// Starts a new count and forgets the previous first allocation.
void StartCountingAllocations();
// Ends the count; the allocations made since it started.
int StopCountingAllocations();
// True once the counting allocation functions have run (the program counts).
bool AllocationsCountable();
// Prints where the first few counted allocations came from, if any was.
void PrintFirstCountedAllocation();
// Called by the counting allocation functions on every allocation.
void NoteAllocation();
// From now on also counts every malloc of the process apart, from any
// library and thread (the driver's, the scripts' and operator new's), where
// the program can watch them: under the sanitizers, through their
// allocator's hooks. False where it cannot.
bool CountMallocs();
// The mallocs of the last count; -1 when they are not counted.
int CountedMallocs();

} // namespace os
