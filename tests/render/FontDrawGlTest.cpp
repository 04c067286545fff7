// Text from the built default font drawn for real on the display given by
// DISPLAY (Xvfb): the quads a font writes, textured with its image, land
// where measuring says and nowhere else.
#include "platform/gpu/Device.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "FontTestSupport.h"
#include "GlDeviceFixture.h"
#include "GlProgram.h"
#include "render/API3DFont.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The pixel boxes further down multiply by 32, half the side of a 64 pixel target, so this size
// and that factor have to change together.
constexpr uint32_t kSize = testsupport::GlDeviceFixture::kDeviceSize;

// The attribute locations have to match the ones the device gives to the declaration's POSITION,
// TEXCOORD 0 and TEXCOORD 1; the packed D3DCOLOR is not read. Negating y puts a font y of +1 in
// row 0 of the pixels read back, which is what the box arithmetic in the drawing test expects.
const char* const kTextVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 8) in vec2 aUv;
layout(location = 9) in vec4 aColour;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPosition.x, -aPosition.y, 0.5, 1.0);
}
)";
// Coverage lives in the image's alpha. Multiplying the colour by it and writing alpha 1 turns
// coverage into brightness, so glyphs show on a black target without any blending.
const char* const kTextFragment = R"(#version 330 core
uniform sampler2D tFont;
in vec2 vUv;
in vec4 vColour;
out vec4 colour;
void main() {
    float a = texture(tFont, vUv).a;
    colour = vec4(vColour.rgb * a, 1.0);
}
)";

std::string BuiltFontPath()
{
    // getenv returns null for an unset variable, and a std::string must not be built from null,
    // hence the fallback to the working directory.
    const char* bin = std::getenv("KORVANE_BIN");
    return std::string(bin ? bin : ".") + "/gamedata/default_font.dds";
}

class FontDrawGl : public testsupport::GlDeviceFixture {
protected:
    // The same converted pixels feed both the font's metrics and the texture, so measured quads
    // and sampled texels cannot come from different images. The device has to be up before the
    // texture is created.
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only returns from that function; this wrapper
        // stops the rest from running without a device.
        ASSERT_NO_FATAL_FAILURE(GlDeviceFixture::SetUp());
        std::string error;
        gpu::Image file;
        ASSERT_TRUE(gpu::LoadImageFile(BuiltFontPath(), file, &error))
            << BuiltFontPath() << " (built by the default_font tool): " << error;
        gpu::Image bgra;
        ASSERT_TRUE(gpu::ConvertToBgra8(file, bgra));
        FontImage image;
        image.nWidth = bgra.info.width;
        image.nHeight = bgra.info.height;
        image.bgra = bgra.data;
        m_font = RefPtr<API3DFont>(new API3DFont());
        ASSERT_EQ(m_font->LoadFromImage(image, "default_font.dds"), API3DFont::kOk);
        gpu::TextureDesc desc;
        desc.width = bgra.info.width;
        desc.height = bgra.info.height;
        desc.format = gpu::FMT_A8R8G8B8;
        m_texture = gpu::Texture::CreateFromImage(bgra, desc, &error);
        ASSERT_TRUE(m_texture) << error;
    }
    // The texture is released before the base tears the device down, because freeing a GL name
    // needs a live context.
    void TearDown() override
    {
        m_texture.reset();
        m_font.Reset();
        GlDeviceFixture::TearDown();
    }

    // The back buffer the layout snaps to.
    fonttest::FakeFontHost m_host{kSize, kSize};
    RefPtr<API3DFont> m_font;
    std::unique_ptr<gpu::Texture> m_texture;
};

} // namespace

TEST_F(FontDrawGl, TheBuiltFontHasLatinDigitsAndCyrillic)
{
    EXPECT_EQ(m_font->GetTextureWidth(), 512u);
    EXPECT_GT(m_font->GetLineHeight(), 0.0f);
    EXPECT_GT(m_font->GetDigitWidth(), 0.0f);
    // Besides ASCII samples this takes both ends of the block 0xC0..0xFF, and 0xA8 and 0xB8, the
    // letter Io in both cases, which the code page keeps outside that block.
    for (const uint8_t code : {uint8_t('A'), uint8_t('z'), uint8_t('0'), uint8_t('9'), uint8_t(0xC0), uint8_t(0xFF),
                               uint8_t(0xA8), uint8_t(0xB8)}) {
        const API3DFontGlyph& g = m_font->GetGlyph(code);
        EXPECT_GT(g.u1 - g.u0, 0.0f) << int(code);
        EXPECT_GT(g.v1 - g.v0, 0.0f) << int(code);
    }
    // A cell without painted pixels leaves a zero glyph, so a space has no quad of its own and its
    // advance comes from the layout's space width.
    EXPECT_EQ(m_font->GetGlyph(' ').u1, 0.0f);
    EXPECT_EQ(m_font->GetGlyph(0x98).u1, 0.0f) << "unassigned in the code page";
    // Cyrillic A (0xC0) and Latin A share one shape in this typeface.
    EXPECT_NEAR(m_font->GetGlyph(0xC0).u1 - m_font->GetGlyph(0xC0).u0, m_font->GetGlyph('A').u1 - m_font->GetGlyph('A').u0,
                1.0f / 512);
    EXPECT_NEAR(m_font->GetGlyph(0xC0).top, m_font->GetGlyph('A').top, 1.0f / 512);
}

