#include "physics/PhysJoint.h"

#include "platform/rigid/Joint.h"
#include "platform/rigid/Scene.h"

CPhysJoint::~CPhysJoint() { Release(); }

void CPhysJoint::Attach(rigid::Joint* pJoint)
{
    Release();
    m_pJoint = pJoint;
    if (m_pJoint)
        m_pJoint->userData = this;
}

void CPhysJoint::Release()
{
    if (!m_pJoint)
        return;
    m_pJoint->userData = nullptr;
    rigid::Scene::releaseJoint(m_pJoint);
    m_pJoint = nullptr;
}
