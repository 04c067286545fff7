// Runs the device layer for real on the display given by DISPLAY (Xvfb).
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/FormatSupport.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "platform/window/Dxut.h"
#include "GlDeviceFixture.h"
#include "GlProgram.h"
#include "TempDir.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace gpu;

// Checks the device layer by sending known data through GL and reading it back: textures, image
// files, clears, copies, buffers, draws and multisample resolves. FillPattern and ExpectClose
// provide the source bytes and the comparison, and DrawToTarget turns a texture into pixels. The
// tests set some GL state directly, and they bind targets and buffers that they own. Those that do
// so put the defaults back before the objects go, because the device refers to them while they are
// bound. One test leaves freed buffers bound on purpose.
class GpuDevice : public testsupport::GlDeviceFixture {
protected:
    // Draws a texture over an 8x8 target and returns what landed there.
    std::vector<uint8_t> DrawToTarget(const Texture& texture, uint32_t width, uint32_t height)
    {
        auto target = Surface::Create(width, height, FMT_A8R8G8B8, USAGE_RENDERTARGET);
        EXPECT_TRUE(target);
        m_device->SetRenderTarget(0, target.get());
        // A background colour that makes pixels the draw did not reach stand out in the
        // comparison.
        m_device->Clear(CLEAR_TARGET, 0xFF123456, 1.0f, 0);
        m_device->DrawTextureFullScreen(texture);
        std::vector<uint8_t> pixels;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
        EXPECT_EQ(w, width);
        // Back to the default target before the local one is destroyed on return.
        m_device->SetRenderTarget(0, nullptr);
        return pixels;
    }
};

// Deterministic bytes of any format; float formats get values in 0..1.
void FillPattern(Image& image)
{
    uint32_t seed = 12345;
    // A linear congruential generator that returns bits 16 to 23 of its state, so each run fills
    // the same bytes. From the seed 12345 the first value is 160.
    auto next = [&seed] { return seed = seed * 214013 + 2531011, (seed >> 16) & 0xFF; };
    const uint32_t f = image.info.format;
    // Raw random bytes could form infinities, values that are not numbers, or values far outside
    // the range an 8-bit target can show, so float formats get chosen values.
    if (f == FMT_R32F || f == FMT_A32B32G32R32F) {
        for (size_t i = 0; i + 4 <= image.data.size(); i += 4) {
            const float v = float(next()) / 255.0f;
            std::memcpy(&image.data[i], &v, 4);
        }
    } else if (f == FMT_A16B16G16R16F || f == FMT_R16F) {
        for (size_t i = 0; i + 2 <= image.data.size(); i += 2) {
            const uint16_t h = uint16_t(0x3800 + next()); // halves in 0.5..0.62
            std::memcpy(&image.data[i], &h, 2);
        }
    } else if (f == FMT_DXT1 || f == FMT_DXT3 || f == FMT_DXT5) {
        // Blocks that use only their two end colours, so any decoder agrees.
        const size_t block = f == FMT_DXT1 ? 8 : 16;
        for (size_t b = 0; b < image.data.size(); b += block) {
            // The colour part is the last 8 bytes of a block: offset 0 in DXT1, offset 8 behind
            // the alpha part in DXT3 and DXT5.
            uint8_t* p = &image.data[b] + (block - 8);
            // DXT3 stores alpha per pixel, so random bytes will do. For DXT5 the end values are
            // 255 and 0 and the index bits are zero, which selects the first end value and gives
            // alpha 255 throughout.
            for (size_t i = 0; i < block - 8; ++i)
                image.data[b + i] = f == FMT_DXT3 ? uint8_t(next()) : (i < 2 ? (i == 0 ? 255 : 0) : 0);
            // The first colour has its top bit set and the second is at most 255, so the first is
            // the larger. DXT1 then stays in its four-colour mode, without transparent pixels.
            const uint16_t c0 = uint16_t(0x8000 | next() << 4 | next()), c1 = uint16_t(next());
            std::memcpy(p, &c0, 2);
            std::memcpy(p + 2, &c1, 2);
            // One byte is repeated for the four rows, and the mask clears the high bit of each
            // 2-bit index, leaving 0 or 1, the two end colours. The byte 0x07 becomes 0x05, which
            // selects 1, 1, 0, 0 along a row.
            const uint32_t bits = next() * 0x01010101u & 0x55555555u;
            std::memcpy(p + 4, &bits, 4);
        }
    } else {
        for (uint8_t& byte : image.data)
            byte = uint8_t(next());
    }
}

