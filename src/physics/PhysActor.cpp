#include "physics/PhysActor.h"

#include "physics/PhysConvert.h"
#include "physics/PhysShape.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Actor.h"
#include "platform/rigid/Scene.h"

namespace {

constexpr float kPlaceholderRadius = 2.0f;

bool IsFinite3(const float3& v) { return IsValidFloat3(v); }

} // namespace

CPhysActor::CPhysActor(int nCollisionGroup, bool bKinematic, bool bDynamic)
    : m_nCollisionGroup(nCollisionGroup), m_bInterpolated(bDynamic)
{
    rigid::ActorDesc desc;
    desc.group = nCollisionGroup;
    desc.density = 0.0f;
    desc.userData = this;
    rigid::BodyDesc body;
    if (bDynamic) {
        body.mass = 1.0f;
        body.massSpaceInertia = {1.0f, 1.0f, 1.0f};
        if (bKinematic)
            body.flags |= rigid::BodyKinematic;
        desc.body = &body;
    } else {
        rigid::ShapeDesc sphere;
        sphere.type = rigid::ShapeType::Sphere;
        sphere.radius = kPlaceholderRadius;
        sphere.group = 0;
        desc.shapes.push_back(sphere);
        m_bPlaceholderShape = true;
    }
    PhysicsAPI& api = PhysicsAPI::Instance();
    m_pActor = api.CreateActor(desc);
    api.RegisterActor(this);
}

CPhysActor::~CPhysActor() { ReleaseActor(); }

void CPhysActor::ReleaseActor()
{
    for (CPhysShape* pShape : m_listShapes)
        delete pShape;
    m_listShapes.clear();
    PhysicsAPI& api = PhysicsAPI::Instance();
    if (m_pActor) {
        m_pActor->userData = nullptr;
        api.ReleaseActor(m_pActor);
        m_pActor = nullptr;
    }
    api.UnregisterActor(this);
}

CPhysShape* CPhysActor::GetShape(uint32_t nIndex) const
{
    return nIndex < m_listShapes.size() ? m_listShapes[nIndex] : nullptr;
}

CPhysShape* CPhysActor::AdoptShape(CPhysShape* pShape)
{
    m_listShapes.push_back(pShape);
    DisablePlaceholderShape();
    return pShape;
}

void CPhysActor::DisablePlaceholderShape()
{
    if (!m_bPlaceholderShape)
        return;
    m_bPlaceholderShape = false;
    if (m_pActor && m_pActor->getNbShapes() > 0)
        PhysicsAPI::Instance().DisableShape(m_pActor->getShape(0));
}

CPhysShape* CPhysActor::CreatePlaneShape(const float3& vNormal, float fDistance)
{
    if (!m_pActor)
        return nullptr;
    rigid::ShapeDesc desc;
    desc.type = rigid::ShapeType::Plane;
    desc.normal = ToNxVec3(vNormal);
    desc.distance = fDistance;
    desc.group = m_nCollisionGroup;
    rigid::Shape* pShape = m_pActor->createShape(desc);
    if (!pShape)
        return nullptr;
    return AdoptShape(new CPlaneShape(this, pShape));
}

bool CPhysActor::IsImmovable() const
{
    return !m_pActor || !m_pActor->isDynamic() || m_pActor->readBodyFlag(rigid::BodyKinematic);
}

void CPhysActor::AddForce(const float3& vForce, rigid::ForceMode mode)
{
    if (IsImmovable() || !IsFinite3(vForce))
        return;
    if (m_bLocked) {
        m_vPendingForce += vForce;
        PhysicsAPI::Instance().SetActorFlag(this, 0, true);
        return;
    }
    m_pActor->addForce(ToNxVec3(vForce), mode, true);
}

void CPhysActor::AddForceAtPos(const float3& vForce, const float3& vPos, rigid::ForceMode mode)
{
    if (!IsFinite3(vForce) || !IsFinite3(vPos) || IsImmovable())
        return;
    if (m_bLocked) {
        const float3 vCentre = FromNxVec3(m_pActor->getCMassGlobalPosition());
        m_vPendingTorque += Cross(vPos - vCentre, vForce);
        m_vPendingForce += vForce;
        PhysicsAPI& api = PhysicsAPI::Instance();
        api.SetActorFlag(this, 0, true);
        api.SetActorFlag(this, 1, true);
        return;
    }
    m_pActor->addForceAtPos(ToNxVec3(vForce), ToNxVec3(vPos), mode, true);
}

