/*
 * Ties a wrapper to a library joint through the joint's user data, which Attach sets and Release
 * clears, so a wrapper holds at most one library joint at a time.
 */
#include "physics/PhysJoint.h"

#include "physics/PVQRecords.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Joint.h"
#include "platform/rigid/Scene.h"

CPhysJoint::CPhysJoint(rigid::Joint* pJoint) { Attach(pJoint); }

CPhysJoint::~CPhysJoint() { Release(); }

void CPhysJoint::Create(const PVQ::Joint& desc, CPhysActor*, CPhysActor*) { m_sName = desc.rigidBody2; }

void CPhysJoint::Attach(rigid::Joint* pJoint)
{
    // The joint held before goes back to its scene first, since overwriting the pointer would lose
    // it.
    Release();
    m_pJoint = pJoint;
    if (m_pJoint)
        m_pJoint->userData = this;
}

void CPhysJoint::Release()
{
    if (!m_pJoint)
        return;
    // The back pointer is cleared while the joint still exists; after releaseJoint the joint must
    // not be touched.
    m_pJoint->userData = nullptr;
    rigid::Scene::releaseJoint(m_pJoint);
    m_pJoint = nullptr;
}

void CPhysJoint::GetJointActors(CPhysActor*& pFirst, CPhysActor*& pSecond) const
{
    pFirst = pSecond = nullptr;
    if (!m_pJoint)
        return;
    const PhysicsAPI& api = PhysicsAPI::Instance();
    pFirst = api.GetRegisteredActor(m_pJoint->getActor(0));
    pSecond = api.GetRegisteredActor(m_pJoint->getActor(1));
}

StringA CPhysJoint::GetEditorCaption() const
{
    const unsigned long long address = reinterpret_cast<uintptr_t>(this);
    if (m_sName.IsEmpty())
        return FormatString("$unnamed [CPhysJoint] (0x%llx)", address);
    return FormatString("%s [CPhysJoint] (0x%llx)", m_sName.c_str(), address);
}
