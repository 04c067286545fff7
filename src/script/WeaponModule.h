#pragma once

// The own body of "_weapon": the projectile classes that exist ("Torpedo", "AirBomb") and
// "WeaponObject" with its targeting, fire, ammunition and timing members and
// its three signals.
void RegisterWeaponModule();
