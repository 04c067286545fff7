#pragma once
#include "world/CAbstractInteractiveObject.h"

// A smoke screen's body in the physics scene: it carries the smoke's effect
// as its child and keeps one trigger sphere around each of the effect's
// emitters but the first, sized to the emitter's bounds, so that the scene
// reports what enters and leaves the smoke. Given up by its generator (hung
// straight under the scene root) it ends once the smoke has died out.
class CSmokeTrigger : public CAbstractInteractiveObject {
public:
    static constexpr float kRadiusDivisor = 3.0f;
    // The radius of the sphere of an emitter that stopped (or has no extent).
    static constexpr float kMinRadius = 0.001f;

    // The effect's emitters are its particle emitters among its children,
    // in their order.
    explicit CSmokeTrigger(CAbstract3DObject* pEffect);

    // False once it hangs under the scene root and no emitter is active.
    bool Update(const float4x3& mParentWorld) override;
    // Fits the trigger spheres of the first actor to the effect's emitters.
    void UpdateShapes(CAbstract3DObject* pEffect);
    CAbstract3DObject* GetEffect() const noexcept { return m_pEffect; }

private:
    CAbstract3DObject* m_pEffect = nullptr;
    float m_fRadiusDivisor = kRadiusDivisor;
};
