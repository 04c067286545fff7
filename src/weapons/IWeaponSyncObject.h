#pragma once
#include "core/Vector.h"

#include <cstdint>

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
};
