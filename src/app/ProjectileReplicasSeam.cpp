#include "app/ProjectileReplicasSeam.h"

#include "net/NetSystem.h"
#include "net/NetTorpedoSyncObject.h"

IProjectileSyncObject* ProjectileReplicasSeam::CreateTorpedoReplica(CTorpedo& torpedo)
{
    Net::NetSystem* pSystem = Net::NetSystem::updating();
    if (!pSystem)
        pSystem = &m_system;
    if (!(pSystem->isAuthority() || pSystem->isClient()))
        return nullptr;
    return Net::NetTorpedoSyncObject::Create(pSystem->getObjectList(), torpedo);
}
