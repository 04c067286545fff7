#pragma once
// The physics model of a land piece: its collision level's triangles as one
// static triangle-mesh body in the land's collision group.

namespace PVQ {
struct Container;
}
class XMesh;

namespace landphysics {

// The land's collision group: vessels and aircraft run into it.
constexpr int kLandGroup = 12;

// Fills the container with the model; false when the piece has no triangle
// with three readable corners.
bool BuildLandPhysicsModel(const XMesh& mesh, PVQ::Container& container);

} // namespace landphysics
