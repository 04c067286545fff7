#pragma once
#include <string>

// The vessels' small fittings: the transport's gun hatch, lifeboat, range
// finder, anemometer and smoke generator, the torpedo boat's cockpit with
// its radar set, and the radar's mark textures. False (said) when a file
// cannot be written.
bool SaveFittingMeshes(const std::string& folder);
