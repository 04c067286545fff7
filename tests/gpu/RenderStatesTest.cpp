// Device render states applied to the GL context, drawn for real on the
// display given by DISPLAY (Xvfb).
#include "platform/gpu/Device.h"
#include "platform/gpu/FormatSupport.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/RenderStates.h"
#include "platform/gpu/SphericalHarmonics.h"
#include "GlDeviceFixture.h"
#include "GlProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace gpu;

// Negating y reverses the winding GL sees: a triangle given clockwise with y up arrives
// counter-clockwise, GL's default front face. The cull test depends on this flip.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
void main() { gl_Position = vec4(aPosition.x, -aPosition.y, 0.5, 1.0); }
)";
const char* const kFragment = R"(#version 330 core
uniform vec4 uColour;
out vec4 colour;
void main() { colour = uColour; }
)";

// Adds a flat-colour program and one vertex buffer to the device fixture, so that a test can set
// states, draw a triangle and judge the result by a single pixel.
class GpuRenderStates : public testsupport::GlDeviceFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base. This wrapper stops here too, as
        // no program can be built without a GL context.
        ASSERT_NO_FATAL_FAILURE(GlDeviceFixture::SetUp());
        m_program = testsupport::BuildGlProgram(kVertex, kFragment);
        ASSERT_NE(m_program, 0u);
    }
    void TearDown() override
    {
        // GL keeps a deleted program alive while it is current, so it is unbound first. Program
        // and buffer both go before the base tears down the device they belong to.
        m_device->UseProgram(0);
        glDeleteProgram(m_program);
        m_buffer.reset();
        GlDeviceFixture::TearDown();
    }

    // Draws one triangle in clip space (y up) and returns the centre pixel as 0xAARRGGBB.
    uint32_t DrawTriangle(const std::vector<float>& xy, const float colour[4])
    {
        // Three points of two floats make 24 bytes, read below with a stride of 8. The buffer is a
        // member because the device still has it set as stream 0 after this returns.
        m_buffer = Buffer::Create(BufferKind::Vertex, uint32_t(xy.size() * 4), 0);
        std::memcpy(m_buffer->Lock(0, 0, 0), xy.data(), xy.size() * 4);
        m_buffer->Unlock();
        m_device->SetVertexDeclaration(&m_decl);
        m_device->SetStreamSource(0, m_buffer.get(), 0, 8);
        m_device->UseProgram(m_program);
        // glUniform4fv writes to whichever program GL has current, so ours is made current right
        // before the colour is set.
        glUseProgram(m_program);
        glUniform4fv(glGetUniformLocation(m_program, "uColour"), 1, colour);
        m_device->DrawPrimitive(PT_TRIANGLELIST, 0, 1);
        std::vector<uint8_t> pixels;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
        uint32_t v = 0;
        // The bytes blue, green, red, alpha read as 0xAARRGGBB on a little-endian machine. The
        // centre lies inside both test triangles, which reach 0.4 to either side at y 0.
        std::memcpy(&v, &pixels[(size_t(h / 2) * w + w / 2) * 4], 4);
        return v;
    }

    std::unique_ptr<Buffer> m_buffer;
    VertexDeclaration m_decl{{{0, 0, DECLTYPE_FLOAT2, 0, DECLUSAGE_POSITION, 0}}};
    // Zero until SetUp has built it; glDeleteProgram ignores zero.
    GLuint m_program = 0;
};

// Clockwise on screen (y down), as Direct3D's front faces are.
const std::vector<float> kClockwise = {0.0f, 0.8f, 0.8f, -0.8f, -0.8f, -0.8f};
// The same corners with the last two swapped: it covers the same pixels, so only the winding can
// make a difference.
const std::vector<float> kCounterClockwise = {0.0f, 0.8f, -0.8f, -0.8f, 0.8f, -0.8f};

} // namespace

// Mode 1 culls nothing, 2 hides clockwise triangles and 3 hides counter-clockwise ones. Each mode
// is tried with both windings.
TEST_F(GpuRenderStates, CullModesFollowDirect3DWinding)
{
    const float red[4] = {1, 0, 0, 1};
    const struct {
        uint32_t mode;
        bool clockwiseShown, counterClockwiseShown;
    } cases[] = {{1, true, true}, {3, true, false}, {2, false, true}};
    RenderStates states;
    // The clears below reset only the colour, so with depth testing on, depth left by an earlier
    // triangle could decide whether the next one shows.
    glDisable(GL_DEPTH_TEST);
    for (const auto& c : cases) {
        ASSERT_TRUE(states.Set(RS_CULLMODE, c.mode));
        m_device->Clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        EXPECT_EQ(DrawTriangle(kClockwise, red) == 0xFFFF0000u, c.clockwiseShown) << c.mode;
        m_device->Clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        EXPECT_EQ(DrawTriangle(kCounterClockwise, red) == 0xFFFF0000u, c.counterClockwiseShown) << c.mode;
    }
}