void CPhysActor::AddTorque(const float3& vTorque)
{
    if (!IsImmovable() && IsFinite3(vTorque))
        m_pActor->addTorque(ToNxVec3(vTorque));
}

void CPhysActor::AddLocalTorque(const float3& vTorque)
{
    if (!IsImmovable() && IsFinite3(vTorque))
        m_pActor->addLocalTorque(ToNxVec3(vTorque));
}

void CPhysActor::AddLocalForce(const float3& vForce)
{
    if (!IsImmovable() && IsFinite3(vForce))
        m_pActor->addLocalForce(ToNxVec3(vForce));
}

void CPhysActor::AddForceAtLocalPos(const float3& vForce, const float3& vLocalPos)
{
    if (!IsImmovable() && IsFinite3(vForce) && IsFinite3(vLocalPos))
        m_pActor->addForceAtLocalPos(ToNxVec3(vForce), ToNxVec3(vLocalPos));
}

void CPhysActor::AddLocalForceAtLocalPos(const float3& vForce, const float3& vLocalPos)
{
    if (!IsImmovable() && IsFinite3(vForce) && IsFinite3(vLocalPos))
        m_pActor->addLocalForceAtLocalPos(ToNxVec3(vForce), ToNxVec3(vLocalPos));
}

void CPhysActor::SetLinearVelocity(const float3& v)
{
    if (!IsImmovable() && IsFinite3(v))
        m_pActor->setLinearVelocity(ToNxVec3(v));
}

void CPhysActor::SetAngularVelocity(const float3& w)
{
    if (!IsImmovable() && IsFinite3(w))
        m_pActor->setAngularVelocity(ToNxVec3(w));
}

float4x3 CPhysActor::GetGlobalPoseSDK() const
{
    return m_pActor ? FromNxMat34(m_pActor->getGlobalPose()) : float4x3::Identity();
}

float3 CPhysActor::GetLinearVelocitySDK() const
{
    return m_pActor ? FromNxVec3(m_pActor->getLinearVelocity()) : float3{};
}

void CPhysActor::SetGlobalPose(const float4x3& mx)
{
    if (m_pActor)
        m_pActor->setGlobalPose(ToNxMat34(mx));
}

void CPhysActor::SetGlobalPosition(const float3& v)
{
    if (m_pActor && IsFinite3(v))
        m_pActor->setGlobalPosition(ToNxVec3(v));
}

void CPhysActor::PreStep(float fStep)
{
    if (PhysicsAPI::Instance().IsInterpolating() && m_bInterpolated) {
        m_mxPrevPose = GetGlobalPoseSDK();
        m_vPrevVelocity = GetLinearVelocitySDK();
    } else {
        m_bHasInterpolation = false;
    }
    m_sigPreStep.emit(this, fStep);
}

void CPhysActor::UpdateBuoyancy(float fStep)
{
    (void)fStep;
    if (IsImmovable() || !m_bBuoyancy || m_pActor->isSleeping())
        return;
    BuoyancyResult result;
    const bool bInWater = false;
    m_sigBuoyancy.emit(result);
    if (!m_bInWater && bInWater)
        m_sigEnterWater.emit(result);
    m_bInWater = bInWater;
}

void CPhysActor::PostStep(bool& bForce, bool& bTorque)
{
    if (PhysicsAPI::Instance().IsInterpolating() && m_bInterpolated) {
        m_bHasInterpolation = true;
        m_mxCurPose = GetGlobalPoseSDK();
        m_vCurVelocity = GetLinearVelocitySDK();
    }
    m_bLocked = false;
    if (bForce) {
        AddForce(m_vPendingForce, rigid::ForceMode::Force);
        m_vPendingForce = {};
        bForce = false;
    }
    if (bTorque) {
        AddTorque(m_vPendingTorque);
        m_vPendingTorque = {};
        bTorque = false;
    }
}
