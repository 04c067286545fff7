#pragma once

namespace os {

enum class ThreadPriority { Normal, AboveNormal };

// The calling thread's scheduling priority (its nice value: 0 normal, below
// 0 above normal).
ThreadPriority GetCurrentThreadPriority();
// False when the system refuses (raising needs the right to lower the nice
// value); the priority then stays as it was.
bool SetCurrentThreadPriority(ThreadPriority priority);

} // namespace os