// Compares byte by byte but reports only the largest difference, so a bad picture gives one
// failure rather than hundreds. The size check returns from this helper alone; the calling test
// goes on.
void ExpectClose(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int tolerance,
                 const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    int worst = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        worst = std::max(worst, std::abs(int(actual[i]) - int(expected[i])));
    EXPECT_LE(worst, tolerance) << what;
}

TEST_F(GpuDevice, DescribedTexturesReadBackEveryLevelAndFace)
{
    // The first case passes 0 levels, so the loops below take the count from the texture. The 5x3
    // one-byte format has rows whose length is not a multiple of 4, which shows up mistakes in row
    // alignment.
    const struct {
        ResourceType type;
        uint32_t width, height, depth, levels, format;
    } cases[] = {
        {RT_TEXTURE, 16, 8, 1, 0, FMT_A8R8G8B8}, {RT_TEXTURE, 5, 3, 1, 3, FMT_L8},
        {RT_TEXTURE, 8, 8, 1, 2, FMT_A16B16G16R16F}, {RT_CUBE, 4, 4, 1, 3, FMT_X8R8G8B8},
        {RT_VOLUME, 4, 4, 4, 2, FMT_A8R8G8B8}, {RT_TEXTURE, 8, 8, 1, 4, FMT_DXT5},
    };
    for (const auto& c : cases) {
        TextureDesc desc{c.type, c.width, c.height, c.depth, c.levels, c.format, 0, POOL_MANAGED};
        auto texture = Texture::Create(desc);
        ASSERT_TRUE(texture) << c.format;
        std::vector<std::vector<uint8_t>> written;
        for (uint32_t face = 0; face < texture->GetFaceCount(); ++face)
            for (uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
                LockedBox box;
                ASSERT_TRUE(texture->Lock(face, level, box, 0));
                // The first lock has to remain usable after the refused one, since its pointer is
                // written through below.
                LockedBox again;
                EXPECT_FALSE(texture->Lock(face, level, again, 0)) << "a level locks once";
                LevelDesc ld;
                texture->GetLevelDesc(level, ld);
                const size_t bytes = LevelBytes(*FindFormat(c.format), ld.width, ld.height, ld.depth);
                std::vector<uint8_t> data(bytes);
                // The face and level offsets make the levels differ from each other, so a mix-up
                // is caught: byte 0 of face 1, level 2 is 31 + 26 = 57.
                for (size_t i = 0; i < bytes; ++i)
                    data[i] = uint8_t(i * 7 + face * 31 + level * 13);
                // One copy for the whole level, which relies on the locked rows being packed
                // without padding.
                std::memcpy(box.pBits, data.data(), bytes);
                written.push_back(data);
                ASSERT_TRUE(texture->Unlock(face, level));
            }
        // Force every level to come back from the GL, not the shadow.
        size_t n = 0;
        for (uint32_t face = 0; face < texture->GetFaceCount(); ++face)
            for (uint32_t level = 0; level < texture->GetLevelCount(); ++level, ++n) {
                // Block-compressed levels cannot be rendered to, so they are not marked as written
                // by the GPU.
                if (!FindFormat(c.format)->compressed)
                    texture->MarkGpuWritten(face, level);
                LockedBox box;
                ASSERT_TRUE(texture->Lock(face, level, box, LOCK_READONLY));
                EXPECT_EQ(0, std::memcmp(box.pBits, written[n].data(), written[n].size()))
                    << "format " << c.format << " face " << face << " level " << level;
                texture->Unlock(face, level);
            }
    }
}

