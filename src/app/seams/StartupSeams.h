#pragma once
#include <functional>
#include <memory>

class SoundSeam;
class StartupSettings;

// What the start-up needs of subsystems that sit above or beside it: the
// sound system's creation and the physics SDK's probe. Unregistered, no
// sound system is made and the probe passes.
class StartupSeams {
public:
    // Makes the sound system with its thread suspended; null when it cannot.
    using SoundFactory = std::function<std::unique_ptr<SoundSeam>(const StartupSettings&)>;
    // Creates and releases the physics SDK once; false with an error code
    // when it cannot be created.
    using PhysicsProbe = std::function<bool(int& nError)>;

    static void SetSoundFactory(SoundFactory factory);
    static void SetPhysicsProbe(PhysicsProbe probe);
    static std::unique_ptr<SoundSeam> CreateSound(const StartupSettings& settings);
    static bool ProbePhysics(int& nError);
    static void ResetAll();
};
