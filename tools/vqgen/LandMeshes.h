#pragma once
// The test coast's land piece: a hill rising from the sea bottom, its
// triangles sorted by height into the land's layers.

#include <string>

// Writes "LAND/Test/1.vq" below the game-data folder; false when it cannot.
bool SaveLandMeshes(const std::string& folder);
