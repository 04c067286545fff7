#pragma once
#include <string>

// The flock's bird (flapping "fly" and a held "hover") and the school's
// dolphin ("swim", "jump" and "accelerate"), skinned to a few bones, with
// their textures.
bool SaveAnimalMeshes(const std::string& folder);
