#pragma once
#include "weapons/ProjectileLaunch.h"

// The projectiles the game's barrels make, by ammunition class; registered
// at start-up. Classes whose projectile does not exist yet make nothing.
class WeaponProjectileLaunchers final : public ProjectileLaunchers {
public:
    CAbstractInteractiveObject* Launch(uint32_t dwClass, const ProjectileLaunch& launch) override;
};