TEST_F(GpuDevice, DdsOfEachFormatDrawsAsItsSource)
{
    // The tolerance is the largest difference allowed per 8-bit channel between what the GL draws
    // and what ConvertToBgra8 computes. It leaves room for rounding when narrow or float channels
    // are converted and when blocks are decoded.
    const struct {
        uint32_t format;
        int tolerance;
    } cases[] = {
        {FMT_A8R8G8B8, 0}, {FMT_X8R8G8B8, 0}, {FMT_A8B8G8R8, 0}, {FMT_R5G6B5, 1}, {FMT_A4R4G4B4, 1},
        {FMT_L8, 0}, {FMT_A8L8, 0}, {FMT_DXT1, 2}, {FMT_DXT3, 2}, {FMT_DXT5, 2},
        {FMT_R32F, 1}, {FMT_A16B16G16R16F, 1}, {FMT_A32B32G32R32F, 1},
    };
    for (const auto& c : cases) {
        Image source;
        source.info.width = 8, source.info.height = 8, source.info.mipLevels = 2, source.info.format = c.format;
        ASSERT_TRUE(source.Allocate());
        FillPattern(source);
        const std::vector<uint8_t> file = EncodeDds(source);
        ASSERT_FALSE(file.empty()) << c.format;
        Image loaded;
        std::string error;
        ASSERT_TRUE(ReadDds(file.data(), file.size(), loaded, &error)) << c.format << ": " << error;
        EXPECT_EQ(loaded.info.format, c.format);
        EXPECT_EQ(loaded.info.mipLevels, 2u);
        // Encoding and reading must be exact. Only the drawing step further down has a tolerance.
        EXPECT_EQ(loaded.data, source.data);
        auto texture = Texture::CreateFromImage(loaded, TextureDesc{});
        ASSERT_TRUE(texture) << c.format;
        Image expected;
        ASSERT_TRUE(ConvertToBgra8(source, expected));
        // Cuts the converted image to its top level, 8 * 8 * 4 = 256 bytes, the amount read back
        // from the 8x8 target.
        expected.data.resize(8 * 8 * 4);
        ExpectClose(DrawToTarget(*texture, 8, 8), expected.data, c.tolerance, "format " + std::to_string(c.format));
    }
}

TEST_F(GpuDevice, PngDrawsAsItsSourceAndInfoDescribesIt)
{
    testsupport::TempDir dir;
    Image source;
    source.info.width = 16, source.info.height = 8, source.info.format = FMT_A8R8G8B8;
    source.Allocate();
    FillPattern(source);
    const std::string path = (dir.path() / "pattern.png").string();
    ASSERT_TRUE(SaveImageFile(path, source, IFF_PNG));
    ImageInfo info;
    ASSERT_TRUE(GetImageInfoFromFile(path, info));
    EXPECT_EQ(info.width, 16u);
    EXPECT_EQ(info.height, 8u);
    EXPECT_EQ(info.fileFormat, IFF_PNG);
    Image loaded;
    ASSERT_TRUE(LoadImageFile(path, loaded));
    auto texture = Texture::CreateFromImage(loaded, TextureDesc{});
    ASSERT_TRUE(texture);
    // PNG is lossless and the target has the size of the image, so no difference is allowed, alpha
    // included.
    ExpectClose(DrawToTarget(*texture, 16, 8), source.data, 0, "png");
}

