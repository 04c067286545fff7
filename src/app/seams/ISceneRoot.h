#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"

class ICamera;
class IEnvironment;

// A scene root's game clock; the root advances it, the client and the
// mission switch read and reset it.
struct SceneClock {
    float fTime = 0.0f;
    float fPrevTime = 0.0f;
    float fStep = 0.0f;
    float fOffset = 0.0f;       // real time minus game time
    bool bPaused = false;
    bool bFixedTime = false;    // pause and time-scale requests are ignored
    bool bRenderSkip = false;   // fast-forwarding: frames are not drawn
};

// What the client, the frame scheduler and the mission switch need of a scene
// root. The game object model implements it; the client never owns a root.
class ISceneRoot {
public:
    virtual ~ISceneRoot() = default;

    virtual SceneClock& Clock() = 0;
    virtual float3 GetWorldOrigin() const { return {}; }
    virtual ICamera* GetCamera() const { return nullptr; }
    virtual IEnvironment* GetEnvironment() const { return nullptr; }

    // Advances the clock from the current real time and real frame time.
    virtual void AdvanceClock() = 0;
    virtual void SetTimeScale(float fScale) { (void)fScale; }
    virtual void PlayClickSound() {}
    virtual void SetViewerPosition(const float3& vcPosition) { (void)vcPosition; }

    // The deferred light pass: the root hands a copy of its lights to its children.
    virtual void ApplyLights() {}
    virtual void AddToRenderCycle(ICamera& camera) { (void)camera; }
    virtual void BeginRender(ICamera& camera) { (void)camera; }
    virtual void EndRender() {}
    // The per-frame scene update under the given parent transform.
    virtual void Update(const float4x3& mParent) = 0;
};
