#pragma once

class GameSettings;
class ISceneRoot;

// The physics system as the client and the scheduler drive it.
class PhysicsSeam {
public:
    virtual ~PhysicsSeam() = default;
    virtual void Create(const GameSettings& settings) { (void)settings; }
    // Advances the physics scene towards the current game time. May run on a
    // worker thread (multicore scheduler).
    virtual void Step() {}
    // Releases the scene of the ending mission.
    virtual void Reset() {}
    // Sets the scene of a new mission up (at every switch) and attaches its
    // scene object to the mission's root when there is one.
    virtual void SetUp(ISceneRoot* pRoot) { (void)pRoot; }
    virtual void Shutdown() {}
};
