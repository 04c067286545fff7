// The frame bracket, sprites, lines and the flush of the GUI renderer.
#include "gui/Renderer.h"

#include "core/Logger.h"
#include "gui/Sprite.h"
#include "render/API3DEffect.h"
#include "render/CAPID3D.h"
#include "render/PixelSnap.h"
#include "render/VERTEXDECLARATION.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Gui {

namespace {

constexpr const char* kRendererLog = "GUI\\engine\\renderer";
constexpr uint32_t kLockDiscard = 0x8000000;
constexpr uint32_t kDynamicAccess = 0x8800000;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kLineList = 2;
constexpr uint32_t kBeginFlags = 6;
constexpr float kReferenceAspect = 4.0f / 3.0f;

// Interface units run from 0 to 100 across the screen: 0 gives -1, 50 gives 0 and 100 gives 1.
float NdcX(float x)
{
    return x * 0.02f - 1.0f;
}

// The sign is turned because interface units grow downward and NDC upward: 0 gives 1 and 100 gives
// -1.
float NdcY(float y)
{
    return -(y * 0.02f - 1.0f);
}

// Clip edges as shares of the screen, 25 becoming 0.25. They travel in every vertex, so sprites
// with different clips can still share one batch.
float4 ClipFractions(const Rect& clip)
{
    return {clip.left * 0.01f, clip.top * 0.01f, clip.right * 0.01f, clip.bottom * 0.01f};
}

// How many tiles of a size cover a length; the slack keeps an exact fit
// from adding a tile of rounding error.
uint64_t TileCount(float length, float tile, float slack)
{
    // A length of 25 over tiles of 10 gives 3. A result below one, or NaN, fails the test and
    // counts as 1; the cap of 1e9 keeps the product of columns and rows within 64 bits.
    const float n = std::ceil(length / tile - slack);
    return n >= 1.0f ? uint64_t(std::min(n, 1e9f)) : 1;
}

// Each thread measures with the renderer it made last: the loading screen's
// thread draws with its own while the pages are built on the main thread,
// and the two must not share scratch arrays.
thread_local Renderer* s_pMeasuring = nullptr;

bool Tiles(const Sprite& sprite)
{
    // A sprite without a natural size has no tile to repeat: it stretches.
    const float w = sprite.naturalWidth(), h = sprite.naturalHeight();
    return sprite.tile && w > 0.0f && h > 0.0f && std::isfinite(w) && std::isfinite(h);
}

} // namespace

// Sizes the vertex and index arrays for kMaxQuads slots up front. Without an API the constructor
// stops early: the renderer can measure but has no effects or buffers, and it does not become the
// thread's measuring renderer.
Renderer::Renderer(CAPID3D* pApi)
    : m_pApi(pApi), m_vertices(size_t(kMaxQuads) * 4), m_indices(size_t(kMaxQuads) * kSlotIndices)
{
    m_commands.reserve(1024);
    if (!m_pApi)
        return;
    s_pMeasuring = this;
    EffectMacroList guiMacros;
    guiMacros.Add(EffectMacro{"GUI_CLIP", "1"});
    m_fontEffect = m_pApi->GetEffect("Gui/FONT", &guiMacros, 0);
    m_lineEffect = m_pApi->GetEffect("Gui/polyline", nullptr, 0);
    m_pApi->CreateVertexBuffer(m_vertexBuffer, kMaxQuads * kSlotBytes, kDynamicAccess, nullptr);
    m_pApi->CreateIndexBuffer(m_indexBuffer, API3DIndexBuffer::kFormatIndex16, kMaxQuads * kSlotIndices,
                              kDynamicAccess, nullptr);
}

Renderer::~Renderer()
{
    // A newer renderer of the thread keeps its place. An older one is not put back: measuring then
    // falls back to the renderer without a device.
    if (s_pMeasuring == this)
        s_pMeasuring = nullptr;
}

Renderer& Renderer::measuring()
{
    static thread_local Renderer s_withoutDevice(nullptr);
    return s_pMeasuring ? *s_pMeasuring : s_withoutDevice;
}

