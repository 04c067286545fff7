/*
 * Ties counting to a window's lifetime through calls that take no handle, so windows aren't told
 * apart.
 */
#include "AllocationCounter.h"

#include "platform/os/CountingAllocator.h"

namespace testsupport {

AllocationWindow::AllocationWindow() { os::StartCountingAllocations(); }

// Stops counting again even after Stop().
AllocationWindow::~AllocationWindow() { os::StopCountingAllocations(); }

int AllocationWindow::Stop() { return os::StopCountingAllocations(); }

void PrintFirstAllocation() { os::PrintFirstCountedAllocation(); }

} // namespace testsupport
