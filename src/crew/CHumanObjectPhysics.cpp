// The person's physics capsule: kinematic on deck and carried by the carry
// set between frames, dynamic once in the water. Its handlers run inside the
// physics step and only queue what the person applies at its next update.
#include "crew/CHumanObject.h"

#include "crew/CHumanMesh.h"
#include "crew/HUMAN_MOVER.h"
#include "crew/HumanCarrySet.h"
#include "crew/IHumanCrew.h"

#include "naval/CNavalObject.h"
#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysConvert.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"
#include "platform/rigid/Scene.h"
#include "platform/rigid/Shape.h"
#include "world/CAbstractInteractiveObject.h"
#include "world/HitSources.h"

#include <sigc++/functors/mem_fun.h>

namespace {

bool CapsulePhysicsRunning()
{
    return PhysicsAPI::HasInstance() && PhysicsAPI::Instance().IsInitialized();
}

void SetCapsuleTriggers(CPhysActor& actor, bool bOn)
{
    for (CPhysShape* pShape : actor.GetShapeList())
        if (pShape && pShape->GetSDKShape())
            pShape->GetSDKShape()->setFlag(rigid::ShapeTriggerAll, bOn);
}

// What a capsule meets each frame: hulls that crush it, blasts that reach it.
constexpr uint32_t kSensedGroups = (1u << PhysicsAPI::GROUP_NAVAL) | (1u << PhysicsAPI::GROUP_EXPLOSION);

// The shapes met this frame; kept between frames so that sensing allocates
// nothing once grown. Main thread only.
std::vector<rigid::Shape*>& SensedShapes()
{
    static std::vector<rigid::Shape*> s_shapes;
    return s_shapes;
}

} // namespace

CPhysActor* CHumanObject::GetCapsule() const
{
    const CPhysModel* pModel = GetPhysModel();
    return pModel ? pModel->GetActor(0) : nullptr;
}

void CHumanObject::AttachPhysicsBody()
{
    CPhysModel* pModel = GetPhysModel();
    if (!pModel || pModel->GetActorCount() > 0 || !CapsulePhysicsRunning())
        return;
    CPhysActor* pActor = pModel->AddActor(true);
    if (!pActor)
        return;
    // The mover keeps a swimmer afloat, not the buoyancy pass.
    pActor->SetBuoyancy(false);
    float4x3 mxShape = float4x3::Identity();
    mxShape.SetTranslation(float3{0.0f, kCapsuleDrop, 0.0f});
    pActor->CreateCapsuleShape(mxShape, kCapsuleRadius, kCapsuleHeight);
    pActor->SetMass(kCapsuleMass, false);
    pActor->UpdateMassFromShapes(0.0f, kCapsuleMass);
    pActor->SetLinearDamping(kCapsuleDamping);
    SetCapsuleTriggers(*pActor, true);
    m_capsuleLinks.push_back(pActor->m_sigTrigger.connect(sigc::mem_fun(*this, &CHumanObject::OnBodyTrigger)));
    m_capsuleLinks.push_back(pActor->m_sigBulletHit.connect(sigc::mem_fun(*this, &CHumanObject::OnBodyContact)));
    m_capsuleLinks.push_back(pActor->m_sigContact.connect(sigc::mem_fun(*this, &CHumanObject::OnBodyEvent)));
    RebuildCarryEntry();
    m_bSplashed = 0;
    m_pIgnoredHull = nullptr;
    IgnoreOwnHull();
}

CNavalObject* CHumanObject::GetCarrierVessel() const
{
    if (CNavalObject* pVessel = m_pCrew ? m_pCrew->GetCrewVessel() : nullptr)
        return pVessel;
    // A plain crew on a vessel: the vessel it hangs under carries it.
    for (CAbstract3DObject* p = m_pParent; p; p = p->GetParent())
        if (auto* pVessel = dynamic_cast<CNavalObject*>(p))
            return pVessel;
    return nullptr;
}

