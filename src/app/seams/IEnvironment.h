#pragma once

// The environment object of a scene root, as far as the client reads it.
class IEnvironment {
public:
    virtual ~IEnvironment() = default;
    // Counts one report of a low frame rate.
    virtual void CountLowFrameRate() {}
};
