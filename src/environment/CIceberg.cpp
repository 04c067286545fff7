/*
 * Keeps an iceberg and its physics body at the same pose. Loading builds the mesh and parks the
 * body, attaching places and wakes it, and detaching parks it again. In each Update the first
 * actor's pose overwrites the local matrix, so a move made from outside has to be pushed to the
 * actors as well, which SetPosition and SetDirection do through PoseActors.
 */
#include "environment/CIceberg.h"

#include "config/FrameValues.h"
#include "config/ICamera.h"
#include "edax/RecordField.h"
#include "environment/CIcebergMesh.h"
#include "environment/CIslandMesh.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "view/CShadowMap.h"
#include "world/WorldObjectRegistry.h"

CIceberg::CIceberg() : CAbstractInteractiveObject(kIcebergGroup), m_desc(this)
{
    m_pTypeId = WorldTypeIds::kIceberg;
    WorldObjectRegistry::Register(WorldObjectRegistry::kIcebergs, this);
}

CIceberg::~CIceberg()
{
    WorldObjectRegistry::Unregister(WorldObjectRegistry::kIcebergs, this);
}

void CIceberg::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    RecordField(ar, static_cast<EdaxStruct&>(m_desc), "mesh_desc");
    RecordField(ar, m_fIcebergRadius, "bounding_radius");
}

CPhysActor* CIceberg::FirstActor() const
{
    // Null when there is no physics model, so callers test the result before use.
    return m_physModel ? m_physModel->GetActor(0) : nullptr;
}

void CIceberg::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // Created after the base class has loaded, because the mesh is built from m_desc.
    m_pMesh = new CIcebergMesh(m_desc);
    AttachChild(m_pMesh);
    if (CPhysActor* pActor = FirstActor()) {
        // The body stays asleep and without collision until OnAttached, so an iceberg outside the
        // scene is not run into.
        pActor->PutToSleep();
        pActor->SetCollision(false);
        pActor->SetBuoyancy(false);
        pActor->SetKinematic(true);
    }
}

void CIceberg::OnAttached(CAbstract3DObject* pParent)
{
    CAbstractInteractiveObject::OnAttached(pParent);
    CPhysActor* pActor = FirstActor();
    if (!pActor)
        return;
    pActor->SetCollision(true);
    // The body takes the object's pose before it wakes; otherwise the next Update would copy the
    // body's old pose back over m_mxLocal.
    pActor->SetGlobalPose(m_mxLocal);
    pActor->WakeUp();
}

void CIceberg::OnDetached(CAbstract3DObject* pParent)
{
    CAbstractInteractiveObject::OnDetached(pParent);
    if (CPhysActor* pActor = FirstActor()) {
        pActor->PutToSleep();
        pActor->SetCollision(false);
    }
}

bool CIceberg::Update(const float4x3& mParentWorld)
{
    // Done before the base update, so that the base works from the new local matrix.
    if (const CPhysActor* pActor = FirstActor())
        m_mxLocal = pActor->GetGlobalPose();
    return CAbstractInteractiveObject::Update(mParentWorld);
}

int32_t CIceberg::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    if (m_pMesh)
        CIslandMesh::OfferToLandDepth(camera, m_pMesh);
    const int32_t nResult = CAbstractInteractiveObject::AddToRenderCycle(camera, nVisibility, nLod);
    // Shadow casting needs a loaded mesh as well as the mesh object, and a pass with at least one
    // of the low four flag bits set.
    if ((camera.GetPassFlags() & 0xF) != 0 && m_pMesh && m_pMesh->GetMesh())
        CShadowMap::OfferLargeCaster(camera, *m_pMesh, m_pMesh->GetMeshBox());
    return nResult;
}

AABB CIceberg::GetPhysicsBounds() const
{
    // Without a mesh the box has coinciding corners and therefore no extent.
    if (!m_pMesh)
        return AABB(float3(), float3());
    return m_pMesh->GetMeshBox();
}

void CIceberg::SetPosition(const float3& p)
{
    CAbstractInteractiveObject::SetPosition(p);
    PoseActors();
}

void CIceberg::SetDirection(const float3& d)
{
    CAbstractInteractiveObject::SetDirection(d);
    PoseActors();
}

void CIceberg::PoseActors()
{
    if (!m_physModel)
        return;
    // Every actor receives the same pose, although Update reads back only the first.
    for (uint32_t i = 0; i < m_physModel->GetActorCount(); ++i)
        if (CPhysActor* pActor = m_physModel->GetActor(i))
            pActor->SetGlobalPose(m_mxLocal);
}
