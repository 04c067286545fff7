/*
 * Measures the painted box of each character cell in a 16 x 16 grid image, derives line metrics
 * from the boxes and lays text out with them. Boxes and metrics stay in texture units;
 * ComputeLayout combines them with a style into screen lengths, and measuring, wrapping and quad
 * building work from that layout. Until an image is loaded the glyphs and metrics are zero.
 * Measuring and drawing both move the pen by Advance, so widths and positions agree; WrapLine
 * repeats its sum for spaces.
 */
#include "render/API3DFont.h"

#include "core/Logger.h"
#include "render/PixelSnap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kAPI3DFontLog = "API\\API3DFont";
constexpr uint32_t kGridCells = 16;
constexpr uint32_t kVirtualWidth = 640;
constexpr uint32_t kVirtualHeight = 480;

bool IsDigit(uint8_t code)
{
    return code >= '0' && code <= '9';
}

void LogFontError(const char* pszWhat, const StringA& sName)
{
    Logger& logger = Logger::Instance();
    if (logger.IsEnabled(Logger::Error))
        logger.Log(Logger::Error, kAPI3DFontLog, __LINE__, "Font '%s': %s", sName.c_str(), pszWhat);
}

// The opaque box of one cell in whole-image pixels; false when the cell is empty.
bool FindOpaqueBox(const FontImage& image, uint32_t x0, uint32_t y0, uint32_t cw, uint32_t ch, uint32_t box[4])
{
    // left keeps UINT32_MAX when no pixel has alpha, which marks the cell as empty. right and
    // bottom end up as the last opaque pixels themselves, not one past them.
    uint32_t left = UINT32_MAX, right = 0, top = UINT32_MAX, bottom = 0;
    for (uint32_t y = y0; y < y0 + ch; ++y) {
        const uint8_t* pRow = image.bgra.data() + (size_t(y) * image.nWidth + x0) * 4;
        for (uint32_t x = 0; x < cw; ++x) {
            if (pRow[x * 4 + 3] == 0)
                continue;
            left = std::min(left, x0 + x);
            right = std::max(right, x0 + x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (left == UINT32_MAX)
        return false;
    box[0] = left, box[1] = top, box[2] = right, box[3] = bottom;
    return true;
}

} // namespace

API3DFont::API3DFont() : m_glyphs(kGlyphSlots) {}

API3DFont::~API3DFont()
{
    m_pTexture.Reset();
}

// Without a host the virtual 640 x 480 size is used, so layout works with no device.
void API3DFont::BackBufferSize(uint32_t& nWidth, uint32_t& nHeight)
{
    IFontHost* pHost = IFontHost::Get();
    nWidth = pHost ? pHost->GetBackBufferWidth() : kVirtualWidth;
    nHeight = pHost ? pHost->GetBackBufferHeight() : kVirtualHeight;
    // A minimised window may report nothing; lay out for one pixel then.
    nWidth = std::max(nWidth, 1u);
    nHeight = std::max(nHeight, 1u);
}

int32_t API3DFont::Load(const StringA& sImageName)
{
    IFontHost* pHost = IFontHost::Get();
    if (!pHost) {
        LogFontError("no graphics device to load it with", sImageName);
        return kFailed;
    }
    FontImage image;
    if (!pHost->ReadFontImage(sImageName, image)) {
        LogFontError("the image could not be read", sImageName);
        return kFailed;
    }
    // Glyphs are built before the texture is loaded; when this fails the earlier texture stays,
    // and the reason is already logged.
    if (LoadFromImage(image, sImageName) != kOk)
        return kFailed;
    m_pTexture = pHost->LoadFontTexture(sImageName);
    if (!m_pTexture) {
        LogFontError("the texture could not be created", sImageName);
        return kFailed;
    }
    return kOk;
}

bool API3DFont::ScanCells(const FontImage& image, bool (&marked)[256])
{
    const uint32_t cw = image.nWidth / kGridCells;
    const uint32_t ch = image.nHeight / kGridCells;
    const float fW = float(image.nWidth);
    const float fH = float(image.nHeight);
    bool bAny = false;
    for (uint32_t code = 0; code < 256; ++code) {
        uint32_t box[4];
        // Codes run along the rows: 'A' is 65, so column 1, row 4, and in a 256 x 256 image its
        // cell starts at pixel (16, 64).
        marked[code] = FindOpaqueBox(image, (code % kGridCells) * cw, (code / kGridCells) * ch, cw, ch, box);
        if (!marked[code])
            continue;
        // Half a texel of margin on every side keeps filtered edges whole.
        API3DFontGlyph& glyph = m_glyphs[FontGlyphSlot(uint8_t(code))];
        // Opaque columns 18 to 25 of a 256-wide image give u0 = 17.5 / 256 and u1 = 26.5 / 256:
        // the 1.5 is one pixel to pass the inclusive edge plus the half-texel margin.
        glyph.u0 = (float(box[0]) - 0.5f) / fW;
        glyph.v0 = (float(box[1]) - 0.5f) / fH;
        glyph.u1 = (float(box[2]) + 1.5f) / fW;
        glyph.v1 = (float(box[3]) + 1.5f) / fH;
        bAny = true;
    }
    return bAny;
}

int32_t API3DFont::LoadFromImage(const FontImage& image, const StringA& sName)
{
    // Below 16 pixels a side a cell would have no width or height. The check comes before the
    // reset, so an image refused here leaves the previous glyphs in place.
    if (image.nWidth < kGridCells || image.nHeight < kGridCells ||
        image.bgra.size() < size_t(image.nWidth) * image.nHeight * 4) {
        LogFontError("the image is too small for 16 x 16 character cells", sName);
        return kFailed;
    }
    std::fill(m_glyphs.begin(), m_glyphs.end(), API3DFontGlyph{});
    m_nTextureWidth = image.nWidth;
    m_nTextureHeight = image.nHeight;
    m_fDigitWidth = 0.0f;
    bool marked[256];
    if (!ScanCells(image, marked)) {
        LogFontError("the image holds no glyphs", sName);
        return kFailed;
    }
    float fMinTop = 1.0f;
    float fMinBottomGap = 1.0f;
    for (uint32_t code = 0; code < 256; ++code) {
        if (!marked[code])
            continue;
        API3DFontGlyph& glyph = m_glyphs[FontGlyphSlot(uint8_t(code))];
        const float fRow = float(code / kGridCells);
        glyph.top = glyph.v0 - fRow / 16.0f;
        fMinTop = std::min(fMinTop, glyph.top);
        fMinBottomGap = std::min(fMinBottomGap, (fRow + 1.0f) / 16.0f - glyph.v1);
        if (IsDigit(uint8_t(code)))
            m_fDigitWidth = std::max(m_fDigitWidth, glyph.u1 - glyph.u0);
    }
    uint32_t nBackWidth, nBackHeight;
    BackBufferSize(nBackWidth, nBackHeight);
    // Screen units per texture unit at one texel per pixel, for a screen 2 units wide: a 256-wide
    // texture on a 1024-wide buffer gives 0.5, so a texel covers 0.5 / 256 = 2 / 1024, one pixel.
    m_fScaleX = 2.0f * float(m_nTextureWidth) / float(nBackWidth);
    m_fScaleY = 2.0f * float(m_nTextureHeight) / float(nBackHeight);
    // The height of the band the glyphs occupy within their cells. In a 256-high image with
    // 16-texel cells, a least top of 1.5 and a least bottom gap of 2.5 texels leave 12 / 256.
    m_fLineHeight = 1.0f / 16.0f - fMinTop - fMinBottomGap;
    m_fSpaceWidth = m_fLineHeight * 0.5f;
    m_fAscent = fMinTop;
    return kOk;
}

API3DTextLayout API3DFont::ComputeLayout(const API3DFontStyle& style)
{
    const float fW = float(m_nTextureWidth);
    const float fH = float(m_nTextureHeight);
    // Kerning and line spacing are cut down to whole texels.
    const float fKerning = fW > 0.0f ? style.fKerning - std::fmod(style.fKerning, 1.0f / fW) : 0.0f;
    // fmod keeps the sign, so the cut goes toward zero: 2.56 texels become 2 and -2.56 become -2.
    // Before loading the size is 0, and the test avoids dividing by it.
    const float fSpacing = fH > 0.0f ? style.fLineSpacing - std::fmod(style.fLineSpacing, 1.0f / fH) : 0.0f;
    uint32_t nBackWidth, nBackHeight;
    BackBufferSize(nBackWidth, nBackHeight);
    float a, b;
    if (style.nPixelUnits == 0) {
        // The factors are 1 / 640 and 1 / 480, so the back buffer size plays no part until the
        // scales are snapped.
        m_fScaleX = fW * 0.0015625f;
        m_fScaleY = fH * 0.0020833334f;
        a = style.fScaleX * m_fScaleX;
        b = style.fScaleY * m_fScaleY;
    } else {
        a = style.fScaleX * 2.0f / float(nBackWidth) * fW;
        b = style.fScaleY * 2.0f / float(nBackHeight) * fH;
    }
    API3DTextLayout layout;
    // The lengths below are multiplied by the snapped scales, not by a and b, so they match the
    // size the quads are drawn at.
    layout.fScaleX = SnapToPixel(a, nBackWidth);
    layout.fScaleY = SnapToPixel(b, nBackHeight);
    layout.fSpaceWidth = style.fSpaceFactor * m_fSpaceWidth * layout.fScaleX;
    layout.fLineHeight = m_fLineHeight * layout.fScaleY;
    layout.fLineSpacing = fSpacing * layout.fScaleY;
    layout.fAscent = m_fAscent * layout.fScaleY;
    layout.fLetterSpacing = fKerning * layout.fScaleX;
    // Either -1 or, in a font without digit glyphs, 0 makes Advance use each digit's own width.
    layout.fDigitWidth = style.nFixedDigits != 0 ? m_fDigitWidth * layout.fScaleX : -1.0f;
    return layout;
}

// Letter spacing is added after the last character of a line too. An empty cell has a zero-width
// glyph and moves the pen by the spacing alone.
float API3DFont::Advance(uint8_t code, const API3DTextLayout& layout) const
{
    if (code == ' ')
        return layout.fLetterSpacing + layout.fSpaceWidth;
    if (layout.fDigitWidth > 0.0f && IsDigit(code))
        return layout.fLetterSpacing + layout.fDigitWidth;
    const API3DFontGlyph& glyph = GetGlyph(code);
    return layout.fLetterSpacing + (glyph.u1 - glyph.u0) * layout.fScaleX;
}

float2 API3DFont::MeasureText(std::string_view text, const API3DTextLayout& layout) const
{
    float fPen = 0.0f;
    float fWidest = 0.0f;
    uint32_t nNewlines = 0;
    for (const char ch : text) {
        if (ch == '\n') {
            fWidest = std::max(fWidest, fPen);
            fPen = 0.0f;
            ++nNewlines;
            continue;
        }
        fPen += Advance(uint8_t(ch), layout);
    }
    fWidest = std::max(fWidest, fPen);
    // A newline counts even at the end of the text: "a\n" is two lines high, and empty text is one
    // line high.
    return {fWidest, layout.fLineHeight + float(nNewlines) * (layout.fLineSpacing + layout.fLineHeight)};
}

float2 API3DFont::MeasureStyledText(const API3DFontStyle& style, std::string_view text)
{
    return MeasureText(text, ComputeLayout(style));
}

uint32_t API3DFont::BuildTextQuads(std::string_view text, const API3DTextLayout& layout, float2 pen,
                                   uint16_t wFirstVertex, float z, uint32_t dwColor, const float4& color,
                                   API3DFontVertex* pVertices, uint16_t* pIndices) const
{
    if (!pVertices)
        return 0;
    float x = pen.x;
    // The ascent is the smallest glyph top. Subtracting each glyph's own top below therefore puts
    // the box of the highest-reaching glyph at pen.y and the others level with it or lower.
    float y = pen.y + layout.fAscent;
    uint32_t nQuads = 0;
    for (const char ch : text) {
        const uint8_t code = uint8_t(ch);
        if (code == '\n') {
            x = pen.x;
            y -= layout.fLineSpacing + layout.fLineHeight;
            continue;
        }
        if (code != ' ') {
            // The quad's last vertex must fit: with wFirstVertex 0, quad 16383 ends at 65535 and
            // is written, quad 16384 is not.
            if (uint32_t(wFirstVertex) + 4 * nQuads + 3 > 0xFFFF) {
                // Further quads could not be reached by 16-bit indices.
                LogFontError("text too long for 16-bit indices; the rest is not drawn", "quads");
                break;
            }
            const API3DFontGlyph& glyph = GetGlyph(code);
            const float top = y - glyph.top * layout.fScaleY;
            const float bottom = top - (glyph.v1 - glyph.v0) * layout.fScaleY;
            const float right = x + (glyph.u1 - glyph.u0) * layout.fScaleX;
            API3DFontVertex* pV = pVertices + nQuads * 4;
            pV[0] = {x, top, z, dwColor, glyph.u0, glyph.v0, color.x, color.y, color.z, color.w};
            pV[1] = {x, bottom, z, dwColor, glyph.u0, glyph.v1, color.x, color.y, color.z, color.w};
            pV[2] = {right, bottom, z, dwColor, glyph.u1, glyph.v1, color.x, color.y, color.z, color.w};
            pV[3] = {right, top, z, dwColor, glyph.u1, glyph.v0, color.x, color.y, color.z, color.w};
            if (pIndices) {
                const uint16_t b = uint16_t(wFirstVertex + 4 * nQuads);
                uint16_t* pI = pIndices + nQuads * 6;
                // Corners run top left, bottom left, bottom right, top right. Triangles 0-3-1 and
                // 2-1-3 both turn clockwise with y upwards, so they face the same way.
                pI[0] = b, pI[1] = uint16_t(b + 3), pI[2] = uint16_t(b + 1);
                pI[3] = uint16_t(b + 2), pI[4] = uint16_t(b + 1), pI[5] = uint16_t(b + 3);
            }
            ++nQuads;
        }
        x += Advance(code, layout);
    }
    return nQuads;
}

uint32_t API3DFont::BuildTextGeometry(const API3DFontStyle& style, const float4& color, std::string_view text,
                                      float2 pen, API3DFontVertex* pVertices, uint16_t* pIndices)
{
    const API3DTextLayout layout = ComputeLayout(style);
    return BuildTextQuads(text, layout, pen, 0, 0.0f, 0xFFFFFFFFu, color, pVertices, pIndices);
}

namespace {

// A piece of the line being fitted, as a range of the text.
struct ScratchPiece {
    uint32_t start;
    uint32_t length;
    bool bSpaces;
};

// Reused by WrapLine so that fitting lines allocates nothing once warm. One
// per thread: the loading screen draws its text while the loading thread
// lays out labels with the same fonts.
std::vector<ScratchPiece>& LineScratch()
{
    thread_local std::vector<ScratchPiece> scratch;
    return scratch;
}

} // namespace

// Takes runs of spaces and words in turn until one does not fit. The count stops at a space, a
// newline or the end of the text; that separator is not consumed, so the caller has to step over
// it.
uint32_t API3DFont::WrapLine(std::string_view text, const API3DTextLayout& layout, float fMaxWidth, uint32_t* pCount,
                             ARRAY<API3DTextPiece>* pPieces)
{
    const float fSpaceAdvance = layout.fLetterSpacing + layout.fSpaceWidth;
    const uint32_t nLength = uint32_t(std::min<size_t>(text.size(), UINT32_MAX));
    std::vector<ScratchPiece>& scratch = LineScratch();
    scratch.clear();
    float d = 0.0f;
    uint32_t g = 0;
    uint32_t pos = 0;
    for (;;) {
        const uint32_t runStart = pos;
        while (pos < nLength && text[pos] == ' ' && d + fSpaceAdvance <= fMaxWidth) {
            d += fSpaceAdvance;
            ++g;
            ++pos;
        }
        if (pos > runStart)
            scratch.push_back({runStart, pos - runStart, true});
        uint32_t wordEnd = pos;
        while (wordEnd < nLength && text[wordEnd] != ' ' && text[wordEnd] != '\n')
            ++wordEnd;
        if (wordEnd == pos)
            break;
        const float w = MeasureText(text.substr(pos, wordEnd - pos), layout).x;
        // On a line that is still empty the word is taken even when it is too wide, so an overlong
        // word overflows the line instead of being put off.
        if (d + w > fMaxWidth && !scratch.empty())
            break;
        scratch.push_back({pos, wordEnd - pos, false});
        d += w;
        pos = wordEnd;
        if (pos == nLength || text[pos] == '\n')
            break;
    }
    // A line broken before a word does not end in the space that separated it.
    if (!scratch.empty() && scratch.back().bSpaces) {
        if (--scratch.back().length == 0)
            scratch.pop_back();
        // Count, position and width drop together, so the share worked out below fits the
        // shortened line.
        --g;
        --pos;
        d -= fSpaceAdvance;
    }
    // With words 30 wide, spaces 5 and a limit of 90, "aa bb cc" stops before "cc", which would
    // reach 100. Dropping the second space leaves d = 65, g = 1 and a count of 5, and the
    // remaining space gets 25 extra. A line without spaces is not stretched.
    const float fExtraPerSpace = g > 0 ? (fMaxWidth - d) / float(g) : 0.0f;
    if (pCount)
        *pCount = pos;
    if (pPieces) {
        pPieces->SetSize(uint32_t(scratch.size()), false);
        for (uint32_t i = 0; i < scratch.size(); ++i) {
            const ScratchPiece& piece = scratch[i];
            API3DTextPiece& out = (*pPieces)[i];
            // Reuses the piece's storage, so a warm array allocates nothing.
            out.sText.SetLength(piece.length, false);
            std::memcpy(out.sText.GetBuffer(), text.data() + piece.start, piece.length);
            // A run of n spaces carries n shares; words carry none, so only the gaps widen.
            out.fExtraWidth = piece.bSpaces ? fExtraPerSpace * float(piece.length) : 0.0f;
        }
    }
    return pos;
}
