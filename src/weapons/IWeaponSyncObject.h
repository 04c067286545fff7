#pragma once
#include "core/Vector.h"
#include "weapons/NetShotRecord.h"

#include <cstdint>

class CAbstractInteractiveObject;

// The weapon's copy in a network game. A launcher's shot is decided by the
// server: it announces its own shots and grants a client's request, which
// comes back to the barrel as FireGranted. Gun shells go to the peers, whose
// replicas replay them through FireRemote.
class IWeaponSyncObject {
public:
    virtual ~IWeaponSyncObject() = default;
    virtual void AnnounceShot(int32_t nDevice, int32_t nBarrel, float fTime) = 0;
    virtual void RequestShot(int32_t nDevice, int32_t nBarrel, float fTime) = 0;
    virtual void SendShot(int32_t nDevice, int32_t nBarrel, uint16_t wCounter, float fTime, const float3& vcVelocity,
                          const float3& vcPosition) = 0;
    // A client's copy of a granted shot waits for the server's projectile
    // of the same key to bind it.
    virtual void DeferShot(const NetShotRecord& shot, CAbstractInteractiveObject& projectile)
    {
        (void)shot;
        (void)projectile;
    }
    // A client's player asks the server to reload.
    virtual void RequestReload() {}
    // A clip of the weapon's list has been filled: the server tells its
    // count and the stock left.
    virtual void ClipReloaded(int32_t nClip) { (void)nClip; }
    // The weapon starts firing: the server tells every clip's count, a
    // client's player asks for them.
    virtual void FireStarted() {}
};
