/*
 * Keeps the trigger spheres of a smoke screen in step with its particle effect. Each update runs
 * the base object, checks whether smoke released under the scene root has gone, then resizes and
 * moves the spheres. UpdateShapes chooses between two layouts: one sphere per cloud box for a
 * single emitter, or one per emitter after the first for a compound effect. Both use FitShapeCount
 * to match the number of spheres before placing them by index.
 */
#include "weapons/CSmokeTrigger.h"

#include "physics/PhysActor.h"
#include "physics/PhysConvert.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "platform/rigid/Shape.h"
#include "view/CParticleEmitter.h"
#include "world/CRootObject.h"

#include <algorithm>
#include <cmath>

namespace smoketrigger {

// The collision group of smoke.
constexpr int kSmokeGroup = 17;

// The index counts emitters only, not children: with the children mesh, emitter A, emitter B,
// index 1 gives B. An index past the last emitter gives null.
CParticleEmitter* EmitterAt(CAbstract3DObject& effect, uint32_t dwIndex)
{
    uint32_t dwFound = 0;
    for (uint32_t i = 0; i < effect.GetChildCount(); ++i) {
        auto* pEmitter = dynamic_cast<CParticleEmitter*>(effect.GetChild(i));
        if (pEmitter && dwFound++ == dwIndex)
            return pEmitter;
    }
    return nullptr;
}

// Applies the same test as EmitterAt, so an index below this count finds an emitter as long as the
// children don't change in between.
uint32_t EmitterCount(const CAbstract3DObject& effect)
{
    uint32_t dwCount = 0;
    for (uint32_t i = 0; i < effect.GetChildCount(); ++i)
        dwCount += dynamic_cast<CParticleEmitter*>(effect.GetChild(i)) ? 1 : 0;
    return dwCount;
}

// Whether anything of the smoke still shows: an emitter at work or a cloud
// that has not faded yet.
bool SmokeLasts(CAbstract3DObject& effect)
{
    // The effect itself is tested first, since the loop below looks only at its children.
    if (auto* pSingle = dynamic_cast<CParticleEmitter*>(&effect))
        return pSingle->IsActive() || pSingle->HasLiveParticles();
    const uint32_t dwCount = EmitterCount(effect);
    for (uint32_t i = 0; i < dwCount; ++i) {
        const CParticleEmitter* pEmitter = EmitterAt(effect, i);
        if (pEmitter->IsActive() || pEmitter->HasLiveParticles())
            return true;
    }
    return false;
}

} // namespace smoketrigger

CSmokeTrigger::CSmokeTrigger(CAbstract3DObject* pEffect)
    : CAbstractInteractiveObject(smoketrigger::kSmokeGroup), m_pEffect(pEffect)
{
    if (m_pEffect)
        AttachChild(m_pEffect);
    // This is the actor 0 that UpdateShapes looks up; without a model there are no spheres.
    if (m_physModel)
        m_physModel->AddActor(true);
}

bool CSmokeTrigger::Update(const float4x3& mParentWorld)
{
    bool bResult = CAbstractInteractiveObject::Update(mParentWorld);
    // Under any other parent the smoke is kept even when nothing shows, as its emitter may start
    // again. A false from the base update is never turned back into true.
    if (m_pEffect && GetParent() && GetParent() == CRootObject::Current() && !smoketrigger::SmokeLasts(*m_pEffect))
        bResult = false;
    UpdateShapes(m_pEffect);
    return bResult;
}

// Spheres go from the end, so those left keep their indexes. New ones have radius 1 at the actor's
// origin until the caller places them. On false the count may be short, and both callers give up
// for that frame.
bool CSmokeTrigger::FitShapeCount(CPhysActor& actor, uint32_t dwWanted)
{
    while (actor.GetShapeCount() > dwWanted)
        actor.RemoveShape(actor.GetShapeCount() - 1);
    while (actor.GetShapeCount() < dwWanted) {
        CPhysShape* pShape = actor.CreateSphereShape(float3{}, 1.0f);
        if (!pShape || !pShape->GetSDKShape())
            return false;
        pShape->GetSDKShape()->setFlag(rigid::ShapeTriggerAll, true);
    }
    return true;
}