uint32_t Renderer::backWidth() const
{
    // Without a device of its own the renderer measures for the API's screen.
    const CAPID3D* pApi = m_pApi ? m_pApi : g_pAPI3D;
    // At least 1, even with no API or no back buffer size, so that dividing by the size stays
    // possible.
    return pApi && pApi->m_nBackBufferWidth > 0 ? uint32_t(pApi->m_nBackBufferWidth) : 1;
}

uint32_t Renderer::backHeight() const
{
    const CAPID3D* pApi = m_pApi ? m_pApi : g_pAPI3D;
    return pApi && pApi->m_nBackBufferHeight > 0 ? uint32_t(pApi->m_nBackBufferHeight) : 1;
}

float Renderer::aspect(bool screenAspect) const
{
    return screenAspect ? float(backWidth()) / float(backHeight()) : kReferenceAspect;
}

void Renderer::beginFrame()
{
    if (m_pApi) {
        const float4 black;
        // Only depth and stencil are cleared, so the GUI is drawn over the picture already there.
        // The scene begun next is ended by flush, which must therefore follow each beginFrame.
        m_pApi->Clear(CAPID3D::CLEAR_ZBUFFER | CAPID3D::CLEAR_STENCIL, &black, 1.0f, 0, 0, nullptr);
        m_pApi->BeginScene();
    }
    m_commands.clear();
    m_usedSlots = 0;
    // Depth starts at the value just cleared to, and every draw call takes kDepthStep off it, so
    // the order of calls is kept in the depths.
    m_depth = 1.0f;
}

float Renderer::snapX(float x, bool ndc) const
{
    // The factor 0.02 makes 100 units span 2, the width of NDC, which is what the snapping works
    // in; 50 turns the result back into units.
    return ndc ? SnapToPixel(x, backWidth()) : SnapToPixel(x * 0.02f, backWidth()) * 50.0f;
}

float Renderer::snapY(float y, bool ndc) const
{
    return ndc ? SnapToPixel(y, backHeight()) : SnapToPixel(y * 0.02f, backHeight()) * 50.0f;
}

void Renderer::setScissor(const Rect& rect)
{
    if (!m_pApi)
        return;
    const float w = float(backWidth()), h = float(backHeight());
    // Top-down pixels: the edges go through the y-down NDC of the screen.
    auto pixels = [](float ndc, float size) { return int32_t((ndc + 1.0f) * size * 0.5f + 0.0001f); };
    API3DRect r;
    // With a screen 1000 wide, an edge at 25 is -0.5 in NDC and, if snapping leaves it there,
    // pixel 250. The small addend keeps rounding error from truncating an edge to the pixel
    // before.
    r.left = pixels(snapX(NdcX(rect.left), true), w);
    r.right = pixels(snapX(NdcX(rect.right), true), w);
    r.top = pixels(snapY(rect.top * 0.02f - 1.0f, true), h);
    r.bottom = pixels(snapY(rect.bottom * 0.02f - 1.0f, true), h);
    m_pApi->SetScissorRect(r);
}

// Reserves slots for the quads and returns the first one's vertices, or null when the frame has
// outgrown the arrays. Only the last command is considered for joining, with the same effect and
// texture; joining an earlier one would change the drawing order.
SpriteVertex* Renderer::appendSprite(const Sprite& sprite, uint32_t quads)
{
    const bool bJoin = !m_commands.empty() && m_commands.back().kind == kSpriteBatch &&
                       m_commands.back().effect == sprite.technique && m_commands.back().texture == sprite.texture;
    if (!bJoin) {
        Command& command = m_commands.emplace_back();
        command.kind = kSpriteBatch;
        command.effect = sprite.technique;
        command.texture = sprite.texture;
        command.firstSlot = m_usedSlots;
    }
    const uint32_t slot = m_usedSlots;
    // The count goes on past kMaxQuads so that flush can see the overflow. Adding in 64 bits and
    // capping keeps a huge tile count from wrapping to a small number that would seem to fit.
    m_usedSlots = uint32_t(std::min<uint64_t>(uint64_t(m_usedSlots) + quads, UINT32_MAX));
    if (m_usedSlots > kMaxQuads)
        return nullptr;
    m_commands.back().slots += quads;
    return &m_vertices[size_t(slot) * 4];
}

