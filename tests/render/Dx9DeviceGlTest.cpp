// Device operations of the Direct3D 9 back end drawn for real on the display
// given by DISPLAY (Xvfb), read back pixel by pixel.
#include "platform/gpu/Device.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "render/ScreenshotFile.h"
#include "render/VERTEXDECLARATION.h"
#include "render/dx9/DeviceConversions_dx9c.h"
#include "render/dx9/DeviceOperations_dx9c.h"
#include "GlDeviceFixture.h"
#include "GlProgram.h"
#include "TempDir.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Runs clears, an instanced draw, screenshots, texture saves and a cube map projection on a real
// device and checks the data that comes out. Drawn results go from the render target through
// ReadTarget into a byte vector, from which PixelAt takes packed colours to compare; files are
// loaded again and textures are locked instead. The tests work on the fixture's m_device, whose
// bindings outlast a local variable, so a test that binds its own surface or program unbinds it
// before that object goes.
constexpr uint32_t kSize = testsupport::GlDeviceFixture::kDeviceSize;

// Location 0 receives the layout's POSITION element and location 8 its TEXCOORD 0, so both numbers
// must agree with the locations the device gives those usages. Negating y turns the test's y-up
// coordinates into the row order of the image read back; without it the grid would be counted from
// the opposite edge.
const char* const kInstanceVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 8) in vec2 aOffset;
void main() {
    vec2 p = aCorner + aOffset;
    gl_Position = vec4(p.x, -p.y, 0.5, 1.0);
}
)";
const char* const kRedFragment = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0, 0.0, 0.0, 1.0); }
)";

// The bytes are blue, green, red, alpha, so on a little-endian machine the copied word reads
// 0xAARRGGBB and compares directly with a clear colour. The caller keeps x and y inside the image.
uint32_t PixelAt(const std::vector<uint8_t>& bgra, uint32_t width, uint32_t x, uint32_t y)
{
    uint32_t v;
    std::memcpy(&v, &bgra[(size_t(y) * width + x) * 4], 4);
    return v;
}

// The elements are copied as raw bytes, so T must be trivially copyable. The buffer is exactly as
// long as the vector: a hundred float pairs take 800 bytes.
template <class T>
std::unique_ptr<gpu::Buffer> MakeBuffer(gpu::BufferKind kind, const std::vector<T>& data)
{
    auto buffer = gpu::Buffer::Create(kind, uint32_t(data.size() * sizeof(T)), 0, 16);
    void* p = buffer->Lock(0, 0, 0);
    std::memcpy(p, data.data(), data.size() * sizeof(T));
    buffer->Unlock();
    return buffer;
}

class Dx9DeviceGl : public testsupport::GlDeviceFixture {
protected:
    // An ASSERT macro needs a void function, so a failed read is recorded with EXPECT and the test
    // goes on with whatever the vector holds.
    std::vector<uint8_t> ReadTarget(uint32_t& width, uint32_t& height)
    {
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(m_device->ReadRenderTarget(pixels, width, height));
        return pixels;
    }
};

} // namespace

TEST_F(Dx9DeviceGl, ClearWithAnOutOfRangeColourReadsBackPacked)
{
    const float4 colour(-1.0f, 2.0f, 0.5f, 1.0f);
    auto target = gpu::Surface::Create(8, 8, gpu::FMT_A8R8G8B8, gpu::USAGE_RENDERTARGET);
    ASSERT_TRUE(target);
    m_device->SetRenderTarget(0, target.get());
    m_device->Clear(gpu::CLEAR_TARGET, dx9c::PackColor(&colour), 1.0f, 0);
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> pixels = ReadTarget(w, h);
    ASSERT_EQ(w * h * 4, pixels.size());
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            ASSERT_EQ(PixelAt(pixels, w, x, y), 0xFF00FF7Fu) << x << "," << y;
    m_device->SetRenderTarget(0, nullptr);
}

