#include "physics/TriggerEventReport.h"

#include "physics/PhysicsAPI.h"

void CTriggerEventReport::onTrigger(rigid::Shape&, rigid::Shape&, uint32_t)
{
    PhysicsAPI& api = PhysicsAPI::Instance();
    api.EnterCallback();
    api.LeaveCallback();
}
