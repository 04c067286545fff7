/*
 * Turns a trigger callback of the physics library into a signal on the trigger's actor, keeping
 * the emit between EnterCallback and LeaveCallback.
 */
#include "physics/TriggerEventReport.h"

#include "physics/PhysActor.h"
#include "physics/PhysContactInfo.h"
#include "physics/PhysicsAPI.h"
#include "platform/rigid/Shape.h"

void CTriggerEventReport::onTrigger(rigid::Shape& triggerShape, rigid::Shape& otherShape, uint32_t status)
{
    PhysicsAPI& api = PhysicsAPI::Instance();
    api.EnterCallback();
    if (CPhysActor* pActor = api.GetRegisteredActor(&triggerShape.getActor())) {
        PhysTriggerInfo info;
        info.pActor = pActor;
        // May be null when the other actor is not registered; listeners must check it.
        info.pOther = api.GetRegisteredActor(&otherShape.getActor());
        info.nOtherGroup = otherShape.getGroup();
        info.dwStatus = status;
        pActor->m_sigTrigger.Emit(info);
    }
    api.LeaveCallback();
}
