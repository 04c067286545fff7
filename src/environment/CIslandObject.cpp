/*
 * Joins an island's terrain mesh, optional shore base, trees and physics body into one world
 * object, and enters it in the lists other systems search. Transfer reads the fields, LoadXml then
 * builds the children and registers the triangles, and OnAttached switches on collision and hit
 * reports. Small islands go into the world registry during loading, while large land joins the
 * environment on attachment. The destructor takes back each of these registrations. Moving or
 * turning the island also re-poses its physics actors and those of the base.
 */
#include "environment/CIslandObject.h"

#include "core/Logger.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "environment/CIslandMesh.h"
#include "environment/EnvironmentObject.h"
#include "environment/IslandTrees.h"
#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysicsAPI.h"
#include "physics/ProjectileHitReport.h"
#include "view/CShadowMap.h"
#include "world/CCompositeInteractiveObject.h"
#include "world/IslandTriangles.h"
#include "world/ItemFactoryTable.h"

#include <algorithm>

namespace islandobject {

// The environment a large land registered with, so that it can leave it.
CEnvironmentObject* RegisteredEnvironment(const CIslandObject& island)
{
    // Searches the current environment's own list instead of trusting the large-land flag, so an
    // island that never joined, or joined a different environment, gets null.
    CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent();
    if (!pEnvironment)
        return nullptr;
    for (uint32_t i = 0; i < pEnvironment->GetIslandCount(); ++i)
        if (pEnvironment->GetIsland(i) == &island)
            return pEnvironment;
    return nullptr;
}

// Gives every actor the same pose, and accepts a null model or empty actor slots.
void PoseModel(CPhysModel* pModel, const float4x3& mx)
{
    if (!pModel)
        return;
    for (uint32_t i = 0; i < pModel->GetActorCount(); ++i)
        if (CPhysActor* pActor = pModel->GetActor(i))
            pActor->SetGlobalPose(mx);
}

} // namespace islandobject

ItemFactoryTable& CIslandObject::BaseItems()
{
    // Created on the first call, so code that registers a factory during start-up finds the table
    // ready whatever the initialisation order.
    static ItemFactoryTable s_items;
    return s_items;
}

CIslandObject::CIslandObject() : CAbstractInteractiveObject(kLandGroup), m_desc(this)
{
    m_pTypeId = WorldTypeIds::kIsland;
}

CIslandObject::~CIslandObject()
{
    using namespace islandobject;
    // The flag records an actual registration, so an island destroyed before loading finished is
    // not removed from a list it never entered.
    if (m_bListed)
        WorldObjectRegistry::Unregister(WorldObjectRegistry::kIslands, this);
    IslandTriangles::Unregister(this);
    if (CEnvironmentObject* pEnvironment = RegisteredEnvironment(*this))
        pEnvironment->UnregisterIsland(this, m_pMesh);
    m_hitConnection.disconnect();
}

void CIslandObject::Transfer(EdaxArchive& ar)
{
    CAbstractInteractiveObject::Transfer(ar);
    RecordField(ar, static_cast<EdaxStruct&>(m_desc), "island_desc");
    RecordField(ar, m_fIslandRadius, "bounding_radius");
    RecordField(ar, m_bLargeLand, "large_land");
    RecordField(ar, m_sVegetationMeshName, "vegetation_mesh_name");
    transport(ar, m_pBase, "island_base", "island_base", 0);
    RecordField(ar, m_sPhysHeightfield, "phys_heightfield");
    RecordField(ar, m_fTreesPatchSize, "trees_patch_size");
    RecordField(ar, m_sTreeLayerTex[0], "tree_layer0_tex");
    RecordField(ar, m_sTreeLayerTex[1], "tree_layer1_tex");
    RecordField(ar, m_sTreeLayerTex[2], "tree_layer2_tex");
}

EdaxStruct* CIslandObject::CreateItem(const StringA& sClassId)
{
    // Class names match in any letter case. Other classes return null silently, while a known
    // class with no working factory is logged.
    StringA sLower = sClassId;
    sLower.MakeLower();
    if (sLower != StringA(kBaseClass))
        return nullptr;
    EdaxStruct* pBase = BaseItems().Create(sLower, *this);
    if (!pBase)
        Logger::Instance().Log(Logger::Error, kLogSource, __LINE__, "no shore base can be built yet");
    return pBase;
}

void CIslandObject::LoadXml(XmlDocument& doc)
{
    CAbstractInteractiveObject::LoadXml(doc);
    // The description must already be filled, so this follows the base class's load. The tree
    // layer below in turn needs this mesh.
    m_pMesh = new CIslandMesh(m_desc);
    AttachChild(m_pMesh);
    if (m_pBase)
        AttachChild(m_pBase);
    CreateTreeLayer();
    // Collision stays off until OnAttached has a place in the world to pose the body at. Buoyancy
    // is not switched back on there.
    if (CPhysActor* pActor = m_physModel ? m_physModel->GetActor(0) : nullptr) {
        pActor->SetCollision(false);
        pActor->SetBuoyancy(false);
    }
    if (m_pMesh->GetMesh())
        IslandTriangles::Register(this, m_pMesh->BuildTriangleSubsets());
    else
        IslandTriangles::RegisterWithoutMesh(this);
    // The flag stops a second load from listing the island twice.
    if (!m_bLargeLand && !m_bListed) {
        WorldObjectRegistry::Register(WorldObjectRegistry::kIslands, this);
        m_bListed = true;
    }
}

