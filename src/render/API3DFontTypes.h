#pragma once
// The records a bitmap font works with: its glyphs, the caller's text style,
// the pixel-aligned layout computed from both, the vertices it writes and the
// pieces a wrapped line is made of.

#include "core/RefPtr.h"
#include "core/StringA.h"

#include <cstdint>

class API3DFont;

// Characters are 8-bit codes; the upper block moves up so that 0xC0..0xFF
// land in 0x410..0x44F. Loading and every text operation use this mapping.
constexpr uint32_t FontGlyphSlot(uint8_t code)
{
    return code <= 0xB0 ? code : code + 848u;
}

// The box of a glyph in whole-texture coordinates, and the distance from the
// top of its cell to the top of the box (texture V units).
struct API3DFontGlyph {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
    float top = 0.0f;
};

struct API3DFontStyle {
    RefPtr<API3DFont> pFont;
    float fScaleX = 1.0f;
    float fScaleY = 1.0f;
    // 0: virtual units of a 640 x 480 screen; anything else: device pixels.
    int32_t nPixelUnits = 0;
    float fKerning = 0.0f;      // texture U units
    float fLineSpacing = 0.0f;  // texture V units
    float fSpaceFactor = 1.0f;
    // Non-zero gives every digit the width of the widest one.
    int32_t nFixedDigits = 0;
};

// Screen lengths, except the two scales.
struct API3DTextLayout {
    float fScaleX = 0.0f;
    float fScaleY = 0.0f;
    float fSpaceWidth = 0.0f;
    float fLineHeight = 0.0f;
    float fLineSpacing = 0.0f;
    float fAscent = 0.0f;
    float fLetterSpacing = 0.0f;
    float fDigitWidth = -1.0f;  // -1: digits advance by their own widths
};

// 40 bytes; y grows upwards, a line's glyphs hang down from the pen.
struct API3DFontVertex {
    float x, y, z;
    uint32_t dwColor;
    float u, v;
    float r, g, b, a;
};
static_assert(sizeof(API3DFontVertex) == 40);

// A run of spaces or one word, with the width justification adds after it.
struct API3DTextPiece {
    StringA sText;
    float fExtraWidth = 0.0f;
};
