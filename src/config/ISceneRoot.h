#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"

class ICamera;
class IEnvironment;

// A scene root's game clock. Only the root moves it: AdvanceClock once a
// frame, and ResetClock, Pause and Resume for the client and the mission
// switch; everyone else reads it.
struct SceneClock {
    float fTime = 0.0f;
    float fPrevTime = 0.0f;
    float fStep = 0.0f;
    float fOffset = 0.0f;       // real time minus game time
    bool bPaused = false;
    bool bFixedTime = false;    // pause, reset and time-scale requests are ignored
    bool bRenderSkip = false;   // fast-forwarding: frames are not drawn
};

// What the client, the frame scheduler and the mission switch need of a
// scene root. The game object model implements it; the client never owns a
// root.
class ISceneRoot {
public:
    virtual ~ISceneRoot() = default;

    virtual const SceneClock& Clock() const = 0;
    virtual float3 GetWorldOrigin() const { return {}; }
    virtual ICamera* GetCamera() const { return nullptr; }
    virtual IEnvironment* GetEnvironment() const { return nullptr; }

    // Advances the clock from the current real time.
    virtual void AdvanceClock() = 0;
    // Game time 0.01 again (not in fixed-time mode); the clock keeps its pause state.
    virtual void ResetClock() = 0;
    // Stops the clock (not in fixed-time mode) and silences the game's sounds.
    virtual void Pause() = 0;
    // Runs the clock on from the current real time (not in fixed-time mode).
    virtual void Resume() = 0;
    virtual void SetFixedTimeMode(bool bFixed) = 0;
    // The HUD's and the scripts' setter: cut to the root's largest scale;
    // ignored in fixed-time mode.
    virtual void SetTimeScale(float fScale) { (void)fScale; }
    virtual void PlayClickSound() {}
    // The world origin asked for; the root takes its x and z at its next update.
    virtual void SetViewerPosition(const float3& vcPosition) { (void)vcPosition; }

    // The deferred light pass: the root hands its lights to its children.
    virtual void ApplyLights() {}
    virtual void AddToRenderCycle(ICamera& camera) { (void)camera; }
    virtual void BeginRender(ICamera& camera) { (void)camera; }
    virtual void EndRender() {}
    // The per-frame scene update (the parent transform is not used by roots).
    virtual void UpdateScene() = 0;
};
