#pragma once
#include <sigc++/signal.h>

// The release signal of a world object: its destructor emits it first, and
// TrackedPtr holders empty themselves on it. A virtual base of every
// interface through which lower code holds world objects, so an object
// reached through several of them still has one signal.
class ReleaseNotifier {
public:
    sigc::signal<void()> signalRelease;

protected:
    ReleaseNotifier() = default;
    ~ReleaseNotifier() = default;
    ReleaseNotifier(const ReleaseNotifier&) = delete;
    ReleaseNotifier& operator=(const ReleaseNotifier&) = delete;
};
