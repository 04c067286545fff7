#pragma once
#include <string>

// The ambient groups' meshes under GROUPS: the barrel and box parts of
// floating debris (also their fragments), and the gull and the dolphin with
// a bind pose as animation 0 and their wing or tail beat as animation 1.
bool SaveGroupMeshes(const std::string& folder);
