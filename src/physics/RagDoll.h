#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"
#include "physics/PhysModel.h"

class IRagDollSkeleton;

// The limp body of a person: a physics model whose actors carry the names of
// the skeleton's bones (one of them "Hips") and which drives the skeleton.
class CRagDoll : public CPhysModel {
public:
    static constexpr int kCollisionGroup = 22;
    static constexpr float kPickDistance = 1000.0f;

    CRagDoll();

    // Places every actor named after a bone where the mesh last posed it.
    void AttachToMesh(IRagDollSkeleton* pMesh);
    // Stands the mesh at the hips actor and poses its bones from the actors.
    void Update();
    // The index of this rag doll's actor that a ray hits first, -1 when the
    // closest hit in the group is none of this rag doll's.
    int PickActor(const float3& vOrigin, const float3& vDirection) const;
    void SetLinearVelocity(const float3& v);

    IRagDollSkeleton* m_pMesh = nullptr;
    float4x3 m_matInvHips = float4x3::Identity();

private:
    void UpdateSkeleton(const void* pEntry, const float4x3* pLocal, float4x3* pOutput, const float4x3& mxParent);
};
