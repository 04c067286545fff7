#pragma once
#include <string>

// The searchlight: the lamp drum in two levels of detail with its "light"
// locator at the lens, and the shared beam that searchlights hang there.
bool SaveSearchlightMeshes(const std::string& folder);
