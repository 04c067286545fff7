#pragma once
#include "core/Vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class XMesh;

namespace Gui {

// The flat shape of a mesh as the tactical map draws it: every vertex of
// every subset of the first level as (x, z, u, v), and the subsets'
// triangle lists, each index moved past the vertices of the subsets before
// it.
struct MapFootprint {
    std::vector<float4> vertices;
    std::vector<uint32_t> indices;

    uint32_t triangleCount() const noexcept { return uint32_t(indices.size() / 3); }
};

// Fills the footprint from the mesh. A mesh the map cannot draw (an index
// count not divisible by three, an index past its subset's vertices, a
// stride of zero, an element past the stride, a stream that is not whole
// vertices, no position or no first texture coordinates) is refused as a
// whole: the footprint is left empty, the fault logged under the name, and
// the answer is false.
bool BuildMapFootprint(const XMesh& mesh, const char* pszName, MapFootprint& out);

} // namespace Gui

namespace Gui {

class Sprite;

// The footprint uploaded once as static buffers (16-byte vertices, 32-bit
// indices) and carried by a sprite drawn with the named effect; null
// without a graphics device or for an empty footprint.
std::unique_ptr<Sprite> MakeFootprintSprite(const MapFootprint& footprint, const char* pszEffect);

} // namespace Gui
