#pragma once
#include "config/ReleaseNotifier.h"
#include "core/Vector.h"

// What a trigger needs of an object it watches: the world position, and the
// release signal so that triggers hold it through TrackedPtr and never touch
// an object that is gone. The game object model's interactive objects
// implement it.
class ITriggerTarget : public virtual ReleaseNotifier {
public:
    // World position with the world-origin offset added.
    virtual float3 GetPosition() const = 0;

protected:
    ~ITriggerTarget() = default;
};
