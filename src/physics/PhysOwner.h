#pragma once

// What the physics asks of the game object that owns an actor. The object
// lives in a higher library; it implements this and sets itself as owner.
class IPhysOwner {
public:
    virtual ~IPhysOwner() = default;
    // The object's bounding radius (local waves are gathered within it).
    virtual float GetBoundingRadius() const = 0;
};
