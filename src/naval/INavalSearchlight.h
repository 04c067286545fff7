#pragma once
#include "world/ISocketHeld.h"

class CNavalComponent;

// What a vessel's searchlight socket and cabin need of the searchlight they
// carry, beyond what any socket needs (its turret and its two meshes). The
// weapons' searchlight implements it and registers its kind in
// CNavalSearchlightSocket::Items().
class INavalSearchlight : public ISocketHeld {
public:
    // The yaw its owner's camera turns from (the socket's park yaw).
    virtual void SetReferenceYaw(float fYaw) = 0;
    // The cabin the light stands on; null on a socket.
    virtual void SetCabin(CNavalComponent* pCabin) = 0;
    // Its vessel died: the light flickers and goes out.
    virtual void StartDying() = 0;
    virtual bool IsSwitchedOn() const = 0;
    // On (unless it is dead) or off, the peers told.
    virtual void SwitchLight(bool bOn) = 0;

protected:
    ~INavalSearchlight() = default;
};