TEST_F(GpuDevice, RenderTargetClearsWithPackedColourAndRectangles)
{
    TextureDesc desc{RT_TEXTURE, 8, 4, 1, 1, FMT_A8R8G8B8, USAGE_RENDERTARGET, POOL_DEFAULT};
    auto texture = Texture::Create(desc);
    ASSERT_TRUE(texture);
    auto surface = Surface::OfTexture(*texture, 0, 0);
    m_device->SetRenderTarget(0, surface.get());
    m_device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0x80FF7F00, 1.0f, 0);
    // Right and bottom are exclusive: the rectangle covers columns 2 and 3 of rows 1 and 2. The
    // checks below probe two of its corners and the pixels just right of it and below it.
    const Rect rect{2, 1, 4, 3};
    m_device->Clear(CLEAR_TARGET, 0xFF0000FF, 1.0f, 0, &rect, 1);
    LockedBox box;
    ASSERT_TRUE(texture->Lock(0, 0, box, LOCK_READONLY));
    const auto* p = static_cast<const uint8_t*>(box.pBits);
    // Steps by rowPitch rather than by width * 4, as locked rows may be padded.
    auto pixel = [&](int x, int y) { uint32_t v; std::memcpy(&v, p + y * box.rowPitch + x * 4, 4); return v; };
    EXPECT_EQ(pixel(0, 0), 0x80FF7F00u);
    EXPECT_EQ(pixel(2, 1), 0xFF0000FFu) << "rectangles are top-down";
    EXPECT_EQ(pixel(3, 2), 0xFF0000FFu);
    EXPECT_EQ(pixel(4, 1), 0x80FF7F00u);
    EXPECT_EQ(pixel(2, 3), 0x80FF7F00u);
    texture->Unlock(0, 0);
    // From here the clear and the read-back act on the back buffer, which is 64 pixels wide.
    m_device->SetRenderTarget(0, nullptr);
    // The back buffer is cleared and presented the same way.
    m_device->Clear(CLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
    EXPECT_EQ(w, 64u);
    // Bytes come in B, G, R, A order, so index 1 is the green channel.
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[1], 255);
    m_device->Present();
    dxut::BmpImage shown;
    ASSERT_TRUE(dxut::ReadBackBuffer(shown));
    EXPECT_EQ(shown.PixelRgb(1, 1), 0x00FF00u);
}

TEST_F(GpuDevice, StretchRectAndColorFillWriteTheDestination)
{
    TextureDesc desc{RT_TEXTURE, 4, 4, 1, 1, FMT_A8R8G8B8, USAGE_RENDERTARGET, POOL_DEFAULT};
    auto a = Texture::Create(desc), b = Texture::Create(desc);
    auto sa = Surface::OfTexture(*a, 0, 0), sb = Surface::OfTexture(*b, 0, 0);
    m_device->ColorFill(*sa, nullptr, 0xFFFF0000);
    // Only row 0 turns blue. Blue in the first row and red in the last row of the copy show that
    // the rows kept their order.
    const Rect top{0, 0, 4, 1};
    m_device->ColorFill(*sa, &top, 0xFF0000FF);
    ASSERT_TRUE(m_device->StretchRect(*sa, nullptr, *sb, nullptr, 0));
    LockedBox box;
    ASSERT_TRUE(b->Lock(0, 0, box, LOCK_READONLY));
    uint32_t first, last;
    std::memcpy(&first, box.pBits, 4);
    std::memcpy(&last, static_cast<uint8_t*>(box.pBits) + 3 * box.rowPitch, 4);
    EXPECT_EQ(first, 0xFF0000FFu);
    EXPECT_EQ(last, 0xFFFF0000u);
    b->Unlock(0, 0);
}

