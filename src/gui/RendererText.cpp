// Texts of the GUI renderer: the layout walk that both measures and draws,
// alignment, and the cache of laid-out glyph quads.
#include "gui/Renderer.h"

#include "edax/FieldKey.h"
#include "render/API3DFont.h"
#include "render/PixelSnap.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <tuple>

namespace Gui {

namespace {

// Shared by every measuring and drawing method here, so that a text is measured with the same font
// settings it is drawn with.
API3DFontStyle FontStyle(const ParagraphStyle& style)
{
    API3DFontStyle out;
    out.pFont = style.font;
    out.fScaleX = out.fScaleY = style.scale;
    // Screen-following glyphs are laid out in the font's virtual units.
    out.nPixelUnits = style.scaledFont != 0 ? 0 : 1;
    out.fKerning = style.kerning;
    out.fLineSpacing = style.lineSpacing;
    out.fSpaceFactor = style.spaceFactor;
    return out;
}

// Counters and clocks change every frame: their layouts are not kept.
bool Cacheable(std::string_view text)
{
    // This also keeps the look at the first five characters below inside the text.
    if (text.size() < 6)
        return false;
    const auto digits = std::count_if(text.begin(), text.begin() + 5, [](char c) { return c >= '0' && c <= '9'; });
    // Only the first five characters count: "12:345" has four digits there and is not kept, while
    // "Score 12345" has none and is.
    return digits <= 3;
}

// Counts bytes, as the room to reserve for a run; emit then keeps only as many quads as the font
// reports made.
uint32_t GlyphCount(std::string_view text)
{
    return uint32_t(std::count_if(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\n'; }));
}

} // namespace

// Where the quads of a laid-out text go: straight into the frame's current
// text batch, or into the scratch block that becomes a cache entry.
struct Renderer::TextSink {
    // Chooses emit's target; with it set, origin plays no part in the layout and copyCached adds
    // it afterwards.
    bool toCache = false;
    float2 origin;
    float down = 0.0f; // vertical alignment's shift
    uint32_t color = 0;
    float4 clip;

    // Where a line whose pen stands at y (below the origin) lies against
    // the clip, in device units: a glyph reaches no further than a line
    // above its pen and two below.
    bool aboveClip(float y, float line) const { return origin.y - y - 2.0f * line > 1.0f - 2.0f * clip.y; }
    bool belowClip(float y, float line) const { return origin.y - y + line < 1.0f - 2.0f * clip.w; }
};

// What a walk found: the widest line in device units, and the counts that measureText turns into a
// height. All stay zero for an empty text.
struct Renderer::TextWalk {
    float widest = 0.0f;
    uint32_t lines = 0;
    uint32_t paragraphs = 0;
};

// Only the last command can be extended, since joining an earlier one would break the request
// order. Requires a font, and must run before emit or copyCached, which write to the last command.
void Renderer::beginTextBatch(const API3DFont* pFont, const RefPtr<API3DBaseTexture>& pTexture)
{
    if (!m_commands.empty() && m_commands.back().kind == kTextBatch && m_commands.back().font == pFont)
        return;
    Command& command = m_commands.emplace_back();
    command.kind = kTextBatch;
    command.font = pFont;
    command.texture = pTexture;
    // Index values count from this slot. A frame holds at most 16384 quads, so the highest is
    // 16383 * 4 + 3 = 65535, which just fits 16 bits.
    command.firstSlot = m_usedSlots;
}

// Breaks the text into lines and, given a sink, hands their runs to emit; a null sink only
// measures. Widths are in device units, 2 across the screen. Each WrapLine call overwrites
// m_pieces, so a line must be emitted before the next is wrapped.
Renderer::TextWalk Renderer::walkText(API3DFont& font, const API3DTextLayout& layout, const ParagraphStyle& style,
                                      std::string_view text, float available, TextSink* pSink)
{
    TextWalk walk;
    if (text.empty())
        return walk;
    const float line = layout.fLineHeight + layout.fLineSpacing;
    // Only the first line of a paragraph starts here; lines after a wrap start at 0.
    const float indent = SnapToPixel(style.paragraphIndent * layout.fScaleX, backWidth());
    walk.lines = walk.paragraphs = 1;
    float lineStart = indent;
    size_t pos = 0;
    // Drawn straight into the frame, a long text gives quads to its
    // visible lines only.
    const bool bClipped = pSink && !pSink->toCache;
    // Reads walk.lines by reference, so counting a line moves the pen. The third line, with a step
    // of 0.05 and a shift of 0.1, stands at 2 * 0.05 + 0.1 = 0.2.
    const auto lineY = [&] { return float(walk.lines - 1) * line + (pSink ? pSink->down : 0.0f); };
    // Needs a sink, so it is called only from the drawing branch below.
    auto emit = [&](std::string_view run, float x) {
        const float y = lineY();
        if (bClipped && pSink->aboveClip(y, line))
            return;
        // A run of blanks must stop here: with no room added, the element addresses taken below
        // would lie past the end of a full block.
        const uint32_t glyphs = GlyphCount(run);
        if (glyphs == 0)
            return;
        if (pSink->toCache) {
            // Quads already in the scratch block; indices of this run start behind them, counted
            // from the start of the entry. At most 4096 characters come this way, so they fit 16
            // bits.
            const size_t first = m_scratchVertices.size() / 4;
            m_scratchVertices.resize((first + glyphs) * 4);
            m_scratchIndices.resize((first + glyphs) * kSlotIndices);
            // Depth, colour and clip are placeholders here, because copyCached replaces them for
            // each draw.
            const uint32_t made = font.BuildTextQuads(run, layout, float2(x, -y), uint16_t(first * 4), 0.0f,
                                                      pSink->color, pSink->clip, &m_scratchVertices[first * 4],
                                                      &m_scratchIndices[first * kSlotIndices]);
            // Gives back the room of characters that made no quad, so the next run follows without
            // a gap.
            m_scratchVertices.resize((first + made) * 4);
            m_scratchIndices.resize((first + made) * kSlotIndices);
            return;
        }
        const uint32_t slot = m_usedSlots;
        // Added in 64 bits and capped, so the count cannot wrap round to a small number and let
        // later runs write again.
        m_usedSlots = uint32_t(std::min<uint64_t>(uint64_t(slot) + glyphs, UINT32_MAX));
        // The whole run is dropped, but its slots stay counted, so everything after it in the
        // frame is dropped as well.
        if (m_usedSlots > kMaxQuads)
            return;
        Command& batch = m_commands.back();
        const uint32_t made = font.BuildTextQuads(
            run, layout, float2(pSink->origin.x + x, pSink->origin.y - y), uint16_t((slot - batch.firstSlot) * 4),
            m_depth, pSink->color, pSink->clip, &m_vertices[size_t(slot) * 4], &m_indices[size_t(slot) * kSlotIndices]);
        // Returns the slots reserved but not filled; the batch's quads must lie next to each
        // other.
        m_usedSlots = slot + made;
        batch.slots += made;
    };
    while (pos < text.size()) {
        // Lines only go down: past the clip's bottom nothing more shows.
        if (bClipped && pSink->belowClip(lineY(), line))
            break;
        if (text[pos] == '\n') {
            // A line break at the very end still counts: "a\n" has two lines and two paragraphs.
            ++walk.lines, ++walk.paragraphs, ++pos;
            // One blank after the break is swallowed, so it does not shift the new paragraph's
            // start.
            if (pos < text.size() && text[pos] == ' ')
                ++pos;
            lineStart = indent;
            continue;
        }
        uint32_t count = 0;
        // The room shrinks by the indent on a paragraph's first line. count returns the length of
        // the run taken, and m_pieces its pieces for justifying.
        font.WrapLine(text.substr(pos), layout, available - lineStart, &count, &m_pieces);
        if (count == 0) {
            // Not even the blank fits here: it gives way to a new line.
            ++pos, ++walk.lines;
            // The next try has the full width, without the indent.
            lineStart = 0.0f;
            continue;
        }
        const std::string_view run = text.substr(pos, count);
        const float width = font.MeasureText(run, layout).x;
        pos += count;
        const bool atBlank = pos < text.size() && text[pos] == ' ';
        // A line that ends at a blank was wrapped; the last line of a paragraph ends at a line
        // break or the end of the text and stays left-aligned.
        const bool justified = style.alignment == 3 && atBlank;
        // A justified line fills the width by definition, whatever its words measure.
        walk.widest = std::max(walk.widest, justified ? available : lineStart + width);
        if (pSink) {
            const float free = available - lineStart - width;
            if (justified) {
                // Word by word, the free width spread over the gaps.
                float x = lineStart;
                for (const API3DTextPiece& piece : m_pieces) {
                    const std::string_view pieceText = piece.sText.View();
                    // A piece that starts with a blank is a gap: it moves the pen by its own width
                    // plus its share of the free width and draws nothing.
                    if (!pieceText.empty() && pieceText[0] == ' ') {
                        x += font.MeasureText(pieceText, layout).x + piece.fExtraWidth;
                        continue;
                    }
                    emit(pieceText, x);
                    x += font.MeasureText(pieceText, layout).x;
                }
            } else {
                // With 1.0 available, a start of 0.1 and a width of 0.6, 0.3 is free: centred text
                // moves by 0.15, right-aligned text by 0.3. Snapping keeps the line on whole
                // pixels.
                const float shift = style.alignment == 1   ? SnapToPixel(free * 0.5f, backWidth())
                                    : style.alignment == 2 ? SnapToPixel(free, backWidth())
                                                           : 0.0f;
                emit(run, lineStart + shift);
            }
        }
        // The blank at the wrap is neither drawn nor measured. When the run stopped at a line
        // break instead, the next pass counts the new line.
        if (atBlank) {
            ++pos, ++walk.lines;
            lineStart = 0.0f;
        }
    }
    return walk;
}

// GUI units are 100 across the screen and device units 2, hence 0.02 one way and 50 back. A
// maxWidth of 50 with margins of 5 and 5 wraps at 0.8; a widest line of 0.6 then returns 30 + 10 =
// 40.
float2 Renderer::measureText(const ParagraphStyle& style, std::string_view text, float maxWidth)
{
    const float margins = style.leftMargin + style.rightMargin;
    if (!style.font)
        return {margins, style.topMargin};
    const API3DTextLayout layout = style.font->ComputeLayout(FontStyle(style));
    const TextWalk walk = walkText(*style.font, layout, style, text, (maxWidth - margins) * 0.02f, nullptr);
    const float height = float(walk.lines) * (layout.fLineHeight + layout.fLineSpacing);
    // The bottom margin counts once, and only when the text holds a line break.
    return {walk.widest * 50.0f + margins,
            height * 50.0f + style.topMargin + (walk.paragraphs > 1 ? style.bottomMargin : 0.0f)};
}

// Measures word by word instead of wrapping, so the result is the widest word plus the margins, or
// the margins alone without a font or a word.
float Renderer::minTextWidth(const ParagraphStyle& style, std::string_view text)
{
    const float margins = style.leftMargin + style.rightMargin;
    if (!style.font)
        return margins;
    const API3DTextLayout layout = style.font->ComputeLayout(FontStyle(style));
    const float indent = SnapToPixel(style.paragraphIndent * layout.fScaleX, backWidth());
    float widest = 0.0f;
    bool bParagraphStart = true;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '\n' || text[pos] == ' ') {
            // Blanks leave the flag as it was, so a word behind leading blanks still carries the
            // indent.
            bParagraphStart = bParagraphStart || text[pos] == '\n';
            ++pos;
            continue;
        }
        const size_t end = std::min(text.find_first_of(" \n", pos), text.size());
        const float width =
            style.font->MeasureText(text.substr(pos, end - pos), layout).x + (bParagraphStart ? indent : 0.0f);
        widest = std::max(widest, width);
        bParagraphStart = false;
        pos = end;
    }
    return widest * 50.0f + margins;
}

// Leaves out the line spacing that walkText and measureText add to each line.
float Renderer::lineHeight(const ParagraphStyle& style)
{
    if (!style.font)
        return 0.0f;
    return style.font->ComputeLayout(FontStyle(style)).fLineHeight * 50.0f;
}

void Renderer::emitText(const ParagraphStyle& style, const API3DTextLayout& layout, std::string_view text,
                        const Rect& rect, TextSink& sink)
{
    // The free height is what measureText leaves of the rectangle: 20 high with 10 measured frees
    // 0.2, so centring moves down 0.1. It is negative for a text too tall, which then moves up.
    if (style.verticalAlignment == 1 || style.verticalAlignment == 2) {
        const float measured = measureText(style, text, rect.width()).y;
        float free = (rect.height() - measured) * 0.02f;
        if (style.verticalAlignment == 1)
            free *= 0.5f;
        sink.down = SnapToPixel(free, backHeight());
    }
    const float available = (rect.width() - style.leftMargin - style.rightMargin) * 0.02f;
    walkText(*style.font, layout, style, text, available, &sink);
}

Renderer::TextKey Renderer::textKey(const ParagraphStyle& style, std::string_view text, const Rect& rect) const
{
    TextKey key;
    // The key holds only the hash of the text, so a lookup must still compare the text itself.
    key.hash = APHash(text.data(), uint32_t(text.size()));
    key.font = style.font.Get();
    key.scaledFont = style.scaledFont;
    key.alignment = style.alignment;
    key.verticalAlignment = style.verticalAlignment;
    const float sizes[] = {style.scale,      style.kerning,   style.lineSpacing,  style.spaceFactor,
                           style.leftMargin, style.topMargin, style.rightMargin, style.bottomMargin,
                           style.paragraphIndent, rect.width(), rect.height()};
    static_assert(std::size(sizes) == std::tuple_size_v<decltype(key.sizes)>);
    for (size_t i = 0; i < std::size(sizes); ++i)
        key.sizes[i] = std::bit_cast<uint32_t>(sizes[i]);
    key.backWidth = backWidth();
    key.backHeight = backHeight();
    return key;
}

// Copies the scratch block, which the caller must have filled, into the entry. A key already
// present belongs to another text with the same hash, which is overwritten.
Renderer::CachedText& Renderer::storeLayout(const TextKey& key, std::string_view text)
{
    ++m_textLayouts;
    auto it = m_textCache.find(key);
    if (it == m_textCache.end() && m_textCache.size() >= kMaxCachedTexts && !m_textAges.empty()) {
        // The least recently drawn entry gives its room, buffers and all.
        auto node = m_textCache.extract(m_textAges.back());
        node.key() = key;
        // The extracted entry's age iterator still points at this list node, so changing the
        // node's key in place keeps map and list paired. The old key had to be read first, to
        // extract the entry.
        m_textAges.back() = key;
        it = m_textCache.insert(std::move(node)).position;
    } else if (it == m_textCache.end()) {
        it = m_textCache.emplace(key, CachedText()).first;
        m_textAges.push_front(key);
        it->second.age = m_textAges.begin();
    }
    CachedText& entry = it->second;
    entry.text.assign(text);
    entry.vertices.assign(m_scratchVertices.begin(), m_scratchVertices.end());
    entry.indices.assign(m_scratchIndices.begin(), m_scratchIndices.end());
    // Splicing relinks the node without invalidating iterators, so the stored age stays good.
    m_textAges.splice(m_textAges.begin(), m_textAges, entry.age);
    return entry;
}

// Counts slots and drops what exceeds the frame as emit does, but for the text as a whole. Needs
// the text batch to be the last command.
void Renderer::copyCached(const CachedText& cached, float2 origin, uint32_t color, const float4& clip)
{
    const uint32_t quads = uint32_t(cached.vertices.size() / 4);
    const uint32_t slot = m_usedSlots;
    m_usedSlots = uint32_t(std::min<uint64_t>(uint64_t(slot) + quads, UINT32_MAX));
    if (m_usedSlots > kMaxQuads)
        return;
    Command& batch = m_commands.back();
    // Cached indices start at 0. In a batch begun at slot 10, a text landing on slot 25 shifts by
    // 60, so index 2 becomes 62.
    const uint16_t shift = uint16_t((slot - batch.firstSlot) * 4);
    SpriteVertex* pOut = &m_vertices[size_t(slot) * 4];
    for (const SpriteVertex& v : cached.vertices)
        *pOut++ = {v.x + origin.x, v.y + origin.y, m_depth, color, v.u, v.v, clip.x, clip.y, clip.z, clip.w};
    uint16_t* pIndex = &m_indices[size_t(slot) * kSlotIndices];
    for (const uint16_t index : cached.indices)
        *pIndex++ = uint16_t(index + shift);
    batch.slots += quads;
}

void Renderer::drawText(const ParagraphStyle& style, std::string_view text, const Rect& rect, const Rect& clip,
                        uint32_t color)
{
    if (style.font && !text.empty()) {
        beginTextBatch(style.font.Get(), style.font->GetTexture());
        const API3DTextLayout layout = style.font->ComputeLayout(FontStyle(style));
        TextSink sink;
        // Maps 0..100 to -1..1 and turns y upwards: left 25 and top 25 without margins give (-0.5,
        // 0.5).
        sink.origin = float2((rect.left + style.leftMargin) * 0.02f - 1.0f, -((rect.top + style.topMargin) * 0.02f - 1.0f));
        sink.color = color;
        sink.clip = float4(clip.left * 0.01f, clip.top * 0.01f, clip.right * 0.01f, clip.bottom * 0.01f);
        if (Cacheable(text) && text.size() <= kMaxCachedTextLength) {
            const TextKey key = textKey(style, text, rect);
            auto it = m_textCache.find(key);
            const CachedText* pEntry = nullptr;
            // A matching key with a different text is a miss and is laid out again.
            if (it != m_textCache.end() && it->second.text == text) {
                pEntry = &it->second;
                m_textAges.splice(m_textAges.begin(), m_textAges, it->second.age);
            } else {
                // Laid out at the origin; copies are moved to where they are drawn.
                m_scratchVertices.clear();
                m_scratchIndices.clear();
                sink.toCache = true;
                emitText(style, layout, text, rect, sink);
                // A text that made no quads gets no entry.
                if (!m_scratchVertices.empty())
                    pEntry = &storeLayout(key, text);
            }
            if (pEntry)
                copyCached(*pEntry, sink.origin, color, sink.clip);
        } else {
            emitText(style, layout, text, rect, sink);
        }
    }
    // Taken even when nothing was drawn, so the depth depends only on the number of requests.
    m_depth -= kDepthStep;
}

void Renderer::drawTextAt(const ParagraphStyle& style, std::string_view text, float2 point, _PIVOT pivot,
                          const Rect& clip, uint32_t color)
{
    float2 size;
    if (style.font)
        size = style.font->MeasureText(text, style.font->ComputeLayout(FontStyle(style)));
    // One pixel more each way, so rounding never wraps the last word.
    const float width = size.x * 50.0f + 100.0f / float(backWidth());
    const float height = size.y * 50.0f + 100.0f / float(backHeight());
    drawText(style, text, Rect::fromBasicPoint(point, pivot, width, height), clip, color);
}

} // namespace Gui
