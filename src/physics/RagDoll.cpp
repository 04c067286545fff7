/*
 * Couples physics actors to a skeleton in both directions. AttachToMesh comes first: it stores the
 * mesh, builds the node-to-actor map and pushes the mesh's pose into the actors. Update then runs
 * the other way, moving the mesh to the hips actor and rewriting its object-space matrices in a
 * recursive walk that reads m_matInvHips.
 */
#include "physics/RagDoll.h"

#include "core/Logger.h"
#include "physics/GuardedMath.h"
#include "physics/PhysActor.h"
#include "physics/PhysicsAPI.h"
#include "physics/RagDollSkeleton.h"
#include "platform/rigid/Descs.h"

CRagDoll::CRagDoll() : CPhysModel(kCollisionGroup) {}

void CRagDoll::AttachToMesh(IRagDollSkeleton* pMesh)
{
    m_pMesh = pMesh;
    if (!pMesh)
        return;
    BuildNodeMap(*pMesh);
    const float4x3 W = pMesh->GetWorldMatrix();
    const float4x3* pNodes = pMesh->GetObjectNodeMatrices();
    const uint32_t nNodes = pMesh->GetNodeCount();
    for (uint32_t i = 0; pNodes && i < nNodes && size_t(i) + 1 < m_vecNodeToActor.size(); ++i) {
        // Slots are shifted by one: node i is looked up at i + 1, as in UpdateSkeleton.
        const uint16_t a = m_vecNodeToActor[i + 1];
        if (a != kNoActor && a < m_vecActors.size())
            m_vecActors[a]->SetGlobalPose(pNodes[i] * W);
    }
}

void CRagDoll::Update()
{
    if (!m_pMesh)
        return;
    const int nHips = FindActorIndex("Hips");
    if (nHips < 0) {
        Logger::Instance().Log(Logger::Error, "PHYSICS/RagDoll", __LINE__, "Rag doll \"%s\" has no \"Hips\" actor",
                               m_sName.c_str());
        // With the mesh dropped, later calls return at the first test, so the error is logged once
        // per attach.
        m_pMesh = nullptr;
        return;
    }
    const float4x3 H = m_vecActors[size_t(nHips)]->GetGlobalPose();
    m_pMesh->SetWorldPlacement(H);
    // Must be set before the walk, which makes actor poses relative to the hips; the hips bone
    // itself gets H * H^-1, the identity.
    m_matInvHips = GuardedAffineInverse(H);
    if (const void* pRoot = m_pMesh->GetHierarchyRoot())
        UpdateSkeleton(pRoot, m_pMesh->GetLocalNodeMatrices(), m_pMesh->GetObjectNodeMatrices(), float4x3::Identity());
}

void CRagDoll::UpdateSkeleton(const void* pEntry, const float4x3* pLocal, float4x3* pOutput,
                              const float4x3& mxParent)
{
    const int k = m_pMesh->GetHierarchyNodeIndex(pEntry);
    const uint32_t nChildren = m_pMesh->GetHierarchyChildCount(pEntry);
    if (k < 0 || uint32_t(k) >= m_pMesh->GetNodeCount() || !pLocal || !pOutput) {
        // An entry without a usable node writes nothing and passes its parent's matrix on to its
        // children unchanged.
        for (uint32_t c = 0; c < nChildren; ++c)
            UpdateSkeleton(m_pMesh->GetHierarchyChild(pEntry, c), pLocal, pOutput, mxParent);
        return;
    }
    const uint16_t a = size_t(k) + 1 < m_vecNodeToActor.size() ? m_vecNodeToActor[size_t(k) + 1] : kNoActor;
    if (a != kNoActor && a < m_vecActors.size())
        pOutput[k] = m_vecActors[a]->GetGlobalPose() * m_matInvHips;
    else
        pOutput[k] = pLocal[k] * mxParent;
    // Children come last because bones without an actor build on the pOutput[k] just written.
    for (uint32_t c = 0; c < nChildren; ++c)
        UpdateSkeleton(m_pMesh->GetHierarchyChild(pEntry, c), pLocal, pOutput, pOutput[k]);
}

int CRagDoll::PickActor(const float3& vOrigin, const float3& vDirection) const
{
    const float3 vDir = vDirection * SafeReciprocal(Length(vDirection));
    rigid::RaycastHit hit;
    // The mask is the single bit 1 << 22. Another rag doll in that group can be the closest hit,
    // and then the result is -1 even if this one lies behind it.
    const CPhysActor* pHit =
        PhysicsAPI::Instance().RaycastClosest(vOrigin, vDir, kPickDistance, 1u << kCollisionGroup, hit);
    for (size_t i = 0; pHit && i < m_vecActors.size(); ++i)
        if (m_vecActors[i] == pHit)
            return int(i);
    return -1;
}

void CRagDoll::SetLinearVelocity(const float3& v)
{
    for (CPhysActor* pActor : m_vecActors)
        pActor->SetLinearVelocity(v);
}
