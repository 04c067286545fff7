#pragma once
// The GUI's drawing: widgets queue sprites, lines and texts during their
// render, and flush copies the frame's quads into one dynamic vertex and one
// index buffer and draws them in request order. Consecutive sprites with the
// same effect and texture, and consecutive texts in one font, share a draw
// call; every vertex carries its clip rectangle (screen fractions) and a
// depth that falls with each request, so clip changes never split a batch.

#include "core/Array.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "gui/ParagraphStyle.h"
#include "gui/GuiRect.h"
#include "gui/SpriteVertexSource.h"
#include "render/API3DFontTypes.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class API3DBaseTexture;
class API3DEffect;
class CAPID3D;

namespace Gui {

class Sprite;

// Sprites share the font's 40-byte vertex; its four trailing floats carry
// the clip rectangle.
using SpriteVertex = API3DFontVertex;

struct LineVertex {
    float x, y, z;
    uint32_t color;
    float clip[4];
};
static_assert(sizeof(LineVertex) == 32);

class Renderer {
public:
    static constexpr uint32_t kMaxQuads = 16384;
    static constexpr uint32_t kSlotBytes = 4 * sizeof(SpriteVertex);
    static constexpr uint32_t kSlotIndices = 6;
    static constexpr float kDepthStep = 1.0f / 16384.0f;
    // The laid-out texts kept, the least recently drawn given up first.
    static constexpr size_t kMaxCachedTexts = 1024;
    // Longer texts are laid out at every draw, only their visible lines:
    // kept whole they would fill a frame, and their quads would outrun the
    // 16-bit indices of a cache entry.
    static constexpr size_t kMaxCachedTextLength = 4096;
    // Lay out without a width limit.
    static constexpr float kUnlimitedWidth = 1e12f;

    // Takes its effects and buffers from the graphics API (none without one:
    // then requests are queued and flush draws nothing). One made with the
    // API is the one widgets measure their texts with while it lives.
    explicit Renderer(CAPID3D* pApi);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void beginFrame();
    void flush();

    void drawSpriteRect(const Sprite& sprite, const Rect& rect, const Rect& clip, uint32_t color);
    void drawSpriteRotated(const Sprite& sprite, const Rect& rect, const Rect& clip, uint32_t color, float angle,
                           float uOffset, bool screenAspect);
    // The sprite's corners (-1..1) through a 2 x 3 transform into NDC.
    void drawSprite(const Sprite& sprite, const Rect& clip, const float (&transform)[6], uint32_t color);
    void drawLine(float2 from, float2 to, uint32_t color, bool ndc, API3DEffect* pEffect, const Rect& clip);
    void drawText(const ParagraphStyle& style, std::string_view text, const Rect& rect, const Rect& clip,
                  uint32_t color);
    // The text unwrapped, its pivot point on the point.
    void drawTextAt(const ParagraphStyle& style, std::string_view text, float2 point, _PIVOT pivot, const Rect& clip,
                    uint32_t color);

    // Width and height in GUI units of the text laid out at most maxWidth wide.
    // The renderer widgets measure with: the newest one made with the API,
    // else one without a device.
    static Renderer& measuring();

    float2 measureText(const ParagraphStyle& style, std::string_view text, float maxWidth);
    // The narrowest width that breaks no word.
    float minTextWidth(const ParagraphStyle& style, std::string_view text);
    float lineHeight(const ParagraphStyle& style);

    // To the nearest whole pixel of the back buffer, in GUI units or NDC.
    float snapX(float x, bool ndc = false) const;
    float snapY(float y, bool ndc = false) const;
    void setScissor(const Rect& rect);

    float depth() const noexcept { return m_depth; }
    uint32_t queuedQuads() const noexcept { return m_usedSlots; }
    size_t cachedTexts() const noexcept { return m_textCache.size(); }
    // Layouts made for the cache so far: a hit makes none.
    uint64_t textLayouts() const noexcept { return m_textLayouts; }

private:
    enum Kind : uint32_t { kSpriteBatch = 0, kLine = 1, kTextBatch = 2, kGeometryBatch = 3 };