// The quad's place in the arrays comes from the pointer, while relative is its number within the
// batch. Indices count from the batch's first vertex: the third quad, relative 2, uses 8 to 11
// wherever the batch lies. They are 16 bits wide, so relative may not exceed 16383.
void Renderer::writeQuad(SpriteVertex* pQuad, uint32_t relative, const float2 (&corners)[4], const float4& uv,
                         uint32_t color, const float4& clip)
{
    // Corners left-top, left-bottom, right-bottom, right-top.
    const float us[4] = {uv.x, uv.x, uv.z, uv.z};
    const float vs[4] = {uv.y, uv.w, uv.w, uv.y};
    for (int i = 0; i < 4; ++i)
        pQuad[i] = {corners[i].x, corners[i].y, m_depth, color, us[i], vs[i], clip.x, clip.y, clip.z, clip.w};
    const size_t slot = size_t(pQuad - m_vertices.data()) / 4;
    uint16_t* pIndex = &m_indices[slot * kSlotIndices];
    const uint16_t b = uint16_t(relative * 4);
    // The triangles share the diagonal from left-bottom to right-top.
    const uint16_t order[6] = {0, 1, 3, 3, 1, 2};
    for (int i = 0; i < 6; ++i)
        pIndex[i] = uint16_t(b + order[i]);
}

// Tiles are drawn whole: a width of 25 with tiles of 10 takes three columns reaching 30, and the
// overhang is left to the clip, not to the rectangle.
void Renderer::drawSpriteRect(const Sprite& sprite, const Rect& rect, const Rect& clip, uint32_t color)
{
    const bool bTile = Tiles(sprite);
    const float tw = bTile ? sprite.naturalWidth() : rect.width();
    const float th = bTile ? sprite.naturalHeight() : rect.height();
    const uint64_t nx = bTile ? TileCount(rect.width(), tw, 0.0001f) : 1;
    const uint64_t ny = bTile ? TileCount(rect.height(), th, 0.0001f) : 1;
    const uint64_t total = nx * ny;
    SpriteVertex* pQuads = appendSprite(sprite, uint32_t(std::min<uint64_t>(total, UINT32_MAX)));
    if (pQuads) {
        // The pointer gives a slot in the whole array; taking off the batch's first slot makes it
        // relative. Quads at slot 46 in a batch begun at slot 40 start at 6.
        const uint32_t first = uint32_t(pQuads - m_vertices.data()) / 4 - m_commands.back().firstSlot;
        const float4 clipFr = ClipFractions(clip);
        uint32_t n = 0;
        for (uint64_t j = 0; j < ny; ++j)
            for (uint64_t i = 0; i < nx; ++i, ++n) {
                const float l = rect.left + float(i) * tw, t = rect.top + float(j) * th;
                const float2 c[4] = {{NdcX(l), NdcY(t)},
                                     {NdcX(l), NdcY(t + th)},
                                     {NdcX(l + tw), NdcY(t + th)},
                                     {NdcX(l + tw), NdcY(t)}};
                writeQuad(pQuads + n * 4, first + n, c, sprite.uv, color, clipFr);
            }
    }
    // Stepped once per call, so all tiles of a sprite share one depth.
    m_depth -= kDepthStep;
}

