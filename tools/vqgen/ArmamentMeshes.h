#pragma once
#include <string>

// The mounts of the crewed guns the fleet carries: the torpedo boat's twin
// machine guns and the light flak gun, each with the post its gunner stands
// at behind the breech.
bool SaveArmamentMeshes(const std::string& folder);
