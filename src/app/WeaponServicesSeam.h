#pragma once
#include "weapons/WeaponServices.h"

namespace Net {
class NetSystem;
}

// What the weapons ask of the program: the network game's mode, from the
// network system, and the in-game screen's weapon selection.
class WeaponServicesSeam final : public WeaponServices {
public:
    explicit WeaponServicesSeam(const Net::NetSystem& system) : m_system(system) {}

    int32_t GetNetworkMode() const override;
    bool IsServerStarted() const override;
    bool GetSelectedWeapon(bool& bIsThis, const CWeaponObject* pWeapon) const override;

private:
    const Net::NetSystem& m_system;
};
