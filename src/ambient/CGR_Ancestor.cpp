/*
 * Gives ambient members their shared helpers: leaving the group, counted effects, frame and water
 * readings, hit measurements, animation and a trigger body. Frame step, water height and blow size
 * turn a non-finite result into 0, so that it cannot spread into the positions and speeds worked
 * out from them. Animation goes through the mesh of the member's entry, so a member without an
 * entry keeps its last matrices.
 */
#include "ambient/CGR_Ancestor.h"

#include "ambient/AmbientRandom.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "platform/rigid/Shape.h"
#include "scene/CSceneObject.h"
#include "physics/ProjectileHitReport.h"
#include "world/HitSources.h"
#include "physics/WaterSeam.h"
#include "config/FrameValues.h"
#include "view/CParticleEmitter.h"
#include "world/CRootObject.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace {

// Built on the first call, so its users depend on no start-up order; the std::string key matches
// names by their text, not by pointer.
std::map<std::string, uint32_t>& EffectCounts()
{
    static std::map<std::string, uint32_t> s_counts;
    return s_counts;
}

} // namespace

const char CGR_Ancestor::TYPEID[] = "CGR_Ancestor::TYPEID";

CGR_Ancestor::CGR_Ancestor() : CAbstractInteractiveObject(kCollisionGroup)
{
    m_pTypeId = TYPEID;
}

CGR_Ancestor::~CGR_Ancestor() = default;

bool CGR_Ancestor::Update(const float4x3& mParentWorld)
{
    (void)mParentWorld;
    return true;
}

void CGR_Ancestor::Destroy()
{
    Release();
}

void CGR_Ancestor::Leave()
{
    // Both lists hold plain pointers to the member, so it is taken out of them before Destroy
    // releases it; the other order would leave them dangling.
    CGR_AbstractGeneral::DetachFromMeshEntry(m_pMeshEntry, this);
    CGR_AbstractGeneral::RemoveMember(m_pGroup, this);
    Destroy();
}

CPhysActor* CGR_Ancestor::GetActor() const
{
    return GetPhysModel() ? GetPhysModel()->GetActor(0) : nullptr;
}

const CSceneObject* CGR_Ancestor::GetMesh() const
{
    return m_pMeshEntry ? m_pMeshEntry->mesh : nullptr;
}

void CGR_Ancestor::StartEffect(const char* pszName, const float3& vcPosition)
{
    // Counted before the root is looked up, so the count rises even when there is no scene to show
    // the effect in.
    ++EffectCounts()[pszName];
    if (CRootObject* pRoot = CRootObject::Current())
        StartObjectParticleEffect(pRoot, pszName, float3{1.0f, 1.0f, 1.0f}, vcPosition, 1);
}

uint32_t CGR_Ancestor::GetEffectCount(const char* pszName)
{
    // Looks up with find because operator[] would add an entry for each name asked about.
    const auto it = EffectCounts().find(pszName);
    return it == EffectCounts().end() ? 0u : it->second;
}

void CGR_Ancestor::ResetEffectCounts()
{
    EffectCounts().clear();
}

float CGR_Ancestor::FrameStep()
{
    const FrameValues& frame = CurrentFrame();
    const float t = frame.fGameTime - frame.fPrevGameTime;
    // Game time that runs back gives 0 as well: going from 10.5 to 10.0 yields 0, not -0.5.
    return std::isfinite(t) && t > 0.0f ? t : 0.0f;
}

float CGR_Ancestor::WaterHeightAt(float x, float z)
{
    const WaterSeam* pWater = WaterSeam::Current();
    const float h = pWater ? pWater->GetWaterHeight(x, z) : 0.0f;
    return std::isfinite(h) ? h : 0.0f;
}

float CGR_Ancestor::HitMagnitude(const ProjectileHitReport& report)
{
    float fMass = 0.0f;
    float3 v{};
    // A projectile that is null or of neither kind leaves mass and velocity at zero, hence no
    // blow. Mass 2 at speed 30 gives 60.
    if (const auto* pWeapon = dynamic_cast<const IWeaponHit*>(report.pProjectile)) {
        fMass = pWeapon->GetMass();
        v = pWeapon->GetVelocity();
    } else if (const auto* pBullet = dynamic_cast<const IBulletHit*>(report.pProjectile)) {
        fMass = pBullet->GetAmmoMass();
        v = pBullet->GetVelocity();
    }
    const float fMomentum = std::fabs(fMass) * Length(v);
    return std::isfinite(fMomentum) ? fMomentum : 0.0f;
}

float3 CGR_Ancestor::HitterPosition(const ProjectileHitReport& report)
{
    if (const auto* pObject = dynamic_cast<const CAbstract3DObject*>(report.pProjectile))
        return pObject->GetPosition();
    return report.vcPoint;
}

float CGR_Ancestor::Spread(float x)
{
    // With x = 2, a draw of 0.25 gives -2 + 1 = -1.
    return -x + ambient::RandUnit() * 2.0f * x;
}

int CGR_Ancestor::CollisionGroupOf(const CAbstractInteractiveObject* pObject)
{
    const CPhysModel* pModel = pObject ? pObject->GetPhysModel() : nullptr;
    if (!pModel)
        return -1;
    if (const CPhysActor* pActor = pModel->GetActor(0))
        return pActor->GetCollisionGroup();
    return pModel->m_nCollisionGroup;
}

void CGR_Ancestor::Animate(int nAnimation, float fTime)
{
    const CSceneObject* pMesh = GetMesh();
    if (!pMesh)
        return;
    pMesh->SampleAnimation(nAnimation, m_aNodeTransforms, fTime, nullptr);
    // Works from the node transforms sampled just above, so it must come second.
    pMesh->ComputeWorldTransforms(m_aNodeTransforms, m_aBoneMatrices);
}

CPhysActor* CGR_Ancestor::CreateTriggerBody(float fRadius, float fMass, const float4x3& mxPose)
{
    CPhysActor* pActor = GetPhysModel() ? GetPhysModel()->AddActor(true) : nullptr;
    if (!pActor)
        return nullptr;
    pActor->SetCollisionGroup(kCollisionGroup);
    if (CPhysShape* pShape = pActor->CreateSphereShape(float3{}, fRadius))
        if (rigid::Shape* pSdk = pShape->GetSDKShape())
            pSdk->setFlag(rigid::ShapeTriggerAll, true);
    pActor->SetMass(fMass, false);
    pActor->SetGlobalPose(mxPose);
    return pActor;
}
