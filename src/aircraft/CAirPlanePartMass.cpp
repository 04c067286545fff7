/*
 * Works out mass, centre of mass and moments of inertia for a part together with the parts hanging
 * on it. ComputeMassProperties descends first, so each child is finished before it is folded into
 * its parent's running totals. BroadcastMass then overwrites the tree mass and centre down the
 * tree with one common value, so it belongs after the computation.
 */
#include "aircraft/CAirPlanePart.h"

#include "aircraft/CAirPlaneComponent.h"

#include "physics/PhysActor.h"

#include <cmath>

namespace {

// Per axis, the mass times the squared offset in the two other axes.
float3 ParallelAxisTerm(float fMass, const float3& d)
{
    return float3{d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y} * fMass;
}

} // namespace

void CAirPlane::CPart::ComputeMassProperties()
{
    SPhysParams& p = m_PhysParams;
    if (const CPhysActor* pActor = GetActor()) {
        p.m_fMass = pActor->GetMass();
        p.m_vcTreeInertia = pActor->GetMassSpaceInertiaTensor();
        p.m_vcTreeCenter = pActor->GetCMassLocalPosition();
    }
    p.m_fTreeMass = p.m_fMass;
    for (CPart* pChild : m_vecPeople) {
        pChild->ComputeMassProperties();
        if (!pChild->GetActor())
            continue;
        const SPhysParams& c = pChild->m_PhysParams;
        const float m1 = p.m_fTreeMass;
        const float m2 = c.m_fTreeMass;
        const float3 c1 = p.m_vcTreeCenter;
        const float3 c2 = c.m_vcTreeCenter + pChild->m_mxMount.Translation();
        const float M = m1 + m2;
        // Keeps the division below finite when both masses are zero; copysign preserves the sign
        // of M.
        const float fGuard = std::copysign(std::max(std::fabs(M), 1e-20f), M);
        // The centre moves towards the child by its share of the mass: 300 at z = 0 and 100 at z =
        // 4 give 4 * 100 / 400 = 1.
        const float3 vcCenter = c1 + (c2 - c1) * (m2 / fGuard);
        p.m_vcTreeInertia = p.m_vcTreeInertia + c.m_vcTreeInertia + ParallelAxisTerm(m1, c1 - vcCenter) +
                            ParallelAxisTerm(m2, c2 - vcCenter);
        p.m_fTreeMass = M;
        p.m_vcTreeCenter = vcCenter;
    }
    // Applied after the children are summed, so a non-zero value replaces the whole tree's moment
    // on that axis.
    const float3& f = p.m_vcFakeInertiaMoment;
    if (f.x != 0.0f)
        p.m_vcTreeInertia.x = f.x;
    if (f.y != 0.0f)
        p.m_vcTreeInertia.y = f.y;
    if (f.z != 0.0f)
        p.m_vcTreeInertia.z = f.z;
}

void CAirPlane::CPart::BroadcastMass(float fMass, const float3& vcCenter)
{
    float3 c = vcCenter;
    if (std::fabs(c.x) < 0.01f)
        c.x = 0.0f;
    m_PhysParams.m_fTreeMass = fMass;
    m_PhysParams.m_vcTreeCenter = c;
    for (CComponent* pComponent : m_vecComponent)
        pComponent->OnMassChanged(fMass, c);
    for (CPart* pChild : m_vecPeople)
        pChild->BroadcastMass(fMass, vcCenter);
}
