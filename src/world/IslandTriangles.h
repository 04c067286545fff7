#pragma once
// The island meshes as the naval AI's obstacle map reads them, kept beside
// the registry's island list. Each island enters once with the object whose
// world matrix places its mesh and the subsets of that mesh; an island
// without a mesh keeps its place with no subsets. Main thread only.

#include "core/RefPtr.h"
#include "render/API3DIndexBuffer.h"
#include "render/API3DVertexBuffer.h"

#include <cstdint>
#include <vector>

class CAbstract3DObject;

// One subset of an island mesh: triangles as a list of 16-bit indices into
// a vertex buffer whose vertices start with three position floats.
struct IslandMeshSubset {
    RefPtr<API3DVertexBuffer> pVertexBuffer;
    uint32_t dwVertexBufferBytes = 0;  // the whole buffer
    uint32_t dwStride = 0;
    uint32_t dwStreamOffset = 0;       // of the position within a vertex
    RefPtr<API3DIndexBuffer> pIndexBuffer;
    uint32_t dwIndexCount = 0;         // the whole buffer, 16-bit indices
    uint32_t dwFirstIndex = 0;
    uint32_t dwTriangleCount = 0;
    uint32_t dwVertexCount = 0;
    int32_t nBaseVertex = 0;           // added to every index, as when drawn
};

struct IslandTriangleSource {
    const CAbstract3DObject* pIsland = nullptr;
    bool bHasMesh = false;
    std::vector<IslandMeshSubset> subsets;
};

class IslandTriangles {
public:
    // Enters the island at the end of the list, or replaces its entry.
    static void Register(const CAbstract3DObject* pIsland, std::vector<IslandMeshSubset> subsets);
    // An island whose mesh is missing: listed, contributes nothing.
    static void RegisterWithoutMesh(const CAbstract3DObject* pIsland);
    // Removes its entry, the others' order kept; nothing when absent.
    static void Unregister(const CAbstract3DObject* pIsland);
    static const std::vector<IslandTriangleSource>& GetList();
    static bool IsEmpty() { return GetList().empty(); }
    static void Clear();
};
