#pragma once
#include <string>

// The rocky island of the missions: a flat-topped hill (the blended
// terrain), the sea floor round it and a surf strip in its "MAIN" object, a
// "TREE" polygon laying the vegetation map over the top, and the terrain's
// layer, blend, normal and vegetation textures. False (said) when a file
// cannot be written.
bool SaveIslandMeshes(const std::string& folder);

// The iceberg of the missions: an ice block with a "main" subset in its
// "MAIN" object, and its side, top and normal textures.
bool SaveIcebergMeshes(const std::string& folder);

// The two tree kinds the island forests draw as impostors, with their
// textures, in "ENVIRONMENTS/LAND/Items".
bool SaveTreeBranches(const std::string& folder);
