#pragma once
#include <string>

// The walk graphs of the vessels' decks: a node per walking point, each
// posed by the "Default" animation, and the waypoint records that give the
// nodes their kinds (doors, hatches, ladders, stairs, diving rails and
// points) and their links. Written beside the hulls as "paths.vq".
bool SaveDeckPathMeshes(const std::string& folder);
