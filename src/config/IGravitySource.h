#pragma once

// The vertical acceleration an environment gives what flies without a
// physics body (negative downward); the environment object implements it
// beside IEnvironment.
class IGravitySource {
public:
    static constexpr float kStandardGravity = -9.81f;

    virtual float GetGravity() const = 0;

protected:
    ~IGravitySource() = default;
};
