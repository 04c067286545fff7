/*
 * Reports a broken joint to up to three listeners in turn: the first actor, the second actor and
 * the joint's wrapper. One info record is reused, with pActor and pOther swapped so that each
 * actor sees itself as pActor.
 */
#include "physics/UserNotify.h"

#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysJoint.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Joint.h"

bool CUserNotify::onJointBreak(float breakingImpulse, rigid::Joint& joint)
{
    PhysicsAPI& api = PhysicsAPI::Instance();
    PhysJointBreakInfo info;
    info.pJoint = &joint;
    info.fImpulse = breakingImpulse;
    CPhysActor* pFirst = api.GetRegisteredActor(joint.getActor(0));
    CPhysActor* pSecond = api.GetRegisteredActor(joint.getActor(1));
    if (pFirst) {
        info.pActor = pFirst;
        info.pOther = pSecond;
        pFirst->m_sigJointBreak.emit(info);
    }
    if (pSecond) {
        info.pActor = pSecond;
        info.pOther = pFirst;
        pSecond->m_sigJointBreak.emit(info);
    }
    if (auto* pWrapper = static_cast<CPhysJoint*>(joint.userData)) {
        // Cleared before the emit, so listeners already find the wrapper without its joint;
        // info.pJoint still points to it.
        pWrapper->m_pJoint = nullptr;
        pWrapper->m_sigBreak.emit(info);
    }
    return true;
}