TEST_F(GpuRenderStates, BlendFactorsMapToGl)
{
    RenderStates states;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // 0.25 * 255 rounds to 64, or 0x40, the same grey as the background. Adding the two gives
    // 0x80, and mixing them half and half by the alpha of 0.5 gives 0x40 again.
    const float quarter[4] = {0.25f, 0.25f, 0.25f, 0.5f};
    const struct {
        uint32_t src, dest, blendFactor;
        uint32_t expected;
    } cases[] = {
        {BLEND_ONE, BLEND_ZERO, 0, 0xFF404040u},            // replace (alpha written as 0.5 -> 0x80)
        {BLEND_ONE, BLEND_ONE, 0, 0xFF808080u},             // add onto 0x40 grey
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0, 0xFF404040u},
        {BLEND_ZERO, BLEND_ONE, 0, 0xFF404040u},            // destination kept
        {BLEND_BLENDFACTOR, BLEND_ONE, 0xFF000000u, 0xFF404040u},  // factor black adds nothing
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(states.Set(RS_SRCBLEND, c.src));
        ASSERT_TRUE(states.Set(RS_DESTBLEND, c.dest));
        ASSERT_TRUE(states.Set(RS_BLENDFACTOR, c.blendFactor));
        m_device->Clear(CLEAR_TARGET, 0xFF404040u, 1.0f, 0);
        const uint32_t pixel = DrawTriangle(kClockwise, quarter);
        // Source and background are grey, so the blue byte speaks for all three colours; alpha is
        // not compared. One level is allowed for rounding.
        EXPECT_NEAR(double(pixel & 0xFF), double(c.expected & 0xFF), 1.0) << c.src << "/" << c.dest;
    }
    glDisable(GL_BLEND);
}

