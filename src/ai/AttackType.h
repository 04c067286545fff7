#pragma once
#include <cstdint>

namespace NAI {

// The rows of an attack control and of its weapon states.
enum AttackType : int32_t {
    AttackNone = 0,
    AttackLightGun = 1,
    AttackFlakGun = 2,
    AttackHeavyGun = 3,
    AttackRocket = 4,
    AttackTorpedo = 5,
    AttackBomb = 6,
    AttackAll = 7,
};

} // namespace NAI
