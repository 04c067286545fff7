#pragma once
// A path map from its mesh: the mesh's nodes, posed by its "Default"
// animation at time 0 over the node tree from the identity, and the
// waypoint records of its file.
#include "crew/CPathMap.h"

#include <memory>

class CSceneObject;
class XMesh;

// The name and world transform of every node of the mesh, by node index.
PathMeshNodes PathMeshNodesOf(const CSceneObject& mesh);
// The walk graph of a read mesh. Its levels are dropped first: only the
// nodes and the waypoints are wanted.
std::unique_ptr<CPathMap> BuildPathMap(XMesh& mesh);
// The walk graph of a path-map mesh file, found through the search folders.
// A missing or broken file is logged by the reader and gives a map without
// nodes, so that no route can be found on it.
std::unique_ptr<CPathMap> LoadPathMap(const StringA& sFile);