TEST_F(GpuDevice, BuffersLockWithDiscardNoOverwriteAndReadOnly)
{
    auto vb = Buffer::Create(BufferKind::Vertex, 128, USAGE_DYNAMIC);
    ASSERT_TRUE(vb);
    // The offset 64 and size 16 are disregarded with the discard flag: the pointer is the start of
    // the buffer, which is why 128 bytes may be written through it.
    auto* p = static_cast<uint8_t*>(vb->Lock(64, 16, LOCK_DISCARD));
    ASSERT_EQ(p, vb->GetData()) << "a discarding lock covers the whole buffer";
    EXPECT_EQ(vb->Lock(0, 4, 0), nullptr) << "locked twice";
    std::memset(p, 7, 128);
    ASSERT_TRUE(vb->Unlock());
    EXPECT_FALSE(vb->Unlock());
    // Returns a pointer to byte 8 and keeps what is around it. Bytes 8 to 15 become 9, and the
    // checks below look at both sides of the lower edge.
    p = static_cast<uint8_t*>(vb->Lock(8, 8, LOCK_NOOVERWRITE));
    ASSERT_NE(p, nullptr);
    std::memset(p, 9, 8);
    vb->Unlock();
    // A size of 0 locks the whole buffer, so index 127 is readable.
    const auto* r = static_cast<const uint8_t*>(vb->Lock(0, 0, LOCK_READONLY));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[7], 7);
    EXPECT_EQ(r[8], 9);
    EXPECT_EQ(r[127], 7);
    vb->Unlock();
    // 120 + 16 = 136 runs past the 128 bytes, so the lock is refused rather than shortened.
    EXPECT_EQ(vb->Lock(120, 16, 0), nullptr) << "past the end";
    EXPECT_EQ(Buffer::Create(BufferKind::Index, 0, 0), nullptr);
}

// Words of a buffer go into a 32-bit target row by row (a partial last row
// included) and back into another buffer bit for bit, words that read as
// floats that are not numbers too; surfaces that cannot hold them refuse.
TEST_F(GpuDevice, BufferWordsPassThroughATargetAndBack)
{
    // 11 words in a target 4 texels wide fill two rows and 3 texels of the third.
    std::vector<uint32_t> words(11);
    // The exponent bits are all set and the fraction is not zero, so as a float each word is not a
    // number. A conversion on the way could alter such bits, where a plain copy keeps them. The
    // largest addition, 10 * 977 = 9770, stays within the fraction.
    for (uint32_t i = 0; i < words.size(); ++i)
        words[i] = 0xFFC00000u | (i * 977u);
    auto source = Buffer::Create(BufferKind::Vertex, 64, 0);
    auto dest = Buffer::Create(BufferKind::Vertex, 64, USAGE_DYNAMIC);
    std::memcpy(source->Lock(0, 0, 0), words.data(), words.size() * 4);
    source->Unlock();
    auto target = Surface::Create(4, 3, FMT_R32F, USAGE_RENDERTARGET);
    ASSERT_TRUE(m_device->CopyBufferToSurface(*source, 44, *target));
    ASSERT_TRUE(m_device->CopySurfaceToBuffer(*target, *dest, 44));
    const auto* p = static_cast<const uint8_t*>(dest->Lock(0, 0, LOCK_READONLY));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, words.data(), 44), 0) << "read back once the GPU wrote the buffer";
    dest->Unlock();

    auto wide = Surface::Create(4, 3, FMT_A16B16G16R16F, USAGE_RENDERTARGET);
    auto depth = Surface::Create(4, 3, FMT_D24S8, USAGE_DEPTHSTENCIL);
    // 52 bytes are 13 words, one more than the 4x3 target has texels.
    EXPECT_FALSE(m_device->CopyBufferToSurface(*source, 52, *target)) << "more words than texels";
    EXPECT_FALSE(m_device->CopyBufferToSurface(*source, 44, *wide));
    EXPECT_FALSE(m_device->CopySurfaceToBuffer(*depth, *dest, 44));
    // 80 bytes are more than the source's 64, and their 20 words would not fit the 12 texels
    // either.
    EXPECT_FALSE(m_device->CopyBufferToSurface(*source, 80, *target)) << "beyond the buffer";
    // A refused copy must be turned down without leaving a GL error behind.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A failed build is recorded but does not stop the test, which goes on with program 0. The caller
// deletes the program.
GLuint LinkProgram(const std::string& vs, const char* fs)
{
    const GLuint program = testsupport::BuildGlProgram(vs.c_str(), fs);
    EXPECT_NE(program, 0u);
    return program;
}