    struct Command {
        Kind kind = kSpriteBatch;
        RefPtr<API3DEffect> effect;
        RefPtr<API3DBaseTexture> texture;
        const API3DFont* font = nullptr;
        uint32_t firstSlot = 0;
        uint32_t slots = 0;
        // Geometry batches only.
        SpriteVertexSource source;
        float transform[6] = {};
        float depth = 0.0f;
        Rect clip;
    };

    // A layout depends on the style's values, not on which record holds
    // them (screens change a style in place), and on the back buffer that
    // the glyphs are snapped to.
    // The floats are kept as their bits, which order totally.
    struct TextKey {
        uint32_t hash = 0;
        const API3DFont* font = nullptr;
        int32_t scaledFont = 0;
        uint32_t alignment = 0;
        uint32_t verticalAlignment = 0;
        // The style's nine sizes, then the rectangle's width and height.
        std::array<uint32_t, 11> sizes{};
        uint32_t backWidth = 0;
        uint32_t backHeight = 0;
        auto operator<=>(const TextKey&) const = default;
    };
    // Quads laid out with the text's origin at 0; a hit moves them to the
    // current rectangle and gives them the current depth, colour and clip.
    struct CachedText {
        std::string text;
        std::vector<SpriteVertex> vertices;
        std::vector<uint16_t> indices;
        // Its place in the order of use.
        std::list<TextKey>::iterator age;
    };

    // Where a run of laid-out text goes.
    struct TextSink;
    struct TextWalk;

    uint32_t backWidth() const;
    uint32_t backHeight() const;
    float aspect(bool screenAspect) const;
    // Reserves slots in the batch the request belongs to; null when the
    // frame is already over its capacity (the slots are still counted).
    SpriteVertex* appendSprite(const Sprite& sprite, uint32_t quads);
    void writeQuad(SpriteVertex* pQuad, uint32_t relative, const float2 (&corners)[4], const float4& uv,
                   uint32_t color, const float4& clip);
    void beginTextBatch(const API3DFont* pFont, const RefPtr<API3DBaseTexture>& pTexture);
    void emitText(const ParagraphStyle& style, const API3DTextLayout& layout, std::string_view text, const Rect& rect,
                  TextSink& sink);
    TextWalk walkText(API3DFont& font, const API3DTextLayout& layout, const ParagraphStyle& style,
                      std::string_view text, float available, TextSink* pSink);
    TextKey textKey(const ParagraphStyle& style, std::string_view text, const Rect& rect) const;
    // The entry of the key laid out anew, in the room of the least recently
    // drawn one when the cache is full.
    CachedText& storeLayout(const TextKey& key, std::string_view text);
    void copyCached(const CachedText& cached, float2 origin, uint32_t color, const float4& clip);
    void endDraw(const RefPtr<API3DEffect>& pCurrent);
    void drawCommands();

    CAPID3D* m_pApi = nullptr;
    RefPtr<API3DEffect> m_fontEffect;
    RefPtr<API3DEffect> m_lineEffect;
    RefPtr<API3DVertexBuffer> m_vertexBuffer;
    RefPtr<API3DIndexBuffer> m_indexBuffer;
    float m_depth = 1.0f;

    // The frame's quads in the buffers' final layout, one slot per quad.
    std::vector<SpriteVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    uint32_t m_usedSlots = 0;
    std::vector<Command> m_commands;

    std::map<TextKey, CachedText> m_textCache;
    // The cache's keys, the most recently drawn first.
    std::list<TextKey> m_textAges;
    uint64_t m_textLayouts = 0;
    std::vector<SpriteVertex> m_scratchVertices;
    std::vector<uint16_t> m_scratchIndices;
    ARRAY<API3DTextPiece> m_pieces;
};

} // namespace Gui
