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
// and the other finds it free the moment it gets the lock.
//
// Cost: the switches go straight to GLX (no round trip to the display, which
// the windowing library's own call makes every time), so the main thread's
// device calls during a load stay cheap; outside a handoff both calls are
// one relaxed load. The drawing thread claims the device before it waits for
// the lock (ClaimContext), and a thread about to take the lock anew lets a
// claim go first (YieldToClaim): a main thread making one device call after
// another would otherwise win the lock nearly every time.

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

// The drawing thread's claim on the device, set before it waits for the
// lock and cleared once it holds it; YieldToClaim waits while a claim stands.
void ClaimContext(bool bClaim);
void YieldToClaim();

// Whether the device's context is current on the calling thread.
bool HasContext();
// Shows the back buffer from whichever thread holds the context.
void SwapHandedOffContext();

} // namespace dxut