TEST_F(Dx9DeviceGl, InstancedDrawOfAHundredQuadsLandsOnItsGrid)
{
    const GLuint program = testsupport::BuildGlProgram(kInstanceVertex, kRedFragment);
    ASSERT_NE(program, 0u);
    // A 4-pixel quad, repeated on a 10 x 10 grid of 6-pixel cells from (2, 2).
    const float px = 2.0f / kSize;
    // px is one pixel in clip space, whose axes are 2 units long. The corners run top left, top
    // right, bottom left, bottom right, and the indices make two triangles that share the diagonal
    // from 1 to 2.
    const std::vector<float> corners = {0, 0, 4 * px, 0, 0, -4 * px, 4 * px, -4 * px};
    const std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
    std::vector<float> offsets;
    // i % 10 is the column and i / 10 the row. Instance 23 is in column 3 of row 2, so its quad
    // starts at pixel (2 + 18, 2 + 12) = (20, 14).
    for (int i = 0; i < 100; ++i) {
        offsets.push_back(float(2 + (i % 10) * 6) * px - 1.0f);
        offsets.push_back(1.0f - float(2 + (i / 10) * 6) * px);
    }
    auto vb = MakeBuffer(gpu::BufferKind::Vertex, corners);
    auto ib = MakeBuffer(gpu::BufferKind::Index, indices);
    auto instances = MakeBuffer(gpu::BufferKind::Vertex, offsets);
    gpu::VertexDeclaration layout({{0, 0, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_POSITION, 0},
                                   {1, 0, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0}});
    auto decl = std::make_unique<VERTEXDECLARATION>();
    // The layout above says nothing about instancing. These fields tell DrawIndexedInstanced that
    // stream 1 advances once per instance and not once per vertex.
    decl->m_nStreams = 2;
    decl->m_StreamInstanced[1] = 1;
    decl->m_bHasInstancing = 1;

    auto target = gpu::Surface::Create(kSize, kSize, gpu::FMT_A8R8G8B8, gpu::USAGE_RENDERTARGET);
    ASSERT_TRUE(target);
    m_device->SetRenderTarget(0, target.get());
    m_device->Clear(gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // The y flip in the shader reverses the winding, so culling left on could drop both triangles;
    // depth test and blending could likewise change the colours compared below.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    m_device->SetVertexDeclaration(&layout);
    m_device->SetStreamSource(0, vb.get(), 0, 8);
    m_device->SetStreamSource(1, instances.get(), 0, 8);
    m_device->SetIndices(ib.get());
    m_device->UseProgram(program);
    // 100 is the number of instances; the values after it are those of the plain draw further
    // down, with four vertices and two triangles per quad.
    dx9c::DrawIndexedInstanced(*m_device, decl.get(), gpu::PT_TRIANGLELIST, 100, 0, 0, 4, 0, 2);

    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> pixels = ReadTarget(w, h);
    ASSERT_EQ(w, kSize);
    int drawn = 0;
    // The probes sit on both sides of the quad's border. For quad 0, (2, 2) and (5, 5) must be red
    // while (6, 6) and (7, 4) stay black, so a quad shifted or enlarged by one pixel is noticed.
    for (int i = 0; i < 100; ++i) {
        const uint32_t x0 = 2 + (i % 10) * 6, y0 = 2 + (i / 10) * 6;
        drawn += PixelAt(pixels, w, x0 + 2, y0 + 2) == 0xFFFF0000u;
        EXPECT_EQ(PixelAt(pixels, w, x0, y0), 0xFFFF0000u) << i;
        EXPECT_EQ(PixelAt(pixels, w, x0 + 3, y0 + 3), 0xFFFF0000u) << i;
        EXPECT_EQ(PixelAt(pixels, w, x0 + 4, y0 + 4), 0xFF000000u) << i;
        EXPECT_EQ(PixelAt(pixels, w, x0 + 5, y0 + 2), 0xFF000000u) << i;
    }
    EXPECT_EQ(drawn, 100);

    // The frequencies are back to 1: stream 1 is per-vertex data again, and
    // four copies of the first offset draw the first quad alone.
    const std::vector<float> firstOffset = {offsets[0], offsets[1], offsets[0], offsets[1],
                                            offsets[0], offsets[1], offsets[0], offsets[1]};
    auto perVertex = MakeBuffer(gpu::BufferKind::Vertex, firstOffset);
    m_device->Clear(gpu::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    m_device->SetStreamSource(1, perVertex.get(), 0, 8);
    m_device->DrawIndexedPrimitive(gpu::PT_TRIANGLELIST, 0, 0, 4, 0, 2);
    const std::vector<uint8_t> single = ReadTarget(w, h);
    // (4, 4) lies in the first quad. (10, 4) lies in the second, which covered x from 8 to 11 and
    // must now be absent.
    EXPECT_EQ(PixelAt(single, w, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(single, w, 10, 4), 0xFF000000u);
    m_device->UseProgram(0);
    m_device->SetRenderTarget(0, nullptr);
    glDeleteProgram(program);
}

TEST_F(Dx9DeviceGl, ScreenshotBmpDecodesToTheFrameAndNeverOverwrites)
{
    // A null target selects the back buffer, which is the surface the screenshot has to reproduce.
    m_device->SetRenderTarget(0, nullptr);
    m_device->Clear(gpu::CLEAR_TARGET, 0xFF2040C0u, 1.0f, 0);
    const gpu::Rect rect{8, 4, 40, 20};
    // An off-centre block in a second colour makes a flipped image or swapped channels differ from
    // the frame.
    m_device->Clear(gpu::CLEAR_TARGET, 0xFFF0A010u, 1.0f, 0, &rect, 1);
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> frame = ReadTarget(w, h);

    testsupport::TempDir dir;
    const StringA path = (dir.str() + "/December 12 - 04.50.07.bmp").c_str();
    // Both calls ask for the same path. The returned name is that of the file really written: the
    // second call keeps the first file and puts " (2)" before the extension.
    const StringA first = SaveBackBufferScreenshot(*m_device, path);
    const StringA second = SaveBackBufferScreenshot(*m_device, path);
    EXPECT_STREQ(first.c_str(), path.c_str());
    EXPECT_STREQ(second.c_str(), (dir.str() + "/December 12 - 04.50.07 (2).bmp").c_str());

    for (const StringA& file : {first, second}) {
        std::ifstream in(file.c_str(), std::ios::binary);
        // Zeroed so that a file shorter than two bytes fails the comparison. There is no
        // terminator, hence the string built with a length.
        char magic[2] = {};
        in.read(magic, 2);
        EXPECT_EQ(std::string(magic, 2), "BM");
        gpu::Image loaded;
        ASSERT_TRUE(gpu::LoadImageFile(file.c_str(), loaded));
        ASSERT_EQ(loaded.info.width, w);
        ASSERT_EQ(loaded.info.height, h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                ASSERT_EQ(PixelAt(loaded.data, w, x, y) | 0xFF000000u, PixelAt(frame, w, x, y) | 0xFF000000u)
                    << x << "," << y;
    }
    // These two pin the frame itself, inside and outside the block; otherwise two equally wrong
    // images would pass.
    EXPECT_EQ(PixelAt(frame, w, 10, 10), 0xFFF0A010u);
    EXPECT_EQ(PixelAt(frame, w, 50, 30), 0xFF2040C0u);
}

TEST_F(Dx9DeviceGl, ClearTextureFillsEveryLevelAndFace)
{
    const float4 colour(0.0f, 1.0f, 0.5f, 1.0f);
    // The flat texture has levels 8, 4 and 2 texels wide; the cube has levels of 8 and 4 on six
    // faces, which makes 12 checks.
    const struct {
        gpu::ResourceType type;
        uint32_t levels;
    } cases[] = {{gpu::RT_TEXTURE, 3}, {gpu::RT_CUBE, 2}};
    for (const auto& c : cases) {
        gpu::TextureDesc desc;
        desc.type = c.type;
        desc.width = desc.height = 8;
        desc.levels = c.levels;
        desc.format = gpu::FMT_A8R8G8B8;
        auto texture = gpu::Texture::Create(desc);
        ASSERT_TRUE(texture);
        dx9c::ClearTexture(*m_device, *texture, colour, nullptr);
        for (uint32_t face = 0; face < texture->GetFaceCount(); ++face) {
            for (uint32_t level = 0; level < c.levels; ++level) {
                gpu::LockedBox box;
                ASSERT_TRUE(texture->Lock(face, level, box, gpu::LOCK_READONLY));
                uint32_t texel;
                std::memcpy(&texel, box.pBits, 4);
                EXPECT_EQ(texel, 0xFF00FF7Fu) << c.type << " face " << face << " level " << level;
                texture->Unlock(face, level);
            }
        }
    }
}

TEST_F(Dx9DeviceGl, SaveTextureToFileKind2WritesABmp)
{
    gpu::TextureDesc desc;
    // The format keeps the default of TextureDesc, and the DDS check at the end depends on that
    // default being A8R8G8B8.
    desc.width = desc.height = 4;
    auto texture = gpu::Texture::Create(desc);
    ASSERT_TRUE(texture);
    dx9c::ClearTexture(*m_device, *texture, float4(1.0f, 0.0f, 0.0f, 1.0f), nullptr);
    testsupport::TempDir dir;
    const StringA path = (dir.str() + "/red.bmp").c_str();
    // The last argument selects the file format: 2 gives a BMP here and 4 a DDS below.
    ASSERT_TRUE(dx9c::SaveTextureToFile(*texture, path, 2));
    gpu::ImageInfo info;
    ASSERT_TRUE(gpu::GetImageInfoFromFile(path.c_str(), info));
    EXPECT_EQ(info.fileFormat, gpu::IFF_BMP);
    gpu::Image loaded;
    ASSERT_TRUE(gpu::LoadImageFile(path.c_str(), loaded));
    EXPECT_EQ(PixelAt(loaded.data, 4, 1, 1), 0xFFFF0000u);
    // A DDS keeps the texture's own format.
    const StringA dds = (dir.str() + "/red.dds").c_str();
    ASSERT_TRUE(dx9c::SaveTextureToFile(*texture, dds, 4));
    ASSERT_TRUE(gpu::GetImageInfoFromFile(dds.c_str(), info));
    EXPECT_EQ(info.format, uint32_t(gpu::FMT_A8R8G8B8));
}

TEST_F(Dx9DeviceGl, ProjectsOnlyFloatingPointCubeMaps)
{
    // The first two cases vary the float format. The other two break one condition each: a cube
    // with 8-bit texels, and a float texture that is not a cube.
    const struct {
        uint32_t format;
        gpu::ResourceType type;
        bool projects;
    } cases[] = {{gpu::FMT_A32B32G32R32F, gpu::RT_CUBE, true},
                 {gpu::FMT_A16B16G16R16F, gpu::RT_CUBE, true},
                 {gpu::FMT_A8R8G8B8, gpu::RT_CUBE, false},
                 {gpu::FMT_A32B32G32R32F, gpu::RT_TEXTURE, false}};
    for (const auto& c : cases) {
        gpu::TextureDesc desc;
        desc.type = c.type;
        desc.width = desc.height = 16;
        desc.format = c.format;
        auto texture = gpu::Texture::Create(desc);
        ASSERT_TRUE(texture);
        // Every face a constant (0.5, 1, 2) radiance.
        for (uint32_t face = 0; face < texture->GetFaceCount(); ++face) {
            gpu::LockedBox box;
            ASSERT_TRUE(texture->Lock(face, 0, box, 0));
            // The 16 * 16 = 256 texels are written as one run, which relies on rows without
            // padding. The 8-bit cube matches neither branch and stays unfilled, since its
            // projection has to be refused.
            for (uint32_t i = 0; i < 256; ++i) {
                if (c.format == gpu::FMT_A32B32G32R32F) {
                    const float texel[4] = {0.5f, 1.0f, 2.0f, 1.0f};
                    std::memcpy(static_cast<uint8_t*>(box.pBits) + i * 16, texel, 16);
                } else if (c.format == gpu::FMT_A16B16G16R16F) {
                    // The same four values as above in half precision: 0x3800 is 0.5, 0x3C00 is 1
                    // and 0x4000 is 2.
                    const uint16_t texel[4] = {0x3800, 0x3C00, 0x4000, 0x3C00};
                    std::memcpy(static_cast<uint8_t*>(box.pBits) + i * 8, texel, 8);
                }
            }
            texture->Unlock(face, 0);
        }
        float red[36] = {}, green[36] = {}, blue[36] = {};
        EXPECT_EQ(dx9c::ProjectCubeMapSH(*texture, "sky", red, green, blue), c.projects) << c.format;
        if (!c.projects)
            continue;
        // Y00 is the constant 1 / (2 * sqrt(pi)); times the sphere's area of 4 * pi that gives 2 *
        // sqrt(pi), about 3.545. The first coefficients are thus about 1.772 for red, 3.545 for
        // green and 7.090 for blue.
        const float kConstant = 2.0f * std::sqrt(3.14159265f);  // the integral of Y00 over the sphere
        EXPECT_NEAR(red[0], 0.5f * kConstant, 1e-3f);
        EXPECT_NEAR(green[0], 1.0f * kConstant, 1e-3f);
        EXPECT_NEAR(blue[0], 2.0f * kConstant, 1e-3f);
        // Bands 1 to 3 vanish; from band 4 on, the sampling of a cube leaves a trace.
        for (int i = 1; i < 36; ++i)
            EXPECT_NEAR(green[i], 0.0f, i < 16 ? 1e-3f : 1e-2f) << i;
    }
}
