#pragma once
#include <string>

// The rocky island of the missions: a flat-topped hill (the blended
// terrain), the sea floor round it and a surf strip in its "MAIN" object, a
// "TREE" polygon laying the vegetation map over the top, and the terrain's
// layer, blend, normal and vegetation textures. False (said) when a file
// cannot be written.
bool SaveIslandMeshes(const std::string& folder);
