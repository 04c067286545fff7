#pragma once
// The test coast's dressing: the item, tree, grass and stone meshes, their
// textures, the items' probability map and the surf frames.

#include <string>

// Writes them below the game-data folder; false when any cannot be written.
bool SaveLandDressing(const std::string& folder);