void CIslandObject::OnAttached(CAbstract3DObject* pParent)
{
    CAbstractInteractiveObject::OnAttached(pParent);
    if (CPhysActor* pActor = m_physModel ? m_physModel->GetActor(0) : nullptr) {
        pActor->SetCollision(true);
        pActor->SetGlobalPose(m_mxLocal);
        // Dropping the old connection first means a repeated attachment still delivers each hit
        // once.
        m_hitConnection.disconnect();
        m_hitConnection = pActor->m_sigBulletHit.connect(sigc::mem_fun(*this, &CIslandObject::OnPhysicsHit));
    }
    if (m_bLargeLand)
        if (CEnvironmentObject* pEnvironment = CEnvironmentObject::GetCurrent())
            pEnvironment->RegisterIsland(this, m_pMesh);
}

void CIslandObject::OnPhysicsHit(const ProjectileHitReport& report)
{
    // The base takes it in its own update, on the main thread.
    if (m_pBase)
        m_pBase->QueuePhysicsHit(report);
}

void CIslandObject::CreateTreeLayer()
{
    // Old trees go first, so calling this again after a change either rebuilds the layer or leaves
    // none.
    m_pTrees.reset();
    if (m_pMesh && m_pMesh->GetMesh() && m_pMesh->HasVegetation() && m_fTreesPatchSize > 0.0f)
        m_pTrees = std::make_unique<IslandTrees>(*this, m_fTreesPatchSize);
}

int32_t CIslandObject::AddToRenderCycle(ICamera& camera, int32_t nVisibility, int32_t nLod)
{
    if (m_pTrees && (camera.GetPassFlags() & 0xF) != 0)
        m_pTrees->UpdateInstances(camera);
    if (m_pMesh)
        CIslandMesh::OfferToLandDepth(camera, m_pMesh);
    const int32_t nResult = CAbstractInteractiveObject::AddToRenderCycle(camera, nVisibility, nLod);
    // Shadow casters are offered only when one of the low four pass bits is set; other passes end
    // here.
    if ((camera.GetPassFlags() & 0xF) == 0)
        return nResult;
    if (m_pMesh && m_pMesh->GetMesh())
        CShadowMap::OfferLargeCaster(camera, *this, m_pMesh->GetMeshBox());
    if (m_pBase) {
        const AABB box = m_pBase->GetPhysicsBounds();
        // Every axis needs a positive extent. A base box from (0, 0, 0) to (5, 0, 5) is flat in y
        // and is not offered as a caster.
        const bool bProper = box.m_vcMin.x < box.m_vcMax.x && box.m_vcMin.y < box.m_vcMax.y &&
                             box.m_vcMin.z < box.m_vcMax.z;
        if (bProper)
            CShadowMap::OfferLargeCaster(camera, *m_pBase, box);
    }
    return nResult;
}

AABB CIslandObject::GetPhysicsBounds() const
{
    // Without a mesh the mesh object's box is the empty one, whose corners
    // are far out: the island has no extent at all.
    if (!m_pMesh || !m_pMesh->GetMesh())
        return AABB(float3(), float3());
    return m_pMesh->GetMeshBox();
}

float CIslandObject::GetMaxHeight() const
{
    const AABB box = GetPhysicsBounds();
    // Takes the larger of both corners, so the result does not depend on their order. Without a
    // mesh the box is all zeros and the height is 0.
    return std::max(box.m_vcMin.y, box.m_vcMax.y);
}

float CIslandObject::GetGroundHeight(float x, float z) const
{
    if (!PhysicsAPI::HasInstance())
        return kNoGround;
    // Turns the island's own (x, z) into a world point, raised 500 along the island's up axis. For
    // an upright, unscaled island at sea level, the 600-long ray then reaches from 500 down to
    // -100.
    const float3 vcOrigin = m_mxLocal.Row(0) * x + m_mxLocal.Row(2) * z + m_mxLocal.Row(1) * kGroundProbeHeight +
                            m_mxLocal.Translation();
    rigid::RaycastHit hit;
    if (!PhysicsAPI::Instance().RaycastClosest(vcOrigin, float3(0.0f, -1.0f, 0.0f), kGroundProbeLength, kGroundMask,
                                               hit))
        return kNoGround;
    // Ground below -1 is reported as -1: a hit at -8 gives the same answer as no hit, while one at
    // 3.5 gives 3.5.
    return std::max(hit.worldImpact.y, kNoGround);
}

void CIslandObject::SetPosition(const float3& p)
{
    CAbstractInteractiveObject::SetPosition(float3(p.x, 0.0f, p.z));
    // Physics actors hold their own poses, so they must be updated after each change of m_mxLocal
    // or collisions would stay at the old place.
    PoseActors();
}

void CIslandObject::SetDirection(const float3& d)
{
    CAbstractInteractiveObject::SetDirection(d);
    PoseActors();
}

void CIslandObject::PoseActors()
{
    islandobject::PoseModel(m_physModel.get(), m_mxLocal);
    // The base's actors get the island's matrix with no offset of their own, so the two bodies
    // share one origin.
    if (m_pBase)
        islandobject::PoseModel(m_pBase->GetPhysModel(), m_mxLocal);
}

void CIslandObject::SetRelation(int32_t nRelation)
{
    CAbstractInteractiveObject::SetRelation(nRelation);
    // Passed on so that the base sides with its island; a base created later would not receive an
    // earlier call.
    if (m_pBase)
        m_pBase->SetRelation(nRelation);
}