TEST_F(GpuRenderStates, RejectedValuesChangeNothingAndFogIsKept)
{
    RenderStates states;
    EXPECT_FALSE(states.Set(0, 1));
    EXPECT_FALSE(states.Set(RS_CULLMODE, 4));
    // Nothing has been set successfully yet, so this is the starting value, which the refused 4
    // must not have replaced.
    EXPECT_EQ(states.Get(RS_CULLMODE), 3u);
    EXPECT_FALSE(states.Set(RS_SRCBLEND, 16));
    EXPECT_EQ(states.Get(RS_SRCBLEND), uint32_t(BLEND_ONE));
    EXPECT_FALSE(states.Set(RS_FILLMODE, 0));
    float start = 12.5f;
    uint32_t bits;
    // States are 32-bit words, so a float travels as its bit pattern: 12.5 is passed as
    // 0x41480000, and GetFloat must turn it back.
    std::memcpy(&bits, &start, 4);
    EXPECT_TRUE(states.Set(RS_FOGSTART, bits));
    EXPECT_FLOAT_EQ(states.GetFloat(RS_FOGSTART), 12.5f);
    EXPECT_TRUE(states.Set(RS_FILLMODE, 2));
    // Room for two values, since GL may report a front and a back polygon mode.
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    // Polygon mode lives in the GL context rather than in this object, so solid filling is put
    // back after the line mode.
    EXPECT_TRUE(states.Set(RS_FILLMODE, 3));
    std::memcpy(&bits, &start, 4);
    EXPECT_TRUE(states.Set(RS_DEPTHBIAS, bits));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    // Integer 0 has the same bits as 0.0f, so this is a bias of zero, and the offset must be
    // switched off again.
    EXPECT_TRUE(states.Set(RS_DEPTHBIAS, 0));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

// Runs without the device fixture, as CheckFormatSupport needs only its three arguments. The
// answer depends on their combination: D24S8 is accepted as a depth texture, but not as a volume
// or with no usage given.
TEST(GpuFormatSupport, AnswersAsTheDevice)
{
    const struct {
        uint32_t usage, type, format;
        bool supported;
    } cases[] = {
        {QUERY_USAGE_DEPTHSTENCIL, RT_TEXTURE, FMT_D24S8, true},
        {QUERY_USAGE_DEPTHSTENCIL, RT_TEXTURE, FMT_A8R8G8B8, false},
        {QUERY_USAGE_DEPTHSTENCIL, RT_VOLUME, FMT_D24S8, false},
        {QUERY_USAGE_RENDERTARGET, RT_TEXTURE, FMT_A16B16G16R16F, true},
        {QUERY_USAGE_RENDERTARGET, RT_TEXTURE, FMT_DXT1, false},
        {QUERY_USAGE_VERTEXTEXTURE, RT_TEXTURE, FMT_A32B32G32R32F, true},
        {QUERY_USAGE_POSTPIXELSHADER_BLENDING, RT_TEXTURE, FMT_A16B16G16R16F, true},
        {0, RT_TEXTURE, FMT_DXT5, true},
        {0, RT_SURFACE, MakeFourCC('R', '2', 'V', 'B'), false},
        {0, RT_SURFACE, MakeFourCC('I', 'N', 'S', 'T'), false},
        {0, RT_TEXTURE, FMT_D24S8, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckFormatSupport(c.usage, c.type, c.format), c.supported) << c.usage << " " << c.format;
}

TEST(GpuSphericalHarmonics, BasisAndProjection)
{
    float basis[36];
    // Order 6 fills 6 * 6 = 36 values, the size of the array. Along z only index 2 of band 1 is
    // non-zero; x lands in index 3 and y in index 1, both with a negative sign.
    EvalShDirection(6, 0.0f, 0.0f, 1.0f, basis);
    EXPECT_NEAR(basis[0], 0.282095f, 1e-5f);
    EXPECT_NEAR(basis[2], 0.488603f, 1e-5f);
    EvalShDirection(2, 1.0f, 0.0f, 0.0f, basis);
    EXPECT_NEAR(basis[3], -0.488603f, 1e-5f);
    EvalShDirection(2, 0.0f, 1.0f, 0.0f, basis);
    EXPECT_NEAR(basis[1], -0.488603f, 1e-5f);

    // A cube map whose value is the z of each texel's direction holds band 1, index 0 only.
    const uint32_t size = 16;
    std::vector<float> faces[6];
    const float* pFaces[6];
    for (int f = 0; f < 6; ++f) {
        faces[f].resize(size * size * 4);
        for (uint32_t row = 0; row < size; ++row)
            for (uint32_t col = 0; col < size; ++col) {
                // Texel centres mapped to -1 to 1: with 16 columns the first lies at -0.9375 and
                // the last at 0.9375.
                const float s = (2.0f * (col + 0.5f)) / size - 1.0f, t = (2.0f * (row + 0.5f)) / size - 1.0f;
                // One direction for each face, in the order +X, -X, +Y, -Y, +Z, -Z. Rows run
                // downwards, hence the negated t on the side faces.
                const float dirs[6][3] = {{1, -t, -s}, {-1, -t, s}, {s, 1, t}, {s, -1, -t}, {s, -t, 1}, {-s, -t, -1}};
                const float* d = dirs[f];
                const float z = d[2] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                float* texel = &faces[f][(row * size + col) * 4];
                texel[0] = texel[1] = texel[2] = z;
                texel[3] = 1;
            }
        pFaces[f] = faces[f].data();
    }
    float red[9] = {};
    ASSERT_TRUE(ProjectCubeMapSh(3, size, pFaces, red, nullptr, nullptr));
    // The integral of z squared over the sphere is 4 * pi / 3, so the coefficient comes to
    // 0.488603 * 4.18879, about 2.047. The tolerance covers summing over 16 by 16 texels instead
    // of integrating.
    EXPECT_NEAR(red[2], 0.488603f * 4.0f * 3.14159265f / 3.0f, 1e-2f);
    for (int i : {0, 1, 3, 4, 5, 6, 7, 8})
        EXPECT_NEAR(red[i], 0.0f, 1e-3f) << i;
    // Order 7 would need 49 values while red holds 9, so the refusal has to come before anything
    // is written.
    EXPECT_FALSE(ProjectCubeMapSh(7, size, pFaces, red, nullptr, nullptr));
    EXPECT_FALSE(ProjectCubeMapSh(3, 0, pFaces, red, nullptr, nullptr));
}
