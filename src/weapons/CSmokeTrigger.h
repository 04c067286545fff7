#pragma once
#include "world/CAbstractInteractiveObject.h"

class CParticleEmitter;
class CPhysActor;

// A smoke screen's body in the physics scene: it carries the smoke's effect
// as its child and keeps trigger spheres around it, so that the scene
// reports what enters and leaves the smoke. An effect made of several
// emitters gets one sphere around each emitter but the first, sized to the
// emitter's bounds; a single emitter (a smoke generator's) gets one sphere
// around each piece of the cloud it has laid, so the spheres follow the
// drifting, spreading smoke. Given up by its generator (hung straight under
// the scene root) it ends once no emitter works and the cloud has faded.
class CSmokeTrigger : public CAbstractInteractiveObject {
public:
    static constexpr float kRadiusDivisor = 3.0f;
    // The radius of the sphere of an emitter that stopped (or has no extent).
    static constexpr float kMinRadius = 0.001f;

    // The effect is one emitter, or an object whose particle emitters among
    // its children, in their order, are the effect's emitters.
    explicit CSmokeTrigger(CAbstract3DObject* pEffect);

    // False once it hangs under the scene root and its smoke is gone.
    bool Update(const float4x3& mParentWorld) override;
    // Smoke is laid whether or not its vessel has been sighted: an unseen
    // tender's cloud hides others all the same, from every side's eyes.
    bool IsShown() const override { return true; }
    // Fits the trigger spheres of the first actor to the effect's emitters
    // or to its cloud.
    void UpdateShapes(CAbstract3DObject* pEffect);
    CAbstract3DObject* GetEffect() const noexcept { return m_pEffect; }

private:
    static bool FitShapeCount(CPhysActor& actor, uint32_t dwWanted);
    float RadiusOf(const AABB& box) const;
    void UpdateCloudShapes(CPhysActor& actor, const CParticleEmitter& emitter);

    CAbstract3DObject* m_pEffect = nullptr;
    float m_fRadiusDivisor = kRadiusDivisor;
};
