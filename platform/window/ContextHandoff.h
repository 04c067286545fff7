#pragma once
// The device's GL context shared by two drawing threads.
//
// A GL context is current on one thread at a time, and a thread may make it
// current only after the thread holding it has let it go. While a second
// thread draws (the loading screen's thread), every use of the device on
// either side happens under the device lock, and the lock's holder makes the
// context current on itself on its outermost entry and lets it go on its
// outermost exit (AcquireContext / ReleaseContext). So the context moves
// with the device lock: whichever thread holds the lock holds the context,
// and the other finds it free the moment it gets the lock. Outside a handoff
// both calls are one relaxed load: the main thread keeps the context for
// good, as before.
//
// Cost: two context switches per outermost device call of the main thread
// while the handoff runs (a mission load); the loader takes the lock once
// per pass. Nothing is flushed by hand: letting a context go flushes it.

namespace dxut {

// On the thread that holds the context (the main thread): from now on the
// context follows the device lock. The caller lets the context go here.
void BeginContextHandoff();
// On the thread that will keep the context (the main thread), once the
// other drawing thread has ended: the context becomes current here for good.
void EndContextHandoff();
bool IsHandingOffContext();

// The device lock's outermost entry and exit; nothing outside a handoff.
void AcquireContext();
void ReleaseContext();

// Whether the device's context is current on the calling thread.
bool HasContext();

} // namespace dxut