void CHumanObject::IgnoreOwnHull()
{
    CPhysActor* pActor = GetCapsule();
    CNavalObject* pVessel = GetCarrierVessel();
    if (!pActor || !pVessel || pVessel == m_pIgnoredHull)
        return;
    // The capsule never pushes against, or is crushed by, its own deck, and
    // rides it.
    m_pIgnoredHull = pVessel;
    if (CarrySet* pSet = CarrySet::GetIfAny())
        if (HUMAN_CARRY_ENTRY* pEntry = pSet->Find(this))
            pEntry->pCarrier = &pVessel->GetLocalMatrix();
    if (const CPhysModel* pHull = pVessel->GetPhysModel())
        for (uint32_t i = 0; i < pHull->GetActorCount(); ++i)
            PhysicsAPI::Instance().IgnorePair(pHull->GetActor(i), pActor);
}

bool CHumanObject::IsOwnHull(const CPhysActor* pOther) const
{
    const auto* pOwner = pOther ? dynamic_cast<const CAbstract3DObject*>(pOther->GetOwner()) : nullptr;
    // Over the side or swept off the deck he has left its crew, but the
    // hull he stood on stays ignored: it never crushes him as he leaves it.
    // (Only compared: the hull may be gone by now.)
    const CNavalObject* pVessel = GetCarrierVessel();
    if (!pVessel)
        pVessel = m_pIgnoredHull;
    return pOwner && pVessel && pOwner->IsSelfOrAncestor(pVessel);
}

void CHumanObject::DetachPhysicsBody()
{
    CPhysActor* pActor = GetCapsule();
    if (!pActor)
        return;
    SetCapsuleTriggers(*pActor, false);
    pActor->SetKinematic(false);
    if (m_pMover)
        m_pMover->SetFree(true);
    if (CarrySet* pSet = CarrySet::GetIfAny())
        pSet->Remove(this);
}

void CHumanObject::RebuildCarryEntry()
{
    CarrySet* pSet = CarrySet::GetIfAny();
    if (pSet)
        pSet->Remove(this);
    if (!m_pMover || m_pMover->m_bFree || !CapsulePhysicsRunning())
        return;
    HUMAN_CARRY_ENTRY& entry = CarrySet::GetCarrySet().FindOrInsert(this);
    entry.mxLocal = m_mxLocal;
    entry.mxWorld = m_mxWorld;
    entry.mxHips = m_mxHips;
    CNavalObject* pVessel = GetCarrierVessel();
    entry.pCarrier = pVessel ? &pVessel->GetLocalMatrix() : nullptr;
    entry.pActiveMesh = m_pActiveMesh;
    entry.pFpMesh = m_pFpMesh;
    entry.pActor = GetCapsule();
}

void CHumanObject::RefreshCarryEntry()
{
    CarrySet* pSet = CarrySet::GetIfAny();
    HUMAN_CARRY_ENTRY* pEntry = pSet ? pSet->Find(this) : nullptr;
    if (!pEntry)
        return;
    pEntry->mxLocal = m_mxLocal;
    pEntry->mxWorld = m_mxWorld;
    pEntry->mxHips = m_mxHips;
    pEntry->pActiveMesh = m_pActiveMesh;
    pEntry->pFpMesh = m_pFpMesh;
}

// ---- the handlers -----------------------------------------------------------------------

void CHumanObject::QueueBlast(const CPhysActor* pOther)
{
    auto* pExplosion = pOther ? dynamic_cast<IExplosionHit*>(pOther->GetOwner()) : nullptr;
    if (!pExplosion)
        return;
    const auto* pObject = dynamic_cast<const CAbstractInteractiveObject*>(pExplosion);
    m_bodyEvents.QueueBlast({pExplosion->GetCentre(), pExplosion->GetPower(), pObject && pObject->IsDamageLocked()});
}

