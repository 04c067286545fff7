#pragma once
// A bitmap font made from one image of 256 character cells in a 16 x 16
// grid. Loading measures every glyph's box from the alpha channel, so any
// image with the characters painted in their cells is a font. The font turns
// a style into pixel-aligned layout metrics, measures texts, fits words into
// lines and writes textured quads that the caller draws with its own effect.

#include "core/Array.h"
#include "core/RefClass.h"
#include "core/Vector.h"
#include "render/API3DFontTypes.h"
#include "render/API3DResource.h"
#include "render/IFontHost.h"

#include <string_view>
#include <vector>

class API3DFont : public RefClass<1> {
public:
    static constexpr uint32_t kGlyphSlots = 65535;
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kFailed = int32_t(0x80004005u);

    API3DFont();
    ~API3DFont() override;

    // Reads the image through the registered host, builds the glyphs and
    // loads the drawing texture; kFailed (logged) when the image cannot be
    // read or holds no usable glyphs.
    int32_t Load(const StringA& sImageName);
    // Builds the glyph table and metrics from pixels; the texture is left as it is.
    int32_t LoadFromImage(const FontImage& image, const StringA& sName);
    void SetTexture(const RefPtr<API3DBaseTexture>& pTexture) { m_pTexture = pTexture; }

    // Writes the font's two scale fields when the style asks for virtual units.
    API3DTextLayout ComputeLayout(const API3DFontStyle& style);
    float2 MeasureText(std::string_view text, const API3DTextLayout& layout) const;
    float2 MeasureStyledText(const API3DFontStyle& style, std::string_view text);
    // Four vertices and six indices per character that is not a space or a
    // newline; returns the number of quads (0 without a vertex array).
    uint32_t BuildTextQuads(std::string_view text, const API3DTextLayout& layout, float2 pen, uint16_t wFirstVertex,
                            float z, uint32_t dwColor, const float4& color, API3DFontVertex* pVertices,
                            uint16_t* pIndices) const;
    uint32_t BuildTextGeometry(const API3DFontStyle& style, const float4& color, std::string_view text, float2 pen,
                               API3DFontVertex* pVertices, uint16_t* pIndices);
    // Fits one line of at most fMaxWidth; hands out how many characters it
    // consumed and the justified pieces. Returns the consumed count.
    uint32_t WrapLine(std::string_view text, const API3DTextLayout& layout, float fMaxWidth, uint32_t* pCount,
                      ARRAY<API3DTextPiece>* pPieces);

    const API3DFontGlyph& GetGlyph(uint8_t code) const { return m_glyphs[FontGlyphSlot(code)]; }
    const API3DFontGlyph& GetSlot(uint32_t slot) const { return m_glyphs[slot < kGlyphSlots ? slot : 0]; }
    const RefPtr<API3DBaseTexture>& GetTexture() const { return m_pTexture; }
    uint32_t GetTextureWidth() const { return m_nTextureWidth; }
    uint32_t GetTextureHeight() const { return m_nTextureHeight; }
    float GetScaleX() const { return m_fScaleX; }
    float GetScaleY() const { return m_fScaleY; }
    float GetSpaceWidth() const { return m_fSpaceWidth; }
    float GetLineHeight() const { return m_fLineHeight; }
    float GetAscent() const { return m_fAscent; }
    float GetDigitWidth() const { return m_fDigitWidth; }

private:
    float Advance(uint8_t code, const API3DTextLayout& layout) const;
    // Fills the glyph slots from the cells; false when no cell has a glyph.
    bool ScanCells(const FontImage& image, bool (&marked)[256]);
    static void BackBufferSize(uint32_t& nWidth, uint32_t& nHeight);

    RefPtr<API3DBaseTexture> m_pTexture;
    uint32_t m_nTextureWidth = 0;
    uint32_t m_nTextureHeight = 0;
    float m_fScaleX = 0.0f;
    float m_fScaleY = 0.0f;
    std::vector<API3DFontGlyph> m_glyphs;
    float m_fSpaceWidth = 0.0f;
    float m_fLineHeight = 0.0f;
    float m_fAscent = 0.0f;
    float m_fDigitWidth = 0.0f;
};
