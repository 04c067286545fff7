#pragma once
#include "core/List.h"

class GameSettings;
class ICamera;

// The client's particle system.
class ParticleSeam {
public:
    using CameraList = LIST<ICamera*>;

    virtual ~ParticleSeam() = default;
    virtual bool IsEnabled() const { return false; }
    // Takes the engine settings' particle options (once they are read).
    virtual void Configure(const GameSettings& settings) { (void)settings; }
    // Reads every effect description (first frame).
    virtual void Load() {}
    // May run on a worker thread (multicore scheduler).
    virtual void PreStep() {}
    virtual void Update() {}
    virtual void PrepareCameras(const CameraList& cameras) { (void)cameras; }
    virtual void PostStep(const CameraList& cameras) { (void)cameras; }
    // Deletes the active effects and the particle managers (mission tear-down).
    virtual void DropState() {}
    // Frees every emitter of the active effects and resets the particle start time.
    virtual void ReleaseEmitters() {}
    virtual void ReleaseDescriptions() {}
};
