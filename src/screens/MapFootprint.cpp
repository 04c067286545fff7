/*
 * Flattens the first level of a mesh into one vertex array and one triangle list, then uploads
 * them as a sprite. Building takes two passes: the first checks every subset and records its
 * layout in a plan, the second copies through those plans without checking again. Output is
 * written only after the whole level has passed, so a refused mesh leaves the footprint empty. The
 * sprite step relies on this and does not test the indices itself.
 */
#include "screens/MapFootprint.h"

#include "core/Logger.h"
#include "gui/Sprite.h"
#include "render/CAPID3D.h"
#include "render/VERTEXDECLARATION.h"
#include "scene/XMesh.h"

#include <cstring>

namespace Gui {

namespace {

constexpr const char* kLog = "GUI/MapFootprint";

// What the check hands to the copying pass: the vertex count, and the byte offsets of the position
// and texture coordinates within a vertex. It may be used only when the check answered null.
struct SubsetPlan {
    uint32_t vertices = 0;
    int position = -1;
    int texture = -1;
};

// Why the subset cannot be drawn on the map, or null when it can.
const char* CheckSubset(const XSubset& subset, SubsetPlan& plan)
{
    if (subset.m_aStreams.IsEmpty())
        return "a subset has no vertex stream";
    // Position and texture coordinates must both sit in the first stream; further streams are not
    // looked at.
    const XVertexStream& stream = subset.m_aStreams[0];
    // Must come before the modulo below, which would otherwise divide by zero.
    if (stream.m_wStride == 0)
        return "a vertex stream has a stride of 0";
    if (stream.m_aData.GetSize() % stream.m_wStride != 0)
        return "a vertex stream does not hold whole vertices";
    // With whole vertices and every element inside the stride, no element read can leave the
    // buffer. For a stride of 20, a 12-byte element may start at byte 8 at the latest.
    for (const VertexElement& e : stream.m_aDeclaration)
        if (uint32_t(e.Offset) + VERTEXDECLARATION::TypeSize(e.Type) > stream.m_wStride)
            return "a vertex element lies past the stride";
    const XVertexStream::Span position = stream.FindElement(XVertexStream::Position, 0);
    const XVertexStream::Span texture = stream.FindElement(XVertexStream::TexCoord, 0);
    // The copy reads floats at bytes 0 and 8 of the position, so a two-component position is
    // refused.
    if (!position.IsPresent() || position.nSize < 3 * sizeof(float))
        return "a subset has no positions";
    if (!texture.IsPresent() || texture.nSize < 2 * sizeof(float))
        return "a subset has no texture coordinates";
    plan.vertices = stream.m_aData.GetSize() / stream.m_wStride;
    plan.position = position.nOffset;
    plan.texture = texture.nOffset;
    if (subset.m_aIndices.GetSize() % 3 != 0)
        return "an index count is not a multiple of 3";
    // Indices are local to their subset, so the highest valid one is the vertex count minus 1.
    for (uint32_t index : subset.m_aIndices)
        if (index >= plan.vertices)
            return "an index lies past its subset's vertices";
    return nullptr;
}

// Copies the bytes because an element may start at an address not aligned for a float, where
// reading through a cast pointer would be undefined.
float ReadFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

} // namespace

bool BuildMapFootprint(const XMesh& mesh, const char* pszName, MapFootprint& out)
{
    out.vertices.clear();
    out.indices.clear();
    // A mesh without levels is a success with an empty footprint, for which MakeFootprintSprite
    // then answers null.
    if (mesh.m_aLevels.IsEmpty())
        return true;
    const XLevel& level = mesh.m_aLevels[0];
    std::vector<SubsetPlan> plans(level.m_aSubsets.GetSize());
    size_t vertexCount = 0, indexCount = 0;
    for (uint32_t i = 0; i < level.m_aSubsets.GetSize(); ++i) {
        if (const char* pszFault = CheckSubset(level.m_aSubsets[i], plans[i])) {
            Logger::Instance().Log(Logger::Error, kLog, __LINE__, "Map outline \"%s\" is refused: %s",
                                   pszName ? pszName : "", pszFault);
            return false;
        }
        vertexCount += plans[i].vertices;
        indexCount += level.m_aSubsets[i].m_aIndices.GetSize();
    }
    // Moved indices are stored in 32 bits; this limit keeps base + index from wrapping in the
    // second pass.
    if (vertexCount > UINT32_MAX) {
        Logger::Instance().Log(Logger::Error, kLog, __LINE__, "Map outline \"%s\" is refused: too many vertices",
                               pszName ? pszName : "");
        return false;
    }
    out.vertices.reserve(vertexCount);
    out.indices.reserve(indexCount);
    uint32_t base = 0;
    for (uint32_t i = 0; i < level.m_aSubsets.GetSize(); ++i) {
        const XSubset& subset = level.m_aSubsets[i];
        const SubsetPlan& plan = plans[i];
        // The base is the vertex count of the earlier subsets: after a subset of 4 vertices, index
        // 2 of the next one becomes 4 + 2 = 6.
        for (uint32_t index : subset.m_aIndices)
            out.indices.push_back(base + index);
        const XVertexStream& stream = subset.m_aStreams[0];
        const uint8_t* pData = stream.m_aData.GetData();
        for (uint32_t v = 0; v < plan.vertices; ++v) {
            const uint8_t* pVertex = pData + size_t(v) * stream.m_wStride;
            const uint8_t* pPosition = pVertex + plan.position;
            const uint8_t* pTexture = pVertex + plan.texture;
            // Takes x at byte 0 and z at byte 8, skipping y at byte 4, then u and v.
            out.vertices.push_back({ReadFloat(pPosition), ReadFloat(pPosition + 8), ReadFloat(pTexture),
                                    ReadFloat(pTexture + 4)});
        }
        base += plan.vertices;
    }
    return true;
}

std::unique_ptr<Sprite> MakeFootprintSprite(const MapFootprint& footprint, const char* pszEffect)
{
    constexpr uint32_t kIndex32 = 42;
    constexpr uint32_t kStaticBuffer = 0x10200000;
    if (!g_pAPI3D || footprint.indices.empty() || footprint.vertices.empty())
        return nullptr;
    auto pSource = std::make_unique<SpriteVertexSource>();
    // The index buffer is sized by its number of indices, the vertex buffer by its number of
    // bytes.
    g_pAPI3D->CreateIndexBuffer(pSource->indices, kIndex32, uint32_t(footprint.indices.size()), kStaticBuffer,
                                footprint.indices.data());
    g_pAPI3D->CreateVertexBuffer(pSource->vertices, uint32_t(footprint.vertices.size() * sizeof(float4)),
                                 kStaticBuffer, footprint.vertices.data());
    if (!pSource->indices || !pSource->vertices)
        return nullptr;
    pSource->vertexCount = uint32_t(footprint.vertices.size());
    pSource->primitiveCount = footprint.triangleCount();
    return std::make_unique<Sprite>(g_pAPI3D->GetEffect(pszEffect, nullptr, 0), g_pAPI3D->GetDefaultTexture(),
                                    float4(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 1.0f, false, std::move(pSource));
}

} // namespace Gui
