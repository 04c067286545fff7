#pragma once
#include <string>

// The waypoint buoy of the tactical view's routes, GUI/buy.vq with its
// texture.
bool SaveBuoyMesh(const std::string& folder);
