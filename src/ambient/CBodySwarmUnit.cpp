/*
 * Builds, suspends and tears down the one sphere actor behind a swarm unit. A derived kind calls
 * CreateSphereBody, then connects its handlers to the three connections; Suspend switches actor
 * and handlers together, and ReleasePhysics undoes it all.
 */
#include "ambient/CBodySwarmUnit.h"

#include "physics/PhysActor.h"
#include "physics/PhysModel.h"
#include "physics/PhysShape.h"

CBodySwarmUnit::~CBodySwarmUnit()
{
    ReleasePhysics();
}

CPhysActor* CBodySwarmUnit::GetActor() const
{
    return m_pPhysics ? m_pPhysics->GetActor(0) : nullptr;
}

CPhysActor* CBodySwarmUnit::CreateSphereBody(int nGroup, float fRad, CPhysShape** ppShape)
{
    m_pPhysics = std::make_unique<CPhysModel>(nGroup);
    m_pPhysics->SetCollisionGroup(nGroup);
    CPhysActor* pActor = m_pPhysics->AddActor(false);
    // The model stays held after this failure, so HasPhysics is true while GetActor has no actor
    // to give.
    if (!pActor)
        return nullptr;
    pActor->SetCollisionGroup(nGroup);
    CPhysShape* pShape = pActor->CreateSphereShape(float3{}, fRad);
    if (ppShape)
        *ppShape = pShape;
    pActor->SetBuoyancy(false);
    return pActor;
}

void CBodySwarmUnit::ReleasePhysics()
{
    // Handlers go first, so none can call into the unit while its model is being released.
    m_connStep.disconnect();
    m_connContact.disconnect();
    m_connHit.disconnect();
    if (m_pPhysics)
        m_pPhysics->Release();
    m_pPhysics.reset();
}

void CBodySwarmUnit::Suspend(bool bSuspend)
{
    if (CPhysActor* pActor = GetActor()) {
        if (bSuspend) {
            pActor->PutToSleep();
            pActor->SetCollision(false);
        } else {
            pActor->SetCollision(true);
            pActor->WakeUp();
        }
    }
    m_connStep.block(bSuspend);
    m_connContact.block(bSuspend);
    m_connHit.block(bSuspend);
}
