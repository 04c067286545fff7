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

uint32_t EmitterCount(const CAbstract3DObject& effect)
{
    uint32_t dwCount = 0;
    for (uint32_t i = 0; i < effect.GetChildCount(); ++i)
        dwCount += dynamic_cast<CParticleEmitter*>(effect.GetChild(i)) ? 1 : 0;
    return dwCount;
}

} // namespace smoketrigger

CSmokeTrigger::CSmokeTrigger(CAbstract3DObject* pEffect)
    : CAbstractInteractiveObject(smoketrigger::kSmokeGroup), m_pEffect(pEffect)
{
    if (m_pEffect)
        AttachChild(m_pEffect);
    if (m_physModel)
        m_physModel->AddActor(true);
}

bool CSmokeTrigger::Update(const float4x3& mParentWorld)
{
    bool bResult = CAbstractInteractiveObject::Update(mParentWorld);
    if (m_pEffect && GetParent() && GetParent() == CRootObject::Current()) {
        bool bActive = false;
        const uint32_t dwCount = smoketrigger::EmitterCount(*m_pEffect);
        for (uint32_t i = 0; i < dwCount && !bActive; ++i)
            bActive = smoketrigger::EmitterAt(*m_pEffect, i)->IsActive();
        if (!bActive)
            bResult = false;
    }
    UpdateShapes(m_pEffect);
    return bResult;
}

void CSmokeTrigger::UpdateShapes(CAbstract3DObject* pEffect)
{
    CPhysActor* pActor = m_physModel ? m_physModel->GetActor(0) : nullptr;
    if (!pActor)
        return;
    const uint32_t dwEmitters = pEffect ? smoketrigger::EmitterCount(*pEffect) : 0;
    const uint32_t dwWanted = dwEmitters > 0 ? dwEmitters - 1 : 0;
    while (pActor->GetShapeCount() > dwWanted)
        pActor->RemoveShape(pActor->GetShapeCount() - 1);
    while (pActor->GetShapeCount() < dwWanted) {
        CPhysShape* pShape = pActor->CreateSphereShape(float3{}, 1.0f);
        if (!pShape || !pShape->GetSDKShape())
            return;
        pShape->GetSDKShape()->setFlag(rigid::ShapeTriggerAll, true);
    }
    for (uint32_t i = 0; i < pActor->GetShapeCount(); ++i) {
        CParticleEmitter* pEmitter = smoketrigger::EmitterAt(*pEffect, i + 1);
        rigid::Shape* pShape = pActor->GetShape(i) ? pActor->GetShape(i)->GetSDKShape() : nullptr;
        if (!pEmitter || !pShape)
            continue;
        const AABB& box = pEmitter->GetOwnBox();
        const float3 vcExtent = box.m_vcMax - box.m_vcMin;
        const float fRadius = std::sqrt(LengthSq(vcExtent)) * 0.5f / m_fRadiusDivisor;
        // An inverted or endless box gives the smallest sphere, as a stopped emitter does.
        const bool bUsable = std::isfinite(fRadius) && box.m_vcMax.x >= box.m_vcMin.x;
        const float r = pEmitter->IsActive() && bUsable ? std::max(fRadius, kMinRadius) : kMinRadius;
        const float3 vcCentre = bUsable ? (box.m_vcMin + box.m_vcMax) * 0.5f : float3{};
        pShape->setLocalPose(ToNxMat34(float4x3(float3x3::Identity(), vcCentre)));
        pShape->setRadius(r);
    }
}
