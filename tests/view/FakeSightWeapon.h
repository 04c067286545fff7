#pragma once
// A sight weapon whose state the test sets, recording what it is asked to aim at.
#include "view/ISightWeapon.h"

#include <vector>

namespace viewtest {

class FakeSightWeapon : public ISightWeapon {
public:
    bool IsDeviceBusy() const override { return bBusy; }
    bool HasAmmo() const override { return bAmmo; }
    bool AimAt(const float3& vcDirection, bool bZoomed, float3& vcReached) override {
        aims.push_back(vcDirection);
        zooms.push_back(bZoomed);
        vcReached = bReaches ? vcDirection : vcLimit;
        return bReaches;
    }

    bool bBusy = false;
    bool bAmmo = true;
    bool bReaches = true;
    float3 vcLimit{0.0f, 0.0f, 1.0f};
    std::vector<float3> aims;
    std::vector<bool> zooms;
};

} // namespace viewtest