void Renderer::drawSpriteRotated(const Sprite& sprite, const Rect& rect, const Rect& clip, uint32_t color, float angle,
                                 float uOffset, bool screenAspect)
{
    const bool bTile = Tiles(sprite);
    const float tw = bTile ? sprite.naturalWidth() : rect.width();
    const float th = bTile ? sprite.naturalHeight() : rect.height();
    const uint64_t nx = bTile ? TileCount(rect.width(), tw, 0.000001f) : 1;
    const uint64_t ny = bTile ? TileCount(rect.height(), th, 0.000001f) : 1;
    SpriteVertex* pQuads = appendSprite(sprite, uint32_t(std::min<uint64_t>(nx * ny, UINT32_MAX)));
    if (pQuads) {
        const uint32_t first = uint32_t(pQuads - m_vertices.data()) / 4 - m_commands.back().firstSlot;
        const float4 clipFr = ClipFractions(clip);
        const float a = aspect(screenAspect);
        const float cs = std::cos(angle), sn = std::sin(angle);
        // One centre serves all tiles, so a tiled sprite turns as a single picture and not tile by
        // tile.
        const float2 centre(NdcX((rect.left + rect.right) * 0.5f), NdcY((rect.top + rect.bottom) * 0.5f));
        // Turned in a space as wide as the screen looks, so the picture
        // keeps its proportions.
        auto turn = [&](float x, float y) {
            // At an aspect of 2, a corner 0.1 to the right of the centre becomes 0.2 here, and a
            // quarter turn puts it 0.2 above. Positive angles turn counter-clockwise, as y already
            // grows upward.
            const float dx = (NdcX(x) - centre.x) * a, dy = NdcY(y) - centre.y;
            return float2(centre.x + (dx * cs - dy * sn) / a, centre.y + dx * sn + dy * cs);
        };
        // One unit of uOffset moves the picture by its own width in the texture plus a small gap.
        // With u from 0 to 0.25 and texW 10000 the gap is 0.01 and the shift 0.26. A zero texW
        // drops the gap instead of dividing by zero.
        const float texW = sprite.texWidth * float(backWidth());
        const float du = uOffset * (sprite.uv.z - sprite.uv.x + (texW != 0.0f ? 100.0f / texW : 0.0f));
        const float4 uv(sprite.uv.x + du, sprite.uv.y, sprite.uv.z + du, sprite.uv.w);
        uint32_t n = 0;
        for (uint64_t j = 0; j < ny; ++j)
            for (uint64_t i = 0; i < nx; ++i, ++n) {
                const float l = rect.left + float(i) * tw, t = rect.top + float(j) * th;
                const float2 c[4] = {turn(l, t), turn(l, t + th), turn(l + tw, t + th), turn(l + tw, t)};
                writeQuad(pQuads + n * 4, first + n, c, uv, color, clipFr);
            }
    }
    m_depth -= kDepthStep;
}

// Draws the square from -1 to 1 through the transform t, straight into NDC; t[4] and t[5] are its
// centre. With t = {0.5, 0, 0, 0.5, 0.2, 0} the corner (-1, -1) lands at (-0.3, -0.5). That corner
// takes uv.y, so with t[1] zero a negative t[3] puts this edge uppermost.
void Renderer::drawSprite(const Sprite& sprite, const Rect& clip, const float (&t)[6], uint32_t color)
{
    // Geometry takes no slot: what flush needs is kept in the command. It also ends the running
    // batch, as the next plain sprite finds another kind of command last and starts its own.
    if (sprite.geometry) {
        Command& command = m_commands.emplace_back();
        command.kind = kGeometryBatch;
        command.effect = sprite.technique;
        command.texture = sprite.texture;
        command.source = *sprite.geometry;
        std::copy(t, t + 6, command.transform);
        command.depth = m_depth;
        command.clip = clip;
        m_depth -= kDepthStep;
        return;
    }
    if (SpriteVertex* pQuad = appendSprite(sprite, 1)) {
        const uint32_t relative = uint32_t(pQuad - m_vertices.data()) / 4 - m_commands.back().firstSlot;
        auto map = [&](float x, float y) { return float2(t[0] * x + t[2] * y + t[4], t[1] * x + t[3] * y + t[5]); };
        const float2 c[4] = {map(-1, -1), map(-1, 1), map(1, 1), map(1, -1)};
        writeQuad(pQuad, relative, c, sprite.uv, color, ClipFractions(clip));
    }
    m_depth -= kDepthStep;
}

