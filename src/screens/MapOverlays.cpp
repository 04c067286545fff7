/*
 * Builds the map's overlay sprites once and refills the changing ones through dynamic vertex
 * buffers. The constructor makes the detector disc, the line batch, the view cone and the two
 * fire-range squares; the lines and the cone share one index buffer, the squares another. Line
 * quads are written into the line array first, then uploadLines copies them to the buffer and sets
 * how much the sprite draws. Every quad must keep the same corner order, because the shared
 * indices depend on it.
 */
#include "screens/MapOverlays.h"

#include "gui/Sprite.h"
#include "render/CAPID3D.h"
#include "render/TextureLoadParams.h"
#include "scene/XMesh.h"
#include "screens/MapFootprint.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>
#include <cstring>

namespace Gui {

namespace {

constexpr uint32_t kOverlayStatic = 0x10200000;
constexpr uint32_t kOverlayDynamic = 0x8800000;
constexpr uint32_t kLockDiscard = 0x8000000;
constexpr uint32_t kIndex16 = 57;
constexpr float kStartHalfWidth = 0.65f;
constexpr float kEndHalfWidth = 0.075f;
constexpr uint32_t kStartAlpha = 0x20;
constexpr uint32_t kEndAlpha = 0x60;

// A fire-range corner: the unit square, a colour and texture coordinates.
struct SectorVertex {
    float x, y;
    uint32_t color;
    float u, v;
};
// The buffer receives these structs as raw bytes, so padding would shift the fields: five members
// of 4 bytes make 20.
static_assert(sizeof(SectorVertex) == 20);

// Maps GUI units from 0 to 100 onto -1 to 1 and flips y: (25, 25) becomes (-0.5, 0.5).
float2 ToDevice(float2 gui) { return {gui.x * 0.02f - 1.0f, (100.0f - gui.y) * 0.02f - 1.0f}; }

// The colour must come with its top byte clear, or its bits would mix with the alpha.
ColoredVertex At(float2 gui, uint32_t rgb, uint32_t alpha)
{
    const float2 d = ToDevice(gui);
    return {d.x, d.y, alpha << 24 | rgb};
}

// Six indices a quad, (0, 1, 2, 2, 1, 3) over its four vertices.
RefPtr<API3DIndexBuffer> QuadIndices(uint32_t quads)
{
    std::vector<uint16_t> indices;
    indices.reserve(size_t(quads) * 6);
    for (uint32_t q = 0; q < quads; ++q) {
        // A 16-bit index reaches 65535, so the base would wrap beyond 16384 quads; the 256 quads
        // of the line batch end at index 1023.
        const auto b = uint16_t(q * 4);
        for (const uint16_t i : {0, 1, 2, 2, 1, 3})
            indices.push_back(uint16_t(b + i));
    }
    RefPtr<API3DIndexBuffer> out;
    g_pAPI3D->CreateIndexBuffer(out, kIndex16, uint32_t(indices.size()), kOverlayStatic, indices.data());
    return out;
}

std::unique_ptr<Sprite> GeometrySprite(const char* pszEffect, const RefPtr<API3DBaseTexture>& pTexture,
                                       RefPtr<API3DVertexBuffer> vertices, RefPtr<API3DIndexBuffer> indices,
                                       uint32_t quads)
{
    if (!vertices || !indices)
        return nullptr;
    auto pSource = std::make_unique<SpriteVertexSource>();
    pSource->vertices = std::move(vertices);
    pSource->indices = std::move(indices);
    // Four corners and two triangles a quad. The line sprite starts with 0 quads and gets its real
    // counts from upload.
    pSource->vertexCount = quads * 4;
    pSource->primitiveCount = quads * 2;
    return std::make_unique<Sprite>(g_pAPI3D->GetEffect(pszEffect, nullptr, 0), pTexture,
                                    float4(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 1.0f, false, std::move(pSource));
}

std::unique_ptr<Sprite> DetectorSprite()
{
    XMesh mesh;
    if (!mesh.LoadFromFile("GAMEDATA\\GUI\\detector.vq"))
        return nullptr;
    MapFootprint footprint;
    if (!BuildMapFootprint(mesh, "detector", footprint))
        return nullptr;
    // The disc needs its plan alone.
    for (float4& v : footprint.vertices)
        v.z = v.w = 0.0f;
    return MakeFootprintSprite(footprint, "gui/mapgeometry");
}

std::unique_ptr<Sprite> FireRangeSprite(uint32_t color, const RefPtr<API3DBaseTexture>& pTexture,
                                        const RefPtr<API3DIndexBuffer>& indices)
{
    // Corners in the order of the quad's indices: (-1, -1), (-1, 1), (1, -1), (1, 1).
    const SectorVertex corners[4] = {{-1.0f, -1.0f, color, 0.0f, 0.0f},
                                     {-1.0f, 1.0f, color, 0.0f, 1.0f},
                                     {1.0f, -1.0f, color, 1.0f, 0.0f},
                                     {1.0f, 1.0f, color, 1.0f, 1.0f}};
    RefPtr<API3DVertexBuffer> vertices;
    g_pAPI3D->CreateVertexBuffer(vertices, sizeof corners, kOverlayStatic, corners);
    return GeometrySprite("gui/mapfiresector", pTexture, std::move(vertices), indices, 1);
}

} // namespace

void WriteLineQuad(const MapLine& line, ColoredVertex* pOut)
{
    const float2 d = line.to - line.from;
    // The direction turned by a quarter, scaled to length 1 below. A line from (10, 50) to (30,
    // 50) gets the normal (0, 1), so its start corners lie at y = 50.65 and 49.35 and its end
    // corners at 50.075 and 49.925.
    float2 n{-d.y, d.x};
    // The lower bound avoids a division by zero: a line of no length keeps the normal (0, 0) and
    // its quad collapses to a point.
    const float length = std::max(std::sqrt(n.x * n.x + n.y * n.y), 1e-20f);
    n = n * (1.0f / length);
    // The line's own alpha is dropped; the fixed start and end values replace it.
    const uint32_t rgb = line.color & 0x00FFFFFFu;
    pOut[0] = At(line.from + n * kStartHalfWidth, rgb, kStartAlpha);
    pOut[1] = At(line.to + n * kEndHalfWidth, rgb, kEndAlpha);
    pOut[2] = At(line.from - n * kStartHalfWidth, rgb, kStartAlpha);
    pOut[3] = At(line.to - n * kEndHalfWidth, rgb, kEndAlpha);
}

MapOverlays::MapOverlays()
{
    if (!g_pAPI3D)
        return;
    m_pDetector = DetectorSprite();
    // Sized for the full line batch; the cone uses only the first quad of it.
    RefPtr<API3DIndexBuffer> indices = QuadIndices(kMaxLines);
    RefPtr<API3DVertexBuffer> lines, cone;
    // Room for all the lines is taken here because upload never enlarges a buffer.
    g_pAPI3D->CreateVertexBuffer(lines, kLineVertices * sizeof(ColoredVertex), kOverlayDynamic, nullptr);
    g_pAPI3D->CreateVertexBuffer(cone, 4 * sizeof(ColoredVertex), kOverlayDynamic, nullptr);
    m_pLines = GeometrySprite("gui/mapcoloredgeometry", g_pAPI3D->GetDefaultTexture(), lines, indices, 0);
    m_pCone = GeometrySprite("gui/mapcoloredgeometry", g_pAPI3D->GetDefaultTexture(), cone, indices, 1);
    RefPtr<API3DBaseTexture> sector;
    g_pAPI3D->GetTexture(sector, "gui\\firesector", TextureLoadParams{});
    if (!sector)
        sector = g_pAPI3D->GetDefaultTexture();
    RefPtr<API3DIndexBuffer> quad = QuadIndices(1);
    // Slot 0 is the friendly side and slot 1 the enemy, the order fireRange picks by.
    m_pFireRange[0] = FireRangeSprite(kFriendFireColor, sector, quad);
    m_pFireRange[1] = FireRangeSprite(kEnemyFireColor, sector, quad);
}

MapOverlays::~MapOverlays() = default;

// The count must not exceed what the vertex array and the sprite's buffer hold, since nothing here
// checks it; uploadLines limits its count and uploadCone passes 1.
const Sprite* MapOverlays::upload(Sprite* pSprite, const ColoredVertex* pVertices, uint32_t quads)
{
    if (!pSprite || !g_pAPI3D || quads == 0)
        return nullptr;
    SpriteVertexSource& source = *pSprite->geometry;
    void* pData = nullptr;
    // Discarding gives up the old contents, so every vertex to be drawn has to be written again;
    // the copy and the counts below cover the same quads.
    g_pAPI3D->LockVertexBuffer(source.vertices, 0, 0, &pData, kLockDiscard);
    if (!pData)
        return nullptr;
    std::memcpy(pData, pVertices, size_t(quads) * 4 * sizeof(ColoredVertex));
    g_pAPI3D->UnlockVertexBuffer(source.vertices, &pData);
    // Set only after the copy, so a failed lock leaves the previous counts in place.
    source.vertexCount = quads * 4;
    source.primitiveCount = quads * 2;
    return pSprite;
}

const Sprite* MapOverlays::uploadLines(uint32_t quads)
{
    // Quads beyond the batch are left out: a request for 300 sends the first 256.
    return upload(m_pLines.get(), m_lineVertices.data(), std::min(quads, kMaxLines));
}

const Sprite* MapOverlays::uploadCone(const ColoredVertex (&quad)[4])
{
    // Keeps the copy that coneVertices returns, even when the upload then answers null.
    std::copy(std::begin(quad), std::end(quad), m_cone.begin());
    return upload(m_pCone.get(), quad, 1);
}

} // namespace Gui