float CSmokeTrigger::RadiusOf(const AABB& box) const
{
    // Half the box's diagonal over the divisor: a box of 6 x 6 x 3 has a diagonal of 9, so with a
    // divisor of 3 the radius is 1.5. The sphere covers the core of the smoke, not its corners.
    return std::sqrt(LengthSq(box.m_vcMax - box.m_vcMin)) * 0.5f / m_fRadiusDivisor;
}

void CSmokeTrigger::UpdateCloudShapes(CPhysActor& actor, const CParticleEmitter& emitter)
{
    uint32_t dwBoxes = 0;
    // The boxes are visited twice: this pass counts them so that the spheres exist before the
    // second pass fills them in.
    emitter.VisitCloudBoxes([&dwBoxes](const AABB&) { ++dwBoxes; });
    if (!FitShapeCount(actor, dwBoxes))
        return;
    // The cloud lies in the world; the spheres hang on the actor, which may
    // ride on a moving vessel. The visitor holds one reference, so that its
    // closure fits the function object's own storage: a frame's visit
    // allocates nothing.
    struct Placement {
        const CSmokeTrigger* pSelf;
        CPhysActor* pActor;
        float4x3 mxToActor;
        uint32_t i;
    } placement{this, &actor, Inverse(actor.GetGlobalPose()), 0};
    emitter.VisitCloudBoxes([&placement](const AABB& box) {
        CPhysActor& a = *placement.pActor;
        // The index moves on before any check, so a box that is skipped doesn't shift the later
        // boxes onto the wrong spheres.
        const uint32_t i = placement.i++;
        rigid::Shape* pShape = i < a.GetShapeCount() && a.GetShape(i) ? a.GetShape(i)->GetSDKShape() : nullptr;
        const float fRadius = placement.pSelf->RadiusOf(box);
        if (!pShape || !std::isfinite(fRadius))
            return;
        const float3 vcCentre = TransformPoint((box.m_vcMin + box.m_vcMax) * 0.5f, placement.mxToActor);
        pShape->setLocalPose(ToNxMat34(float4x3(float3x3::Identity(), vcCentre)));
        pShape->setRadius(std::max(fRadius, kMinRadius));
    });
}

void CSmokeTrigger::UpdateShapes(CAbstract3DObject* pEffect)
{
    CPhysActor* pActor = m_physModel ? m_physModel->GetActor(0) : nullptr;
    if (!pActor)
        return;
    if (auto* pSingle = dynamic_cast<CParticleEmitter*>(pEffect)) {
        UpdateCloudShapes(*pActor, *pSingle);
        return;
    }
    const uint32_t dwEmitters = pEffect ? smoketrigger::EmitterCount(*pEffect) : 0;
    // The test for zero keeps the unsigned subtraction from wrapping round. A null effect also
    // ends here with no spheres, so the loop below never dereferences it.
    if (!FitShapeCount(*pActor, dwEmitters > 0 ? dwEmitters - 1 : 0))
        return;
    for (uint32_t i = 0; i < pActor->GetShapeCount(); ++i) {
        // Sphere i belongs to emitter i + 1: four emitters have three spheres, and sphere 0
        // follows emitter 1.
        CParticleEmitter* pEmitter = smoketrigger::EmitterAt(*pEffect, i + 1);
        rigid::Shape* pShape = pActor->GetShape(i) ? pActor->GetShape(i)->GetSDKShape() : nullptr;
        if (!pEmitter || !pShape)
            continue;
        const AABB& box = pEmitter->GetOwnBox();
        const float3 vcExtent = box.m_vcMax - box.m_vcMin;
        const float fRadius = RadiusOf(box);
        // An inverted or endless box gives the smallest sphere, as a stopped emitter does.
        const bool bUsable = std::isfinite(fRadius) && box.m_vcMax.x >= box.m_vcMin.x;
        // A stopped emitter's sphere is shrunk, not removed, because removing it would break the
        // pairing of spheres and emitters by index.
        const float r = pEmitter->IsActive() && bUsable ? std::max(fRadius, kMinRadius) : kMinRadius;
        const float3 vcCentre = bUsable ? (box.m_vcMin + box.m_vcMax) * 0.5f : float3{};
        pShape->setLocalPose(ToNxMat34(float4x3(float3x3::Identity(), vcCentre)));
        pShape->setRadius(r);
    }
}