// Two triangles over the top half of the back buffer through a declaration,
// a base vertex and 16- or 32-bit indices, with the device's defaults of
// clockwise front faces and a depth test: row 0 is the top row, and depth
// runs 0..1 as in Direct3D.
TEST_F(GpuDevice, IndexedDrawFillsTheTopHalfUnderCullingAndDepth)
{
    // The attribute locations have to match those the device gives to the declaration's usages, 0
    // for position and 2 for colour. They do not follow the order of the elements.
    std::string vs = "#version 330 core\nlayout(location=0) in vec3 p;\nlayout(location=2) in vec4 c;\nout vec4 vc;\n"
                     "void main(){ vc=c; gl_Position=vec4(p.x,-p.y,p.z,1);";
    // Without clip control GL expects clip-space z from -w to w, so 0..1 is stretched to fit: 0.5
    // becomes 0, which is stored as depth 0.5 again.
    if (!m_device->HasClipControl())
        vs += " gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;";
    vs += "}\n";
    const GLuint program = LinkProgram(vs, "#version 330 core\nin vec4 vc; out vec4 o; void main(){ o=vc; }\n");
    // 16 bytes with the packed colour at offset 12, as the declaration below states. The size also
    // serves as the stream's stride.
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    // The last two cases straddle the cleared depth of 0.25: 0.2 passes GL_LESS and 0.3 does not.
    // A z of 0.2 taken as already being in GL's -1..1 range would be stored as 0.6 and wrongly
    // fail.
    const struct {
        uint32_t indexBits;
        float z, clearDepth;
        bool drawn;
    } cases[] = {
        {16, 0.5f, 1.0f, true}, {32, 0.5f, 1.0f, true}, {16, 0.2f, 0.25f, true}, {32, 0.3f, 0.25f, false},
    };
    for (const auto& c : cases) {
        // Two unused vertices first: the base vertex skips them.
        const Vertex vertices[] = {{9, 9, 0, 0}, {9, 9, 0, 0}, {-1, 1, c.z, 0xFF00FF00}, {1, 1, c.z, 0xFF00FF00},
                                   {-1, 0, c.z, 0xFF00FF00}, {1, 0, c.z, 0xFF00FF00}};
        auto vb = Buffer::Create(BufferKind::Vertex, sizeof(vertices), 0);
        std::memcpy(vb->Lock(0, 0, 0), vertices, sizeof(vertices));
        vb->Unlock();
        VertexDeclaration decl(
            {{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0}, {0, 12, DECLTYPE_D3DCOLOR, 0, DECLUSAGE_COLOR, 0}});
        auto ib = Buffer::Create(BufferKind::Index, 6 * c.indexBits / 8, 0, c.indexBits);
        void* pi = ib->Lock(0, 0, 0);
        // Counted from the base vertex 2, so index 0 is the third vertex. Both triangles run
        // clockwise with y up.
        const uint32_t idx[] = {0, 1, 2, 2, 1, 3};
        for (uint32_t i = 0; i < 6; ++i)
            c.indexBits == 16 ? (static_cast<uint16_t*>(pi)[i] = uint16_t(idx[i])) : (static_cast<uint32_t*>(pi)[i] = idx[i]);
        ib->Unlock();
        glEnable(GL_CULL_FACE);
        // The shader's negated y turns the clockwise triangles counter-clockwise, so GL has to
        // take that as the front or culling would drop them.
        glFrontFace(GL_CCW);
        glCullFace(GL_BACK);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        m_device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, c.clearDepth, 0);
        m_device->SetStreamSource(0, vb.get(), 0, sizeof(Vertex));
        m_device->SetIndices(ib.get());
        m_device->SetVertexDeclaration(&decl);
        m_device->UseProgram(program);
        // Base vertex 2, lowest index 0, 4 vertices, first index 0, 2 triangles.
        m_device->DrawIndexedPrimitive(PT_TRIANGLELIST, 2, 0, 4, 0, 2);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        std::vector<uint8_t> pixels;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
        // Counts pixels with full green in each half, row 0 being the top. On a 64x64 back buffer
        // a drawn case gives 2048 above and 0 below.
        int top = 0, bottom = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                (y < h / 2 ? top : bottom) += pixels[(y * w + x) * 4 + 1] == 255;
        const std::string what = std::to_string(c.indexBits) + " bits, z " + std::to_string(c.z);
        EXPECT_EQ(top, c.drawn ? int(w * h / 2) : 0) << what;
        EXPECT_EQ(bottom, 0) << what;
        // Both buffers end with this pass of the loop, so they are unbound first.
        m_device->SetStreamSource(0, nullptr, 0, 0);
        m_device->SetIndices(nullptr);
    }
    m_device->UseProgram(0);
    glDeleteProgram(program);
}


