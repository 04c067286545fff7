#pragma once
// The tactical map's flat meshes: the unit disc its detection areas are
// drawn with.

#include <string>

// Writes "GUI/detector.vq" below the game-data folder; false when it cannot.
bool SaveMapMeshes(const std::string& folder);
