/*
 * Turns a mesh into a physics container holding one static body, whose only shape is a triangle
 * mesh of the ground. BuildLandPhysicsModel picks a level, and AddSubset copies the triangles of
 * each subset through one CornerSet, so corners are shared across subsets too. The container is
 * replaced only once a triangle has been found; on failure it keeps its old content.
 */
#include "LandPhysicsModel.h"

#include "physics/PVQRecords.h"
#include "scene/XMesh.h"

#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace landphysics {

namespace {

// The collision level, else the first.
const XLevel* GroundLevel(const XMesh& mesh)
{
    for (const XLevel& level : mesh.m_aLevels)
        if (level.m_sName == StringA("COLL"))
            return &level;
    return mesh.m_aLevels.IsEmpty() ? nullptr : &mesh.m_aLevels[0];
}

// Corners shared by several triangles (the same position) are stored once.
class CornerSet {
public:
    explicit CornerSet(PVQ::TriangleMesh& mesh) : m_Mesh(mesh) {}
    uint32_t Add(const float3& p)
    {
        const auto key = std::make_tuple(p.x, p.y, p.z);
        // The next free index is offered with the key; a known position ignores it and returns its
        // first one. Two triangles sharing an edge thus store 4 vertices, not 6. The match is
        // exact, so positions that differ in the last bit stay apart. Vertices must be appended
        // only here, or the indices no longer fit.
        const auto [it, bNew] = m_Index.emplace(key, uint32_t(m_Mesh.vertices.size()));
        if (bNew)
            m_Mesh.vertices.push_back(p);
        return it->second;
    }

private:
    PVQ::TriangleMesh& m_Mesh;
    std::map<std::tuple<float, float, float>, uint32_t> m_Index;
};

// Appends a subset's whole triangles; corners past the stream's data or
// indices past the subset's vertices drop their triangle.
void AddSubset(const XSubset& subset, CornerSet& corners, PVQ::TriangleMesh& mesh)
{
    if (subset.m_aStreams.IsEmpty())
        return;
    const XVertexStream& stream = subset.m_aStreams[0];
    const int nOffset = stream.FindElementOffset(XVertexStream::Position, 0);
    const size_t nStride = stream.m_wStride;
    if (nOffset < 0 || nStride == 0)
        return;
    auto corner = [&](uint32_t nIndex, float3& p) {
        // With a stride of 32 and an offset of 12, index 2 reads from byte 76.
        const size_t nAt = size_t(nIndex) * nStride + size_t(nOffset);
        if (nIndex >= subset.m_nVertexCount || nAt + sizeof(float3) > stream.m_aData.GetSize())
            return false;
        std::memcpy(&p, stream.m_aData.begin() + nAt, sizeof(float3));
        return true;
    };
    // Leftover indices are ignored: 8 of them give triangles at 0 and 3.
    for (uint32_t i = 0; i + 2 < subset.m_aIndices.GetSize(); i += 3) {
        float3 p[3];
        // All three corners are read before one is added, so a dropped triangle leaves no stray
        // vertices or indices behind.
        if (!corner(subset.m_aIndices[i], p[0]) || !corner(subset.m_aIndices[i + 1], p[1]) ||
            !corner(subset.m_aIndices[i + 2], p[2]))
            continue;
        for (const float3& c : p)
            mesh.indices.push_back(corners.Add(c));
        ++mesh.triangles;
    }
}

} // namespace

bool BuildLandPhysicsModel(const XMesh& mesh, PVQ::Container& container)
{
    const XLevel* pLevel = GroundLevel(mesh);
    if (!pLevel)
        return false;
    auto pTriangles = std::make_unique<PVQ::TriangleMesh>();
    pTriangles->name = "ground";
    CornerSet corners(*pTriangles);
    for (const XSubset& subset : pLevel->m_aSubsets)
        AddSubset(subset, corners, *pTriangles);
    if (pTriangles->triangles == 0)
        return false;
    container = PVQ::Container();
    container.name = "Land";
    PVQ::Model& model = container.vecModels.emplace_back();
    model.name = "@main";
    PVQ::RigidBody& body = model.vecRigidBodies.emplace_back();
    body.name = "land";
    body.rigidBodyFlags = PVQ::RigidBody::Static;
    body.collisionGroup = kLandGroup;
    PVQ::Shape& shape = body.vecShapes.emplace_back();
    shape.name = "ground";
    shape.shapeType = PVQ::Shape::Mesh;
    shape.collisionGroup = kLandGroup;
    // Ground stands: it takes no part in the buoyancy of floating shapes.
    shape.shapeFlags = 0;
    // The shape takes ownership here, and pTriangles is null afterwards.
    shape.triangleMesh = std::move(pTriangles);
    return true;
}

} // namespace landphysics