// A buffer freed while still bound leaves the device: the next draw finds
// nothing bound and draws nothing, instead of reading freed memory.
TEST_F(GpuDevice, FreedBoundBuffersAreDroppedBeforeTheNextDraw)
{
    const GLuint program = LinkProgram("#version 330 core\nlayout(location=0) in vec3 p;\nvoid main(){ gl_Position=vec4(p,1); }\n",
                                       "#version 330 core\nout vec4 o; void main(){ o=vec4(0,1,0,1); }\n");
    const float vertices[] = {-1, 1, 0, 1, 1, 0, -1, -1, 0};
    const uint16_t indices[] = {0, 1, 2};
    VertexDeclaration decl({{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0}});
    m_device->Clear(CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    {
        // The buffers live only to the end of this block and are deliberately still bound when
        // they are freed.
        auto vb = Buffer::Create(BufferKind::Vertex, sizeof(vertices), 0);
        std::memcpy(vb->Lock(0, 0, 0), vertices, sizeof(vertices));
        vb->Unlock();
        auto ib = Buffer::Create(BufferKind::Index, sizeof(indices), 0, 16);
        std::memcpy(ib->Lock(0, 0, 0), indices, sizeof(indices));
        ib->Unlock();
        m_device->SetStreamSource(0, vb.get(), 0, 12);
        m_device->SetIndices(ib.get());
    }
    m_device->SetVertexDeclaration(&decl);
    m_device->UseProgram(program);
    // Both kinds of draw are tried: the indexed one would need the index and the vertex buffer,
    // the plain one only the vertex buffer.
    m_device->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 3, 0, 1);
    m_device->DrawPrimitive(PT_TRIANGLELIST, 0, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
    int green = 0;
    // The clear was black, so a green pixel could only come from the shader.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        green += pixels[i + 1] == 255;
    EXPECT_EQ(green, 0);
    m_device->UseProgram(0);
    glDeleteProgram(program);
}

// A triangle over the lower left half of a multisampled 8x8 target: the
// resolve reads back the drawn colour inside, the clear colour outside and
// mixed colours only along the diagonal, where samples split.
TEST_F(GpuDevice, MultisampledTargetResolvesToTheDrawnPicture)
{
    // Colour and depth are used together and need the same number of samples, so both formats must
    // support 4.
    if (MaxSampleCount(FMT_A8R8G8B8) < 4 || MaxSampleCount(FMT_D24S8) < 4)
        GTEST_SKIP() << "the GL takes fewer than 4 samples";
    auto colour = Surface::Create(8, 8, FMT_A8R8G8B8, USAGE_RENDERTARGET, nullptr, 4);
    auto depth = Surface::Create(8, 8, FMT_D24S8, USAGE_DEPTHSTENCIL, nullptr, 4);
    ASSERT_TRUE(colour && depth);
    ASSERT_TRUE(colour->GetTexture().IsMultisampled());
    LevelDesc desc;
    ASSERT_TRUE(colour->GetDesc(desc));
    EXPECT_EQ(desc.multiSampleType, 4u);
    LockedBox box;
    EXPECT_FALSE(colour->Lock(box, 0)) << "samples cannot be written through a lock";

    std::string vs = "#version 330 core\nlayout(location=0) in vec3 p;\nvoid main(){ gl_Position=vec4(p.x,-p.y,p.z,1); }\n";
    const GLuint program = LinkProgram(vs, "#version 330 core\nout vec4 o; void main(){ o=vec4(0,1,0,1); }\n");
    // Wound the opposite way to the triangles of the indexed test, so the culling set there would
    // drop it. This test does not turn culling on.
    const float triangle[] = {-1, 1, 0.5f, -1, -1, 0.5f, 1, -1, 0.5f};
    auto vb = Buffer::Create(BufferKind::Vertex, sizeof(triangle), 0);
    std::memcpy(vb->Lock(0, 0, 0), triangle, sizeof(triangle));
    vb->Unlock();
    VertexDeclaration decl({{0, 0, DECLTYPE_FLOAT3, 0, DECLUSAGE_POSITION, 0}});
    m_device->SetRenderTarget(0, colour.get());
    m_device->SetDepthStencil(depth.get());
    m_device->Clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0);
    m_device->SetStreamSource(0, vb.get(), 0, 12);
    m_device->SetVertexDeclaration(&decl);
    m_device->UseProgram(program);
    m_device->DrawPrimitive(PT_TRIANGLELIST, 0, 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    // Reading needs single-sample pixels, so this also exercises the resolve.
    ASSERT_TRUE(m_device->ReadRenderTarget(pixels, w, h));
    ASSERT_EQ(w, 8u);
    auto green = [&](uint32_t x, uint32_t y) { return pixels[(y * w + x) * 4 + 1]; };
    auto red = [&](uint32_t x, uint32_t y) { return pixels[(y * w + x) * 4 + 2]; };
    EXPECT_EQ(green(0, 7), 255) << "inside the triangle (lower left)";
    EXPECT_EQ(red(0, 7), 0);
    EXPECT_EQ(red(7, 0), 255) << "outside it (upper right)";
    EXPECT_EQ(green(7, 0), 0);
    int mixed = 0;
    // Walks from the top left to the bottom right pixel, along the triangle's slanted edge. A
    // pixel with 2 of its 4 samples covered resolves to a green of about 128, while without
    // multisampling it would be 0 or 255.
    for (uint32_t i = 0; i < 8; ++i)
        mixed += green(i, i) > 0 && green(i, i) < 255;
    EXPECT_GT(mixed, 0) << "the diagonal holds partly covered pixels";

    // A resolve into a plain target of the same size, a scaled one through
    // the resolved picture; nothing writes samples from a plain surface.
    auto plain = Surface::Create(8, 8, FMT_A8R8G8B8, USAGE_RENDERTARGET);
    auto small = Surface::Create(4, 4, FMT_A8R8G8B8, USAGE_RENDERTARGET);
    ASSERT_TRUE(m_device->StretchRect(*colour, nullptr, *plain, nullptr, 0));
    ASSERT_TRUE(m_device->StretchRect(*colour, nullptr, *small, nullptr, 0));
    // The reverse direction, from a plain surface into a multisampled one, has to be refused, and
    // without a GL error.
    EXPECT_FALSE(m_device->StretchRect(*plain, nullptr, *colour, nullptr, 0));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    Image same, scaled;
    ASSERT_TRUE(plain->ReadImage(same));
    ASSERT_TRUE(small->ReadImage(scaled));
    // The explicit resolve must give the same bytes as the read-back above.
    EXPECT_EQ(same.data, pixels);
    // In the 4x4 copy this is the green byte of the bottom left pixel, and the next line takes the
    // red byte of the top right one. Both lie away from the diagonal, so scaling leaves them pure.
    EXPECT_EQ(scaled.data[(3 * 4 + 0) * 4 + 1], 255);
    EXPECT_EQ(scaled.data[(0 * 4 + 3) * 4 + 2], 255);

    // The local colour and depth surfaces are destroyed when the test ends, so the defaults are
    // bound again first.
    m_device->SetRenderTarget(0, nullptr);
    m_device->SetDepthStencil(&m_device->GetDefaultDepthStencil());
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->UseProgram(0);
    glDeleteProgram(program);
}

} // namespace
