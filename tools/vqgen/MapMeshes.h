#pragma once
// The tactical map's flat meshes: the unit disc its detection areas are
// drawn with, and the outlines of the shipped land at the waterline.

#include <string>

// Writes "GUI/detector.vq", "GUI/FlatLand.vq" (the coast's hill) and
// "GUI/Rock.vq" (the rock island) below the game-data folder; false when
// it cannot.
bool SaveMapMeshes(const std::string& folder);
