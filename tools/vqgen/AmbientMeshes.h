#pragma once
#include <string>

// The ambient swarms' meshes: floating garbage (a crate and a plank drawn
// many to a call by the clone effect) and the splinters it breaks into,
// with their wood texture.
bool SaveAmbientMeshes(const std::string& folder);