// A line takes a whole slot, though it fills only part of it, so that offsets are reckoned alike
// for lines and quads. Lines are never joined into batches.
void Renderer::drawLine(float2 from, float2 to, uint32_t color, bool ndc, API3DEffect* pEffect, const Rect& clip)
{
    Command& command = m_commands.emplace_back();
    command.kind = kLine;
    command.effect = pEffect;
    command.firstSlot = m_usedSlots;
    command.slots = 1;
    const uint32_t slot = m_usedSlots;
    // Capped before adding, so the counter stops at UINT32_MAX instead of wrapping to 0.
    m_usedSlots = std::min(m_usedSlots, UINT32_MAX - 1) + 1;
    if (m_usedSlots <= kMaxQuads) {
        auto place = [&](float2 p) {
            return ndc ? float2(snapX(p.x, true), snapY(p.y, true)) : float2(NdcX(snapX(p.x)), NdcY(snapY(p.y)));
        };
        const float4 c = ClipFractions(clip);
        const float2 a = place(from), b = place(to);
        const LineVertex line[2] = {{a.x, a.y, m_depth, color, {c.x, c.y, c.z, c.w}},
                                    {b.x, b.y, m_depth, color, {c.x, c.y, c.z, c.w}}};
        std::memcpy(&m_vertices[size_t(slot) * 4], line, sizeof(line));
        // Both count from the line's own slot, where drawCommands binds the vertex buffer. The
        // slot's other indices are not drawn.
        m_indices[size_t(slot) * kSlotIndices] = 0;
        m_indices[size_t(slot) * kSlotIndices + 1] = 1;
    }
    m_depth -= kDepthStep;
}

// Accepts null, so drawCommands can call it before the first effect and after a list that opened
// none.
void Renderer::endDraw(const RefPtr<API3DEffect>& pCurrent)
{
    if (pCurrent) {
        pCurrent->EndPass();
        pCurrent->End();
    }
}

// Uploads the frame's slots, replays the commands and ends the scene. A failed upload or an
// overflow skips the drawing, but the scene is ended all the same.
void Renderer::flush()
{
    if (!m_pApi)
        return;
    // After an overflow some commands may refer to slots that were never written, so the whole
    // frame is dropped, geometry included.
    if (m_usedSlots > kMaxQuads) {
        Logger& log = Logger::Instance();
        if (log.IsEnabled(Logger::Error))
            log.Log(Logger::Error, kRendererLog, __LINE__, "Too many gui sprites. Gui render overflow");
    } else if (m_usedSlots > 0 && m_vertexBuffer && m_indexBuffer) {
        bool bCopied = false;
        void* pData = nullptr;
        m_pApi->LockVertexBuffer(m_vertexBuffer, 0, 0, &pData, kLockDiscard);
        // The pointer starts as null and is tested after the lock, so a lock that yields no memory
        // skips the copy.
        if (pData) {
            std::memcpy(pData, m_vertices.data(), size_t(m_usedSlots) * kSlotBytes);
            m_pApi->UnlockVertexBuffer(m_vertexBuffer, &pData);
            void* pIndexData = nullptr;
            m_pApi->LockIndexBuffer(m_indexBuffer, 0, 0, &pIndexData, kLockDiscard);
            if (pIndexData) {
                // Two bytes for each 16-bit index.
                std::memcpy(pIndexData, m_indices.data(), size_t(m_usedSlots) * kSlotIndices * 2);
                m_pApi->UnlockIndexBuffer(m_indexBuffer, &pIndexData);
                bCopied = true;
            }
        }
        // Drawn only when both copies were made: new vertices with the last frame's indices would
        // not fit together.
        if (bCopied)
            drawCommands();
    } else if (m_usedSlots == 0) {
        drawCommands(); // geometry batches only
    }
    m_pApi->EndScene();
    // Geometry batches leave their own clip as the scissor, so the whole screen is set again.
    setScissor({0.0f, 0.0f, 100.0f, 100.0f});
}

