#pragma once
#include "core/TrackedPtr.h"
#include "world/CAbstract3DObject.h"

// The weak reference to a scene object that all holders use (a shooter, a
// target, the focused unit): it reads null once the object is destroyed.
class ObjectPtr : public TrackedPtr<CAbstract3DObject> {
public:
    using TrackedPtr<CAbstract3DObject>::TrackedPtr;
    using TrackedPtr<CAbstract3DObject>::operator=;

    // Points at what the other points at.
    void Assign(const ObjectPtr& other) { Reset(other.Get()); }
};