// Draws three glyphs with the vertices and indices the font wrote, reads the target back and
// assigns each lit pixel to the quad that holds it. A pixel outside all three quads means that the
// positions, the texture coordinates or the indices disagree.
TEST_F(FontDrawGl, TextLandsInsideItsQuadsAndMeasuredBox)
{
    const GLuint program = testsupport::BuildGlProgram(kTextVertex, kTextFragment);
    ASSERT_NE(program, 0u);
    API3DFontStyle style;
    style.nPixelUnits = 1;
    style.nFixedDigits = 1;
    const API3DTextLayout layout = m_font->ComputeLayout(style);
    // The hex escape stands last because it would swallow any hex digit that followed it.
    const char* text = "AT\xC0";
    // Each glyph takes 4 vertices and 6 indices, so three glyphs need 12 and 18.
    API3DFontVertex vertices[12];
    uint16_t indices[18];
    const float2 pen(-0.9f, 0.5f);
    const float4 white(1, 1, 1, 1);
    ASSERT_EQ(m_font->BuildTextQuads(text, layout, pen, 0, 0.0f, 0xFFFFFFFFu, white, vertices, indices), 3u);

    auto vb = gpu::Buffer::Create(gpu::BufferKind::Vertex, sizeof(vertices), 0);
    auto ib = gpu::Buffer::Create(gpu::BufferKind::Index, sizeof(indices), 0, 16);
    std::memcpy(vb->Lock(0, 0, 0), vertices, sizeof(vertices));
    vb->Unlock();
    std::memcpy(ib->Lock(0, 0, 0), indices, sizeof(indices));
    ib->Unlock();
    // The offsets must follow API3DFontVertex byte for byte: 12 for the position, 4 for the packed
    // colour, 8 for the texture coordinates and 16 for the float colour, 40 in all.
    gpu::VertexDeclaration decl({{0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0},
                                 {0, 12, gpu::DECLTYPE_D3DCOLOR, 0, gpu::DECLUSAGE_COLOR, 0},
                                 {0, 16, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0},
                                 {0, 24, gpu::DECLTYPE_FLOAT4, 0, gpu::DECLUSAGE_TEXCOORD, 1}});
    m_device->Clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // Every quad has the same depth and the shader's y flip reverses the winding, so depth testing
    // or culling could drop glyphs that were written correctly.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    m_device->SetVertexDeclaration(&decl);
    m_device->SetStreamSource(0, vb.get(), 0, sizeof(API3DFontVertex));
    m_device->SetIndices(ib.get());
    // The program has to be current before glUniform1i below, which writes to whichever program is
    // in use.
    m_device->UseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture->GetGlName());
    glUniform1i(glGetUniformLocation(program, "tFont"), 0);
    m_device->DrawIndexedPrimitive(gpu::PT_TRIANGLELIST, 0, 0, 12, 0, 6);

    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
    ASSERT_EQ(w, kSize);
    // White text on black makes the colour channels equal, so one of them is enough. The threshold
    // of 64 out of 255 skips faint edge pixels.
    auto lit = [&](uint32_t x, uint32_t y) { return pixels[(size_t(y) * w + x) * 4 + 2] > 64; };
    // Pixel bounds of each quad: clip x in -1..1 left to right, y in 1..-1 top to bottom.
    struct Box {
        float left, top, right, bottom;
    } boxes[3];
    for (int q = 0; q < 3; ++q) {
        const API3DFontVertex* v = vertices + q * 4;
        // Corner 0 is top left and corner 2 bottom right. A left edge at x = -0.9 becomes pixel
        // 3.2, and a top at y = 0.5 becomes row 16.
        boxes[q] = {(v[0].x + 1) * 32, (1 - v[0].y) * 32, (v[2].x + 1) * 32, (1 - v[2].y) * 32};
    }
    int inside[3] = {0, 0, 0};
    int outside = 0;
    // kSize is one past the last row, so any lit pixel lowers it.
    uint32_t firstRow[3] = {kSize, kSize, kSize};
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            if (!lit(x, y))
                continue;
            // GL covers a pixel when its centre lies inside the triangle, so the centre is what
            // gets compared with the box.
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            int owner = -1;
            for (int q = 0; q < 3; ++q)
                if (cx >= boxes[q].left && cx <= boxes[q].right && cy >= boxes[q].top && cy <= boxes[q].bottom)
                    owner = q;
            if (owner < 0) {
                ++outside;
                continue;
            }
            ++inside[owner];
            firstRow[owner] = std::min(firstRow[owner], y);
        }
    EXPECT_EQ(outside, 0);
    for (int q = 0; q < 3; ++q)
        EXPECT_GT(inside[q], 12) << "glyph " << q;
    // Capitals stand on one line: their tops agree to a pixel.
    EXPECT_NEAR(float(firstRow[0]), float(firstRow[1]), 1.0f);
    EXPECT_NEAR(float(firstRow[0]), float(firstRow[2]), 1.0f);
    // The measured width reaches exactly the end of the last glyph plus its letter spacing.
    const float2 size = m_font->MeasureText(text, layout);
    // Vertex 10 is the bottom right corner of the third quad; the letter spacing is added because
    // measuring counts it after the last glyph too.
    EXPECT_NEAR(pen.x + size.x, vertices[8 + 2].x + layout.fLetterSpacing, 1e-5f);
    // In pixel units at scale 1 one texel covers one pixel.
    EXPECT_NEAR(layout.fScaleX / (2.0f / kSize), 512.0f, 1e-3f);
    // The scale is the clip-space size of the whole image and 2 / kSize that of one pixel, so the
    // quotient is the number of pixels the image would span.
    EXPECT_NEAR(layout.fScaleY / (2.0f / kSize), 512.0f, 1e-3f);

    // Deleting a program that is still current only marks it for deletion, so it is unbound first.
    m_device->UseProgram(0);
    glDeleteProgram(program);
}