void Renderer::drawCommands()
{
    static const StringA s_sTexture("TEX_0");
    RefPtr<API3DEffect> pCurrent;
    for (const Command& command : m_commands) {
        // Text uses the font effect, a line without an effect the line effect, and everything else
        // its own. A command left with none is skipped, and the effect in use stays open for the
        // next one.
        const RefPtr<API3DEffect>& pWanted = command.kind == kTextBatch ? m_fontEffect
                                             : command.kind == kLine && !command.effect ? m_lineEffect
                                                                                         : command.effect;
        if (!pWanted)
            continue;
        if (pWanted != pCurrent) {
            // The old effect's pass is ended before the new one begins. Neighbouring commands with
            // the same effect share one pass.
            endDraw(pCurrent);
            pCurrent = pWanted;
            pCurrent->Begin(nullptr, kBeginFlags);
            pCurrent->BeginPass(0);
            m_pApi->SetVertexDeclaration(pCurrent->m_pDecl);
        }
        // The vertex offset is in bytes and moves the base to the command's slot. The index buffer
        // stays bound at its start, so startIndex counts from the beginning of the buffer.
        const uint32_t offset = command.firstSlot * kSlotBytes;
        const uint32_t startIndex = command.firstSlot * kSlotIndices;
        switch (command.kind) {
        case kSpriteBatch:
        case kTextBatch:
            m_pApi->SetVertexBuffer(m_vertexBuffer, 0, offset, sizeof(SpriteVertex));
            m_pApi->SetIndexBuffer(m_indexBuffer);
            pCurrent->SetTextureParameter(pCurrent->GetParameterByName(s_sTexture, API3DHANDLE::None()),
                                          command.texture.Get());
            // As with Direct3D effects, values set inside an open pass need this call to reach the
            // device, so it stands between setting and drawing.
            pCurrent->CommitChanges();
            // A slot is four vertices and two triangles: three slots give 12 and 6.
            m_pApi->DrawIndexedPrimitive(kTriangleList, 0, 0, command.slots * 4, startIndex, command.slots * 2);
            break;
        case kLine:
            m_pApi->SetVertexBuffer(m_vertexBuffer, 0, offset, sizeof(LineVertex));
            m_pApi->SetIndexBuffer(m_indexBuffer);
            pCurrent->CommitChanges();
            m_pApi->DrawIndexedPrimitive(kLineList, 0, 0, 2, startIndex, 1);
            break;
        case kGeometryBatch: {
            const SpriteVertexSource& source = command.source;
            // Leaves only the switch; the open effect serves the next command.
            if (!source.vertices || !source.indices)
                break;
            // Geometry brings its own vertex buffer, so the stride is taken from the effect's
            // declaration, not from SpriteVertex.
            const uint32_t stride = pCurrent->m_pDecl ? GetStreamStride(*pCurrent->m_pDecl, 0) : 0;
            m_pApi->SetVertexBuffer(source.vertices, 0, 0, stride);
            m_pApi->SetIndexBuffer(source.indices);
            pCurrent->SetTextureParameter(pCurrent->GetParameterByName(s_sTexture, API3DHANDLE::None()),
                                          command.texture.Get());
            // Slots have depth and position written into their vertices; geometry gets both as
            // effect values, which lets its buffers stay unchanged.
            pCurrent->SetValueBySemantic("SS_DEPTH", &command.depth, 1);
            pCurrent->SetValueBySemantic("SS_TRANSFORM", command.transform, 6);
            pCurrent->CommitChanges();
            // These vertices were not given clip fractions by writeQuad, so the clip is applied as
            // a scissor.
            setScissor(command.clip);
            m_pApi->DrawIndexedPrimitive(source.primitiveKind, 0, 0, source.vertexCount, 0, source.primitiveCount);
            break;
        }
        }
    }
    endDraw(pCurrent);
}

} // namespace Gui
