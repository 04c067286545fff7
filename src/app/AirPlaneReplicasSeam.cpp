/*
 * Creates an aircraft's replica only on the authority, asking the system now updating, or the
 * given one if there is none.
 */
#include "app/AirPlaneReplicasSeam.h"

#include "net/NetAirSyncObject.h"
#include "net/NetSystem.h"

void AirPlaneReplicasSeam::CreateReplica(CAirPlane& airplane, const StringA& sType)
{
    Net::NetSystem* pSystem = Net::NetSystem::updating();
    if (!pSystem)
        pSystem = &m_system;
    if (pSystem->isAuthority())
        Net::NetAirSyncObject::Create(pSystem->getObjectList(), airplane, sType);
}
