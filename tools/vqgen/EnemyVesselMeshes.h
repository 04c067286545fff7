#pragma once
#include <string>

// The enemy's fast attack boat and its escort destroyer: each hull with the
// locators of its weapons and fittings, and their hull and deck textures.
bool SaveEnemyVesselMeshes(const std::string& folder);