void CHumanObject::QueueBlastOnce(const CPhysActor* pOther)
{
    // Each explosion reaches a person once, whichever way it meets him.
    auto* pExplosion = pOther ? dynamic_cast<IExplosionHit*>(pOther->GetOwner()) : nullptr;
    if (!pExplosion || pExplosion->WasObjectHit(this))
        return;
    pExplosion->AddHitObject(this);
    QueueBlast(pOther);
}

void CHumanObject::QueueHullContact()
{
    m_bodyEvents.bHull = true;
}

void CHumanObject::OnBodyTrigger(const PhysTriggerInfo& info)
{
    // A blast or a hull reaches the person once, as it enters.
    if (!(info.dwStatus & rigid::TriggerEnter))
        return;
    if (info.nOtherGroup == PhysicsAPI::GROUP_EXPLOSION)
        QueueBlastOnce(info.pOther);
    else if (info.nOtherGroup == PhysicsAPI::GROUP_NAVAL && !IsOwnHull(info.pOther))
        QueueHullContact();
}

void CHumanObject::OnBodyContact(const ProjectileHitReport& report)
{
    if (report.dwKind != ProjectileHitReport::kBullet)
        return;
    // The bullet frees what it strikes; a capsule still carried stays on deck.
    if (CPhysActor* pActor = GetCapsule(); pActor && CarrySet::GetIfAny() && CarrySet::GetIfAny()->Find(this))
        pActor->SetKinematic(true);
    auto* pWeapon = dynamic_cast<IWeaponHit*>(report.pProjectile);
    const auto* pObject = dynamic_cast<const CAbstractInteractiveObject*>(report.pProjectile);
    HumanBodyEvents::Strike strike;
    strike.vcPoint = report.vcPoint;
    strike.vcVelocity = pWeapon ? pWeapon->GetVelocity() : report.vcDirection;
    strike.fEnergy = pWeapon ? CAbstractInteractiveObject::GetKineticEnergy(pWeapon) : 0.0f;
    strike.bLocked = pObject && pObject->IsDamageLocked();
    m_bodyEvents.QueueStrike(strike);
}

void CHumanObject::OnBodyEvent(const PhysContactInfo& info)
{
    if (!(info.dwEvents & rigid::ContactOnStartTouch) || !info.pOther)
        return;
    const int nGroup = info.pOther->GetCollisionGroup();
    if (nGroup == PhysicsAPI::GROUP_NAVAL && !IsOwnHull(info.pOther))
        QueueHullContact();
    else if (nGroup == PhysicsAPI::GROUP_EXPLOSION)
        QueueBlastOnce(info.pOther);
}

void CHumanObject::SenseCapsuleContacts()
{
    // The group table keeps people's capsules from touching hulls and blasts
    // in the simulation; what overlaps the capsule is asked directly.
    CPhysActor* pActor = GetCapsule();
    if (!pActor || IsDead() || m_bHidden || !CapsulePhysicsRunning())
        return;
    PhysicsAPI& api = PhysicsAPI::Instance();
    const rigid::Scene* pScene = api.GetScene();
    if (!pScene)
        return;
    const float4x3 mx = pActor->GetGlobalPose();
    const float fHalf = kCapsuleHeight * 0.5f;
    const float3 p0 = TransformPoint(float3{0.0f, kCapsuleDrop - fHalf, 0.0f}, mx);
    const float3 p1 = TransformPoint(float3{0.0f, kCapsuleDrop + fHalf, 0.0f}, mx);
    std::vector<rigid::Shape*>& shapes = SensedShapes();
    pScene->overlapCapsuleShapes(ToNxVec3(p0), ToNxVec3(p1), kCapsuleRadius, kSensedGroups, shapes);
    for (rigid::Shape* pShape : shapes) {
        CPhysActor* pOther = api.GetRegisteredActor(&pShape->getActor());
        if (!pOther || pOther == pActor)
            continue;
        if (pShape->getGroup() == PhysicsAPI::GROUP_NAVAL) {
            if (!IsOwnHull(pOther))
                QueueHullContact();
            continue;
        }
        QueueBlastOnce(pOther);
    }
    shapes.clear();
}
