// The graphics API over the Direct3D 9 back end, run for real on the display
// given by DISPLAY (Xvfb): hand-over, clear and present, textures, render
// target sets, full-screen draws, clean-up and the device lock.
#include "EffectLogCapture.h"
#include "Dx9ApiFixture.h"
#include "GlDeviceFixture.h"
#include "config/StartParameters.h"
#include "config/StartupSettings.h"
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Effect.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "platform/os/Files.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "render/ShaderConstantProviders.h"
#include "render/dx9/API3DEffect_dx9c.h"
#include "render/dx9/API3DIndexBuffer_dx9c.h"
#include "render/dx9/API3DVertexBuffer_dx9c.h"
#include "render/dx9/API3DVolumeTexture_dx9c.h"
#include "render/dx9/CAPID3Ddx9c.h"
#include "PngWithTransparency.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Drives the graphics API on a live Direct3D 9 device and judges it mainly by pixels, reference
// counts and captured log lines. Tests on the fixture start after set-up has handed the device to
// m_pApi and loaded the defaults. Drawing checks follow one path: create a texture, draw it into a
// render target of the same size, return to the default targets, then lock the target and compare
// bytes. The last two tests construct the API with a null device, because shader levels and the
// scene lock need none. Some tests change static state, such as start parameters and the
// back-buffer source, and put it back before they end.
constexpr uint32_t kReadOnly = 0x10000000;
constexpr uint32_t kWrite = 0x2000000;
// Resources made with this access class are lost with the device and rebuilt on reset, which the
// device reset test relies on.
constexpr uint32_t kDefaultPool = 0x52200000;

class Dx9Api : public testsupport::Dx9ApiFixture {
protected:
    void SetUp() override
    {
        // The log capture goes in before the base set-up, so that lines logged while the device is
        // attached and the defaults load are caught too.
        EffectLogCapture::Install();
        Dx9ApiFixture::SetUp();
    }
    // The defaults load during the hand-over, so a handler connected after SetUp would miss the
    // signal and the count would stay 0.
    void BeforeAttach() override { m_pApi->m_sigDefaultsLoaded.connect([this] { ++m_nDefaultsLoaded; }); }

    // Makes a one-level render target in the default pool. A failure is reported without stopping
    // the test and null comes back, so callers check the result before they use it.
    RefPtr<API3DBaseTexture> MakeTarget(uint32_t width, uint32_t height, uint32_t format = gpu::FMT_A8R8G8B8)
    {
        TextureLoadParams params;
        params.Width = int32_t(width), params.Height = int32_t(height), params.MipLevels = 1;
        params.Format = int32_t(format);
        params.Usage = TextureLoadParams::USAGE_RENDERTARGET;
        params.AccessClass = kDefaultPool;
        RefPtr<API3DBaseTexture> out;
        m_pApi->CreateTextureDesc(out, params);
        EXPECT_TRUE(out);
        return out;
    }

    // A 2D texture of the given B, G, R, A bytes.
    RefPtr<API3DBaseTexture> MakeTexture(uint32_t width, uint32_t height, const std::vector<uint8_t>& bgra)
    {
        // The row pitch is exactly width * 4, so bgra must hold width * height * 4 bytes. Both
        // init and the bytes are only borrowed for the create call; the texture does not keep the
        // pointer.
        TextureInitialData init{bgra.data(), width * 4, 0};
        TextureLoadParams params;
        params.Width = int32_t(width), params.Height = int32_t(height), params.MipLevels = 1;
        params.Format = gpu::FMT_A8R8G8B8;
        params.InitialData = &init;
        RefPtr<API3DBaseTexture> out;
        m_pApi->CreateTextureDesc(out, params);
        EXPECT_TRUE(out);
        return out;
    }

    // Repeatable pseudo-random bytes: the same seed gives the same data, so a failure can be
    // reproduced. Seed 7 becomes 7 * 214013 + 2531011 = 4029102, whose bits 16 to 23 give 61 as
    // the first byte.
    static std::vector<uint8_t> Noise(size_t bytes, uint32_t seed)
    {
        std::vector<uint8_t> data(bytes);
        for (uint8_t& b : data) {
            seed = seed * 214013 + 2531011;
            // The low bits of such a generator repeat in short cycles, so the byte is taken from
            // higher up.
            b = uint8_t(seed >> 16);
        }
        return data;
    }

    // Draws a texture full screen into a target of its size and reads it back.
    std::vector<uint8_t> DrawFullScreen(API3DBaseTexture& texture, uint32_t width, uint32_t height)
    {
        // The target has the size of the texture, so each texel lands on one pixel and the result
        // can be compared byte for byte.
        RefPtr<API3DBaseTexture> target = MakeTarget(width, height);
        if (!target)
            return {};
        m_pApi->SetRenderTarget(RenderTargetSet(target, false, -1), false);
        const float4 grey(0.3f, 0.3f, 0.3f, 1.0f);
        // The target starts out grey, so a draw that does nothing or misses pixels leaves values
        // near 76 instead of passing on old contents.
        m_pApi->Clear(CAPID3D::CLEAR_TARGET, &grey, 1.0f, 0, 0, nullptr);
        m_pApi->DrawTextureFullScreen(&texture);
        // The target is unbound before it is locked for reading; the device should not be
        // rendering to it at that point.
        m_pApi->RestoreDefaultTargets(false, nullptr);
        return ReadLevel(*target);
    }

    // Counts captured lines that contain the text. A line counts once even if the text occurs in
    // it several times, since the comparison adds 0 or 1.
    static size_t LinesWith(const std::string& text)
    {
        size_t n = 0;
        for (const auto& line : EffectLogCapture::Lines())
            n += line.second.find(text) != std::string::npos;
        return n;
    }

    // Level 0 of a 2D texture as B, G, R, A bytes.
    static std::vector<uint8_t> ReadLevel(API3DBaseTexture& texture)
    {
        // Gives an empty vector if the texture is not a 2D one or if the description or lock
        // fails, so callers test the size first. The format is not looked at: it must have four
        // bytes a texel.
        API3DTexture* p = texture.AsTexture();
        API3DLevelDesc desc;
        API3DLockedRect locked;
        if (!p || !p->GetLevelDesc(0, desc) || !p->LockRect(0, locked, nullptr, kReadOnly))
            return {};
        std::vector<uint8_t> bytes(size_t(desc.Width) * desc.Height * 4);
        // Rows are copied one by one because the driver may pad them: locked.Pitch can be larger
        // than Width * 4, while the result is tightly packed.
        for (uint32_t y = 0; y < desc.Height; ++y)
            std::memcpy(&bytes[size_t(y) * desc.Width * 4], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 4);
        p->UnlockRect(0);
        return bytes;
    }

    // Each test runs on a new fixture object, so files written here by one test are not seen by
    // another.
    testsupport::TempDir m_dir;
    int m_nDefaultsLoaded = 0;
};

TEST_F(Dx9Api, HandOverFillsTheInterfaceAndLoadsTheDefaults)
{
    // The hand-over has already happened in SetUp, so this test only inspects the state it left
    // behind.
    EXPECT_EQ(g_pAPI3D, m_pApi.get());
    EXPECT_TRUE(m_pApi->IsDX9());
    EXPECT_EQ(m_pApi->GetD3D9Device(), m_device.get());
    EXPECT_EQ(m_pApi->m_nBackBufferWidth, 64);
    EXPECT_EQ(m_pApi->m_nBackBufferHeight, 64);
    EXPECT_FLOAT_EQ(m_pApi->m_fAspectRatio, 1.0f);
    // 30 is the model that shader level 8 maps to, as the table in ShaderModelsOfEachLevel shows.
    EXPECT_EQ(m_pApi->GetShaderModel(), 30);
    ASSERT_EQ(m_pApi->m_DefaultTargets.GetTargetCount(), 1u);
    EXPECT_EQ(m_pApi->m_DefaultTargets.GetTargetDesc(0).Width, 64u);
    ASSERT_TRUE(m_pApi->m_DefaultTargets.GetDepthStencil());
    EXPECT_TRUE(m_pApi->m_bDefaultsLoaded);
    // Exactly one signal: the defaults must not be loaded a second time during the hand-over.
    EXPECT_EQ(m_nDefaultsLoaded, 1);
    ASSERT_TRUE(m_pApi->m_pDefaultTexture) << "default.dds in the built game data";
    ASSERT_TRUE(m_pApi->m_pDefaultZeroTexture);
    ASSERT_TRUE(m_pApi->m_pDefaultHalfTexture);
    EXPECT_TRUE(m_pApi->m_pQuadVB);
    EXPECT_TRUE(m_pApi->m_pDefaultFont) << "the built-in font stands in for a missing font image";
    const struct {
        API3DBaseTexture* texture;
        uint8_t value;
    } defaults[] = {{m_pApi->m_pDefaultTexture.Get(), 255}, {m_pApi->m_pDefaultZeroTexture.Get(), 0},
                    {m_pApi->m_pDefaultHalfTexture.Get(), 128}};
    for (const auto& d : defaults) {
        const std::vector<uint8_t> texels = ReadLevel(*d.texture);
        ASSERT_FALSE(texels.empty());
        // Byte 0 is blue and byte 3 is alpha of the first texel, so the alpha of each default is
        // checked along with its colour.
        EXPECT_EQ(texels[0], d.value);
        EXPECT_EQ(texels[3], d.value);
    }
    // An empty name answers with the default texture.
    RefPtr<API3DBaseTexture> found;
    m_pApi->GetTexture(found, "", TextureLoadParams());
    EXPECT_EQ(found, m_pApi->m_pDefaultTexture);
}

TEST_F(Dx9Api, ClearsAndPresentsTheBackBuffer)
{
    m_pApi->BeginScene();
    // Components outside 0..1 are clamped: -1 gives 0x00 and 2 gives 0xFF. 0.5 * 255 is 127.5,
    // which is cut to 0x7F and not rounded up to 0x80.
    const float4 colour(-1.0f, 2.0f, 0.5f, 1.0f); // packs as 0xFF00FF7F
    m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &colour, 1.0f, 0, 0, nullptr);
    // Covers x 0 to 7 and y 0 to 3, as right and bottom are exclusive. Pixel (1, 1) is inside and
    // (1, 5) is below it.
    const API3DRect rect{0, 0, 8, 4};
    const float4 red(1.0f, 0.0f, 0.0f, 1.0f);
    m_pApi->Clear(CAPID3D::CLEAR_TARGET, &red, 1.0f, 0, 1, &rect);
    m_pApi->EndScene();
    // The read-back below looks at what was shown, so the frame has to be presented first.
    m_pApi->Present();
    dxut::BmpImage shown;
    ASSERT_TRUE(dxut::ReadBackBuffer(shown));
    EXPECT_EQ(shown.PixelRgb(32, 32), 0x00FF7Fu);
    // If rows were counted from the bottom, red would fill rows 60 to 63 of the 64 and this pixel
    // would still have the first clear colour.
    EXPECT_EQ(shown.PixelRgb(1, 1), 0xFF0000u) << "rectangles are top-down";
    EXPECT_EQ(shown.PixelRgb(1, 5), 0x00FF7Fu);
    EXPECT_FALSE(m_pApi->GetLock().IsLocked()) << "EndScene gave the lock back";
}

TEST_F(Dx9Api, DescribedTextureLevelsReadBackEqual)
{
    // Three levels of initial data with padded rows.
    std::vector<std::vector<uint8_t>> levels;
    TextureInitialData init[3];
    for (uint32_t level = 0, size = 8; level < 3; ++level, size /= 2) {
        // Each row has four spare bytes. Level 0 has 8 rows of 36 bytes, 288 in all, of which 32 a
        // row are texels.
        std::vector<uint8_t> bytes(size_t(size) * (size * 4 + 4));
        // The padding gets the pattern too, so code that ignores the given row pitch would copy
        // padding as texels and fail the comparison.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 11 + level * 3);
        // Moving a vector hands over its heap block, and the inner vectors are also moved when
        // levels grows. The data pointers stored in init therefore stay valid until the texture is
        // created.
        levels.push_back(std::move(bytes));
        init[level] = TextureInitialData{levels.back().data(), size * 4 + 4, 0};
    }
    TextureLoadParams params;
    params.Width = params.Height = 8, params.MipLevels = 3, params.Format = gpu::FMT_A8R8G8B8;
    params.InitialData = init;
    RefPtr<API3DBaseTexture> texture;
    m_pApi->CreateTextureDesc(texture, params);
    ASSERT_TRUE(texture);
    // Textures made from a description come from no file and carry this fixed name instead.
    EXPECT_STREQ(texture->m_sName.c_str(), "??CREATED??");
    EXPECT_EQ(texture->m_Params.InitialData, nullptr) << "the caller's data is not kept";
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    for (uint32_t level = 0, size = 8; level < 3; ++level, size /= 2) {
        API3DLevelDesc desc;
        ASSERT_TRUE(texture->GetLevelDesc(level, desc));
        EXPECT_EQ(desc.Width, size);
        EXPECT_EQ(desc.Depth, 1u);
        API3DLockedRect locked;
        ASSERT_TRUE(texture->AsTexture()->LockRect(level, locked, nullptr, kReadOnly));
        // Only the size * 4 texel bytes of a row are compared. Source and locked rows are stepped
        // separately, since their pitches may differ.
        for (uint32_t y = 0; y < size; ++y)
            EXPECT_EQ(0, std::memcmp(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                                     levels[level].data() + y * (size * 4 + 4), size * 4))
                << "level " << level << " row " << y;
        texture->AsTexture()->UnlockRect(level);
    }
    API3DLockedRect locked;
    EXPECT_FALSE(texture->AsTexture()->LockRect(0, locked, nullptr, 0x1000000)) << "no-overwrite is for buffers";
    // A refused lock leaves no pointer behind that a caller could write through.
    EXPECT_EQ(locked.pBits, nullptr);
    // A texture made like it has its size, format and levels and no contents of its own.
    RefPtr<API3DBaseTexture> like;
    m_pApi->CreateTextureLike(like, texture.Get(), 0);
    ASSERT_TRUE(like);
    EXPECT_EQ(like->GetLevelCount(), 3u);
    API3DLevelDesc desc;
    ASSERT_TRUE(like->GetDesc(desc));
    EXPECT_EQ(desc.Width, 8u);
    EXPECT_EQ(desc.Format, uint32_t(gpu::FMT_A8R8G8B8));
    EXPECT_EQ(m_pApi->GetTextureCache().Find(like->m_sName), nullptr) << "not cached";
}

TEST_F(Dx9Api, DdsOfEachFormatAndPngDrawFullScreenAsTheirSource)
{
    // The tolerance is the largest difference allowed per byte. Formats that hold 8-bit channels
    // must match exactly; the 5- and 6-bit, half-float and block-compressed ones may differ by 1
    // or 2 through rounding.
    const struct {
        uint32_t format;
        const char* file;
        int tolerance;
    } cases[] = {
        {gpu::FMT_A8R8G8B8, "a8r8g8b8.dds", 0}, {gpu::FMT_X8R8G8B8, "x8r8g8b8.dds", 0},
        {gpu::FMT_R5G6B5, "r5g6b5.dds", 1}, {gpu::FMT_L8, "l8.dds", 0}, {gpu::FMT_DXT1, "dxt1.dds", 2},
        {gpu::FMT_DXT5, "dxt5.dds", 2}, {gpu::FMT_A16B16G16R16F, "rgba16f.dds", 1},
        {gpu::FMT_A8R8G8B8, "pattern.png", 0},
    };
    for (const auto& c : cases) {
        gpu::Image source;
        source.info.width = 8, source.info.height = 8, source.info.format = c.format;
        ASSERT_TRUE(source.Allocate());
        // The seed is the format, so a case gets the same bytes on each run. The steps below then
        // adjust formats in which random bytes would be unsuitable.
        source.data = Noise(source.data.size(), c.format);
        // Random halves could be infinities, NaNs or values outside 0..1. Odd bytes are the high
        // ones, and 0x38 there limits a value to 0x3800 to 0x38FF, which is 0.5 to about 0.62.
        if (c.format == gpu::FMT_A16B16G16R16F)
            for (size_t i = 1; i < source.data.size(); i += 2)
                source.data[i] = 0x38; // halves in 0.5..0.62
        // A DXT1 block is 8 bytes: two 16-bit end colours, then 2-bit indices. A DXT5 block is 16
        // bytes, with 8 bytes of alpha in front of the same colour layout.
        if (c.format == gpu::FMT_DXT1 || c.format == gpu::FMT_DXT5)
            for (size_t b = 0; b < source.data.size(); b += c.format == gpu::FMT_DXT1 ? 8 : 16) {
                // Points at the colour half of the block, which starts at byte 0 for DXT1 and at
                // byte 8 for DXT5.
                uint8_t* p = &source.data[b] + (c.format == gpu::FMT_DXT1 ? 0 : 8);
                // The first alpha end point is 255 and all the alpha indices are 0, so each texel
                // of the block picks that end point and is opaque.
                if (c.format == gpu::FMT_DXT5)
                    std::memset(&source.data[b], 0, 8), source.data[b] = 255;
                // Bit 15 is set in the first little-endian colour here and cleared in the second
                // below, so the first is larger whatever the noise was. For DXT1 the other order
                // would mean three colours plus transparent black.
                p[1] |= 0x80; // colour 0 above colour 1: four-colour blocks
                p[3] &= 0x7F;
                // Read two bits at a time this is 0, 1, 0, 1 and so on, so texels alternate
                // between the end colours. Blended colours are avoided because decoders may round
                // them differently.
                const uint32_t bits = 0x44444444u; // end colours only
                std::memcpy(p + 4, &bits, 4);
            }
        const std::string path = (m_dir.path() / c.file).string();
        if (std::strstr(c.file, ".png"))
            ASSERT_TRUE(gpu::SaveImageFile(path, source, gpu::IFF_PNG));
        else
            ASSERT_TRUE(gpu::WriteDds(path, source));
        RefPtr<API3DBaseTexture> texture;
        m_pApi->GetTexture(texture, path.c_str(), TextureLoadParams());
        ASSERT_TRUE(texture) << c.file;
        // The second request must give the very same object, which shows that the first was cached
        // under its path.
        RefPtr<API3DBaseTexture> again;
        m_pApi->GetTexture(again, path.c_str(), TextureLoadParams());
        EXPECT_EQ(again, texture) << "one file, one texture";
        gpu::Image expected;
        // The reference picture comes from the library's own conversion of the source, independent
        // of the texture and the draw.
        ASSERT_TRUE(gpu::ConvertToBgra8(source, expected));
        const std::vector<uint8_t> drawn = DrawFullScreen(*texture, 8, 8);
        ASSERT_EQ(drawn.size(), expected.data.size()) << c.file;
        // Only the largest error is kept, so a bad format gives one failure line and not one per
        // byte.
        int worst = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            worst = std::max(worst, std::abs(int(drawn[i]) - int(expected.data[i])));
        EXPECT_LE(worst, c.tolerance) << c.file;
    }
}

TEST_F(Dx9Api, PngsWithTransparencyChunksAreLoadedOnce)
{
    // PNG colour types 0 (greyscale) and 2 (truecolour) have no alpha channel; a tRNS chunk names
    // one grey or colour that counts as transparent.
    for (const uint8_t colourType : {uint8_t(0), uint8_t(2)}) {
        SCOPED_TRACE(int(colourType));
        const std::vector<uint8_t> png = testsupport::PngWithTransparencyChunk(colourType, 4, 4);
        const std::string path = m_dir.write("trns" + std::to_string(colourType) + ".png",
                                             std::string(png.begin(), png.end()))
                                     .string();
        // The cache may hold entries before this test loads anything, so growth is measured from
        // here: two requests for one path must add a single entry.
        const uint32_t cached = m_pApi->GetTextureCache().GetSize();
        RefPtr<API3DBaseTexture> first, second;
        m_pApi->GetTexture(first, path.c_str(), TextureLoadParams());
        m_pApi->GetTexture(second, path.c_str(), TextureLoadParams());
        ASSERT_TRUE(first);
        EXPECT_EQ(second, first);
        EXPECT_EQ(m_pApi->GetTextureCache().GetSize(), cached + 1);
    }
}

TEST_F(Dx9Api, RefusedTextureFilesAreLoggedWithTheReadersReason)
{
    gpu::Image source;
    source.info.width = 8, source.info.height = 8, source.info.format = gpu::FMT_A8R8G8B8;
    ASSERT_TRUE(source.Allocate());
    source.data = Noise(source.data.size(), 7);
    // Writes an intact file and reads its bytes back, so each damaged case differs from a good
    // file only by the damage done to it. DDS has its own writer; the other kinds share one.
    const auto encoded = [&](const char* name, gpu::ImageFileFormat kind) {
        const std::string path = (m_dir.path() / name).string();
        EXPECT_TRUE(kind == gpu::IFF_DDS ? gpu::WriteDds(path, source) : gpu::SaveImageFile(path, source, kind));
        return testsupport::readFile(path);
    };
    std::string dds = encoded("whole.dds", gpu::IFF_DDS);
    std::string oddFormat = dds;
    // Offset 84 is the four-character code of the DDS pixel format: 4 bytes of file magic plus 80
    // bytes into the header.
    std::memcpy(&oddFormat[84], "ZZZZ", 4); // a four-character code no reader knows
    // Offset 80 is the pixel format's flags. Bit 0x4 says that the four-character code is valid;
    // without it a reader would go by the bit masks and not look at the code.
    oddFormat[80] |= 0x4;
    // Each case pairs a damaged file with words that the reader's own message must contain, so a
    // general "could not load" line would not be enough.
    const struct {
        const char* file;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut.dds", dds.substr(0, dds.size() - 9), "truncated"},
        {"odd_format.dds", oddFormat, "unsupported DDS pixel format"},
        {"short_bmp.bmp", encoded("whole.bmp", gpu::IFF_BMP).substr(0, 100), "BMP file is truncated"},
        {"short_tga.tga", encoded("whole.tga", gpu::IFF_TGA).substr(0, 60), "TGA file is truncated"},
        {"short_jpg.jpg", encoded("whole.jpg", gpu::IFF_JPG), "Premature end of JPEG file"},
    };
    // Each name its own: a ".dds" beside a name is preferred to it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The JPEG loses only its end: its header still reads.
        const std::string bytes = std::strstr(c.file, ".jpg") ? c.bytes.substr(0, c.bytes.size() - 20) : c.bytes;
        const std::string path = m_dir.write(c.file, bytes).string();
        // Lines from earlier cases are dropped, so a match can only come from this file.
        EffectLogCapture::Lines().clear();
        RefPtr<API3DBaseTexture> texture;
        m_pApi->GetTexture(texture, path.c_str(), TextureLoadParams());
        // One line at level 4 must hold both the file name and the reason; finding them in two
        // separate lines does not count.
        bool named = false;
        for (const auto& [level, line] : EffectLogCapture::Lines())
            named = named || (level == 4 && line.find(c.file) != std::string::npos &&
                              line.find(c.reason) != std::string::npos);
        // The whole log is gathered for the failure message, so a changed wording or level can be
        // seen without running the test again.
        std::string logged;
        for (const auto& [level, line] : EffectLogCapture::Lines())
            logged += std::to_string(level) + ": " + line + "\n";
        EXPECT_TRUE(named) << "no error line with the path and \"" << c.reason << "\" in\n" << logged;
    }
}

TEST_F(Dx9Api, RenderTargetSetIsBoundClearedAndReadBack)
{
    RefPtr<API3DBaseTexture> texture = MakeTarget(16, 8);
    ASSERT_TRUE(texture);
    RenderTargetSet targets(texture, true, -1);
    ASSERT_TRUE(targets.GetDepthStencil());
    // The flag is cleared by hand so that the check after the bind proves SetRenderTarget itself
    // set it, marking the texture's contents as changed.
    texture->m_bModified = 0;
    m_pApi->SetRenderTarget(targets, true);
    EXPECT_EQ(texture->m_bModified, 1);
    EXPECT_EQ(m_pApi->m_CurrentTargets.GetDepthStencil(), targets.GetDepthStencil());
    const float4 blue(0.0f, 0.0f, 1.0f, 1.0f), green(0.0f, 1.0f, 0.0f, 1.0f);
    m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &blue, 1.0f, 0, 0, nullptr);
    // Right and bottom are exclusive: the rectangle covers x 4 to 7 and y 2 to 3. Pixel (7, 3) is
    // its last green one, while (8, 3) and (4, 4) stay blue.
    const API3DRect rect{4, 2, 8, 4};
    m_pApi->Clear(CAPID3D::CLEAR_TARGET, &green, 1.0f, 0, 1, &rect);
    // Binding the current set itself does nothing; a copy of it binds again.
    texture->m_bModified = 0;
    m_pApi->SetRenderTarget(m_pApi->m_CurrentTargets, true);
    EXPECT_EQ(texture->m_bModified, 0);
    const RenderTargetSet copy = m_pApi->m_CurrentTargets;
    m_pApi->SetRenderTarget(copy, true);
    EXPECT_EQ(texture->m_bModified, 1);
    m_pApi->RestoreDefaultTargets(false, nullptr);
    EXPECT_EQ(m_pApi->m_CurrentTargets.GetTarget(0), m_pApi->m_DefaultTargets.GetTarget(0));
    const std::vector<uint8_t> texels = ReadLevel(*texture);
    ASSERT_EQ(texels.size(), 16u * 8 * 4);
    // The bytes B, G, R, A read as a little-endian integer give 0xAARRGGBB, so opaque blue is
    // 0xFF0000FF. The index is y * 16 + x as the target is 16 wide.
    auto pixel = [&](int x, int y) { uint32_t v; std::memcpy(&v, &texels[(y * 16 + x) * 4], 4); return v; };
    EXPECT_EQ(pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel(4, 2), 0xFF00FF00u);
    EXPECT_EQ(pixel(7, 3), 0xFF00FF00u);
    EXPECT_EQ(pixel(8, 3), 0xFF0000FFu);
    EXPECT_EQ(pixel(4, 4), 0xFF0000FFu);
    // The texture is cleared whole by ClearTexture, and copied with StretchRect.
    const float4 white(1.0f, 1.0f, 1.0f, 1.0f);
    // The texture is no longer bound here, so ClearTexture has to work on a texture that is not
    // among the current targets.
    m_pApi->ClearTexture(texture.Get(), &white, nullptr);
    RefPtr<API3DBaseTexture> other = MakeTarget(16, 8);
    // Null rectangles stand for the whole surface on both sides, so all 16 by 8 pixels of the copy
    // should be white.
    m_pApi->StretchRect(texture.Get(), other.Get(), 0, nullptr, nullptr);
    EXPECT_EQ(ReadLevel(*other), std::vector<uint8_t>(16 * 8 * 4, 255));
}

TEST_F(Dx9Api, RenderTargetSetsHoldTheirTargetsAndDepth)
{
    RefPtr<API3DBaseTexture> texture = MakeTarget(512, 256);
    ASSERT_TRUE(texture);
    // Declared outside the block so that it outlives both sets and can show that they gave up
    // their references.
    RefPtr<API3DSurface> depth;
    {
        RenderTargetSet made(texture, true, -1);
        ASSERT_EQ(made.GetTargetCount(), 1u);
        EXPECT_EQ(made.GetTargetFace(0), -1);
        EXPECT_EQ(made.GetTargetDesc(0).Width, 512u);
        EXPECT_EQ(made.GetTargetDesc(0).Height, 256u);
        depth = made.GetDepthStencil();
        ASSERT_TRUE(depth);
        API3DLevelDesc desc;
        ASSERT_TRUE(depth->GetDesc(desc));
        EXPECT_EQ(desc.Width, 512u);
        EXPECT_EQ(desc.Height, 256u);
        EXPECT_EQ(desc.Format, 75u);
        // The two holders are the set and the local depth pointer.
        EXPECT_EQ(depth->GetRefCount(), 2);
        // A copied set shares the depth surface and adds a reference, 2 to 3; it does not make a
        // surface of its own.
        const RenderTargetSet copy(made);
        EXPECT_EQ(depth->GetRefCount(), 3);
        made.Clear();
        EXPECT_EQ(made.GetTargetCount(), 0u);
        EXPECT_FALSE(made.GetDepthStencil());
        EXPECT_EQ(depth->GetRefCount(), 2) << "Clear dropped one reference";
        EXPECT_EQ(copy.GetTarget(0), texture) << "the copy keeps its targets";
    }
    // The copy went out of scope with the block, so only the local pointer is left.
    EXPECT_EQ(depth->GetRefCount(), 1);
    // A null texture still takes up a target slot, but no depth surface is made for it even though
    // one is asked for.
    const RenderTargetSet none(RefPtr<API3DBaseTexture>(), true, -1);
    ASSERT_EQ(none.GetTargetCount(), 1u);
    EXPECT_FALSE(none.GetTarget(0));
    EXPECT_FALSE(none.GetDepthStencil());
    // AddTarget returns the slot it filled. The same texture added twice gets slots 0 and 1, so
    // duplicates are not merged.
    RenderTargetSet two;
    EXPECT_EQ(two.AddTarget(texture, -1), 0);
    EXPECT_EQ(two.AddTarget(texture, -1), 1);
}

TEST_F(Dx9Api, BuffersLockThroughTheInterface)
{
    RefPtr<API3DVertexBuffer> vb;
    m_pApi->CreateVertexBuffer(vb, 128, 0x08800000, nullptr);
    ASSERT_TRUE(vb && vb->IsCreated());
    void* p = nullptr;
    // The call passes 64 and 16, yet the returned pointer is the start of the buffer, because this
    // mode discards the old contents. That is why all 128 bytes may be written.
    m_pApi->LockVertexBuffer(vb, 64, 16, &p, 0x8000001);
    auto* start = static_cast<uint8_t*>(p);
    ASSERT_NE(start, nullptr);
    std::memset(start, 5, 128); // a discarding lock covers the whole buffer
    // Unlocking takes the address of the pointer and sets it to null, so the caller cannot go on
    // using the mapped memory.
    m_pApi->UnlockVertexBuffer(vb, &p);
    EXPECT_EQ(p, nullptr);
    m_pApi->LockVertexBuffer(vb, 0, 4, &p, 0x7);
    EXPECT_EQ(p, nullptr) << "a lock mode the buffer does not take";
    const struct {
        uint32_t format, bits;
    } indexCases[] = {{57, 16}, {42, 32}};
    // Six indices take 6 * 16 / 8 = 12 bytes in the first format and 6 * 32 / 8 = 24 in the
    // second.
    for (const auto& c : indexCases) {
        RefPtr<API3DIndexBuffer> ib;
        m_pApi->CreateIndexBuffer(ib, c.format, 6, 0x10200000, nullptr);
        ASSERT_TRUE(ib);
        EXPECT_EQ(ib->AsIndexBufferDx9c()->GetSize(), 6 * c.bits / 8);
        EXPECT_EQ(ib->AsIndexBufferDx9c()->GetIndexBits(), c.bits);
    }
    EXPECT_TRUE(vb->AsResourceDx9c()->IsRegistered()) << "default-pool buffers register";
    // Counted after the index buffers of the loop are gone, so only the release of vb can change
    // the number.
    const size_t registered = m_pApi->GetDeviceResourceCount();
    // vb is the last holder, so resetting it destroys the buffer, which must then leave the
    // device's resource list.
    vb.Reset();
    EXPECT_EQ(m_pApi->GetDeviceResourceCount(), registered - 1);
}

TEST_F(Dx9Api, CleanUpReleasesEachObjectOnceAndASecondCleanUpDoesNothing)
{
    int released = 0;
    // Counts how often the release signal is sent, once for each CleanUp call.
    m_pApi->m_sigRelease.connect([&released] { ++released; });
    RefPtr<API3DBaseTexture> cached;
    m_pApi->GetTexture(cached, "default_half", TextureLoadParams());
    ASSERT_TRUE(cached);
    // These extra references keep the objects alive past CleanUp, so that their counts can still
    // be read afterwards.
    const RefPtr<API3DBaseTexture> defaults[] = {m_pApi->m_pDefaultTexture, m_pApi->m_pDefaultZeroTexture,
                                                 m_pApi->m_pDefaultHalfTexture};
    const RefPtr<API3DVertexBuffer> quad = m_pApi->m_pQuadVB;
    m_pApi->CleanUp();
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(m_pApi->m_bDefaultsLoaded);
    EXPECT_FALSE(m_pApi->m_pDefaultTexture);
    EXPECT_FALSE(m_pApi->m_pQuadVB);
    EXPECT_EQ(m_pApi->m_CurrentTargets.GetTargetCount(), 0u);
    EXPECT_EQ(m_pApi->GetTextureCache().GetSize(), 0u);
    // If cached is the same object as one of the defaults, that one has two holders here and the
    // others have one. A higher count would mean a leftover reference, a lower one a double
    // release.
    for (const auto& texture : defaults)
        EXPECT_EQ(texture->GetRefCount(), texture == cached ? 2 : 1) << "only our holders are left";
    EXPECT_EQ(quad->GetRefCount(), 1);
    m_pApi->CleanUp();
    // The signal goes out again on the second call, but the reference counts below must not move,
    // as nothing is left to release.
    EXPECT_EQ(released, 2);
    for (const auto& texture : defaults)
        EXPECT_EQ(texture->GetRefCount(), texture == cached ? 2 : 1);
    EXPECT_EQ(m_pApi->m_DefaultTargets.GetTargetCount(), 1u) << "left to the destructor";
}

TEST_F(Dx9Api, DeviceResetRestoresDefaultPoolResources)
{
    RefPtr<API3DBaseTexture> target = MakeTarget(32, 16, gpu::FMT_A16B16G16R16F);
    ASSERT_TRUE(target);
    // No access class is set here, and that is the only reason this texture behaves differently
    // from the target when the device is lost.
    TextureLoadParams managed;
    managed.Width = managed.Height = 4, managed.MipLevels = 1, managed.Format = gpu::FMT_A8R8G8B8;
    RefPtr<API3DBaseTexture> kept;
    m_pApi->CreateTextureDesc(kept, managed);
    ASSERT_TRUE(kept);
    // Loss and reset come as a pair: the first releases default-pool objects, which Direct3D 9
    // requires before a reset, and the second creates them again.
    m_pApi->OnLostDevice();
    EXPECT_FALSE(target->IsCreated()) << "default-pool objects go with the device";
    EXPECT_TRUE(kept->IsCreated()) << "managed ones stay";
    m_pApi->OnResetDevice();
    // The API object itself survives and gets a new device object inside, so pointers held by
    // callers stay good. Size and format come back; the contents are not checked.
    ASSERT_TRUE(target->IsCreated());
    API3DLevelDesc desc;
    ASSERT_TRUE(target->GetDesc(desc));
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    EXPECT_EQ(desc.Format, uint32_t(gpu::FMT_A16B16G16R16F));
    // The back buffer still clears and presents after the reset.
    const float4 blue(0.0f, 0.0f, 1.0f, 1.0f);
    m_pApi->Clear(CAPID3D::CLEAR_TARGET, &blue, 1.0f, 0, 0, nullptr);
    m_pApi->Present();
    dxut::BmpImage shown;
    ASSERT_TRUE(dxut::ReadBackBuffer(shown));
    EXPECT_EQ(shown.PixelRgb(10, 10), 0x0000FFu);
}

TEST_F(Dx9Api, VolumeBoxesLockWhereTheyLieAndLevelsAreHandedOut)
{
    TextureLoadParams params;
    params.Width = 4, params.Height = 4, params.Depth = 4, params.MipLevels = 1;
    params.Format = int32_t(gpu::FMT_A8R8G8B8);
    RefPtr<API3DBaseTexture> texture;
    m_pApi->CreateVolumeTextureDesc(texture, params);
    ASSERT_TRUE(texture && texture->AsVolumeTexture() && texture->AsVolumeTextureDx9c());
    API3DVolumeTexture& volume = *texture->AsVolumeTexture();
    API3DLockedBox whole;
    ASSERT_TRUE(volume.LockBox(0, whole, nullptr, kWrite));
    // Clears all four slices, so that the scan below can expect 0 wherever the small box was not
    // written.
    std::memset(whole.pBits, 0, size_t(whole.SlicePitch) * 4);
    volume.UnlockBox(0);
    // (left, top, front, right, bottom, back)
    const uint32_t box[6] = {1, 2, 3, 2, 3, 4};
    // The box holds the single texel at x 1, y 2, z 3, because right, bottom and back are
    // exclusive.
    API3DLockedBox locked;
    ASSERT_TRUE(volume.LockBox(0, locked, box, kWrite));
    const uint32_t texel = 0xAABBCCDDu;
    // For a box lock pBits points at the first texel of the box and not of the level, so the value
    // is written without an offset.
    std::memcpy(locked.pBits, &texel, 4);
    volume.UnlockBox(0);

    // The level is read through a separate handle that the caller owns, which shows that it refers
    // to the same memory as the box locks.
    std::unique_ptr<gpu::Volume> level = texture->AsVolumeTextureDx9c()->GetVolumeLevel(0);
    ASSERT_TRUE(level);
    gpu::LevelDesc desc;
    ASSERT_TRUE(level->GetDesc(desc));
    EXPECT_EQ(desc.depth, 4u);
    gpu::LockedBox read;
    ASSERT_TRUE(level->Lock(read, 0));
    // A texel lies at z * slicePitch + y * rowPitch + x * 4. With unpadded pitches of 64 and 16
    // the marked one is at 192 + 32 + 4 = 228. All 64 are checked, so a stray write shows up as
    // well.
    for (uint32_t z = 0; z < 4; ++z)
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) {
                uint32_t value = 0;
                std::memcpy(&value, static_cast<uint8_t*>(read.pBits) + z * read.slicePitch + y * read.rowPitch + x * 4, 4);
                EXPECT_EQ(value, x == 1 && y == 2 && z == 3 ? texel : 0u) << x << "," << y << "," << z;
            }
    level->Unlock();
    EXPECT_FALSE(texture->AsVolumeTextureDx9c()->GetVolumeLevel(5)) << "no such level";
}

TEST_F(Dx9Api, EffectsAreBuiltOverTheDeviceFromTheDx9cFolders)
{
    const struct {
        uint32_t kind;
        const char* ending;
    } folders[] = {{0, "Materials\\dx9c.techniques.pfx\\"},
                   {1, "GameData\\Materials\\dx9c.techniques\\"},
                   {2, "GameData\\Materials\\dx9c.techniques.list\\"}};
    // Only the end of each path is compared, since what comes before it depends on where the
    // program runs.
    for (const auto& f : folders) {
        StringA path;
        m_pApi->GetTechniquesPath(path, f.kind);
        const std::string text(path.View()), ending(f.ending);
        ASSERT_GE(text.size(), ending.size()) << f.kind;
        EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << f.kind;
    }
    const RefPtr<API3DEffect> shared = m_pApi->GetSharedEffect();
    ASSERT_TRUE(shared) << "default.fx in the built game data";
    EXPECT_TRUE(shared->IsDx9Effect());
    EXPECT_STREQ(shared->m_sName.c_str(), "default");
    const RefPtr<API3DEffect> fullscreen = m_pApi->GetEffect("fullscreen", nullptr, 0);
    ASSERT_TRUE(fullscreen);
    // GetEffect can answer with the shared effect when it has none of its own, so a non-null
    // result alone would not prove that fullscreen.fx was built.
    EXPECT_NE(fullscreen, shared) << "fullscreen.fx built";
    EXPECT_EQ(fullscreen, m_pApi->m_pFullscreenEffect) << "the defaults hold the cached variant";
    EXPECT_STREQ(fullscreen->m_sName.c_str(), "fullscreen");
    EXPECT_TRUE(m_pApi->EffectFileExists("fullscreen"));
    EXPECT_FALSE(m_pApi->EffectFileExists("no_such_effect"));
    // The top bit of the device mask is cleared to arrive at the name of the compiled file. A
    // write time other than 0 then shows that the file was really written.
    const StringA compiled = m_pApi->GetEffectCache().GetEffectFilePath(
        "fullscreen", m_pApi->m_dwDeviceMask & 0x7FFFFFFF, EffectCache::FK_COMPILED);
    EXPECT_NE(os::FileWriteTime(compiled.View()), 0) << compiled.c_str();
    // The quad's layout is the effect's: one float2 position, 8 bytes a vertex.
    ASSERT_TRUE(fullscreen->m_pDecl);
    ASSERT_EQ(fullscreen->m_pDecl->m_nElements, 1u);
    EXPECT_EQ(fullscreen->m_pDecl->m_Elements[0].Type, 1u);
    EXPECT_EQ(GetStreamStride(*fullscreen->m_pDecl, 0), 8u);
    // Four corners of 8 bytes each make up the 32 bytes.
    EXPECT_EQ(m_pApi->m_pQuadVB->AsVertexBufferDx9c()->GetSize(), 32u);
}

TEST_F(Dx9Api, EffectIsSupportedWhenOneOfItsTechniquesValidates)
{
    // The stages disagree on vUv's type: the technique compiles but cannot link.
    const std::string broken =
        "technique Broken { pass { vertex { out vec2 vUv; void main() { vUv = vec2(0.0); gl_Position = vec4(0.0); } }\n"
        " fragment { in vec3 vUv; out vec4 c; void main() { c = vec4(vUv, 1.0); } } } }\n";
    const std::string plain = "technique Plain { pass { vertex { void main() { gl_Position = vec4(0.0); } }\n"
                              " fragment { out vec4 c; void main() { c = vec4(1.0); } } } }\n";
    m_dir.write("fx/broken.fx", broken);
    // The first technique of this file fails to link and the second is good, so one usable
    // technique must be enough.
    m_dir.write("fx/second.fx", broken + plain);
    m_dir.write("fx/garbage.fx", "technique {");
    EffectCache& cache = m_pApi->GetEffectCache();
    // Both source and compiled folders point into the temporary directory, so these effects are
    // found there and their output is written there.
    cache.SetTechniquesPath(EffectCache::FK_SOURCE, (m_dir.str() + "/fx/").c_str());
    cache.SetTechniquesPath(EffectCache::FK_COMPILED, (m_dir.str() + "/pfx/").c_str());
    const struct {
        const char* name;
        bool supported;
    } cases[] = {{"second", true}, {"broken", false}, {"garbage", false}, {"missing", false}};
    // The count is taken before the questions, so that neither a supported effect nor a failed one
    // may leave an entry in the cache.
    const size_t cached = cache.GetEffectCount();
    for (const auto& c : cases)
        EXPECT_EQ(m_pApi->IsEffectSupported(c.name), c.supported) << c.name;
    EXPECT_EQ(cache.GetEffectCount(), cached) << "nothing is cached by asking";
}

TEST_F(Dx9Api, TextureDrawnFullScreenThroughTheEffectReadsBackEqual)
{
    // A wide, a square and a tall size, the last with sides that are not powers of two, so swapped
    // sides or rounding in the scaling would show.
    const struct {
        uint32_t width, height;
    } sizes[] = {{16, 8}, {8, 8}, {5, 12}};
    for (const auto& c : sizes) {
        const std::vector<uint8_t> source = Noise(size_t(c.width) * c.height * 4, c.width * 131 + c.height);
        RefPtr<API3DBaseTexture> texture = MakeTexture(c.width, c.height, source);
        ASSERT_TRUE(texture);
        EXPECT_EQ(DrawFullScreen(*texture, c.width, c.height), source) << c.width << "x" << c.height;
        // The draw must leave the effect's own vertex layout as the current one.
        EXPECT_EQ(m_pApi->m_pCurrentDecl, m_pApi->m_pFullscreenEffect->m_pDecl) << "the effect's own layout";
        // The effect, not the fallback, drew: it was given the texture's size.
        const gpu::Effect& effect = *m_pApi->m_pFullscreenEffect->AsEffectDx9c()->GetDeviceEffect();
        // The shader parameter is read back as raw bytes. It starts at zero, so the comparison
        // only succeeds if the draw stored the real size.
        float size[2] = {};
        const gpu::EffectParameterValue* pSize = effect.GetValue(effect.FindParameter("textureSize"));
        ASSERT_TRUE(pSize && pSize->bytes.size() >= sizeof(size));
        std::memcpy(size, pSize->bytes.data(), sizeof(size));
        EXPECT_EQ(size[0], float(c.width));
        EXPECT_EQ(size[1], float(c.height));
    }
    EXPECT_EQ(LinesWith("\"fullscreen\" is missing"), 0u);
}

// Without the effect (never built, or answered by the shared effect) the
// back end's own path draws, and says so once.
TEST_F(Dx9Api, WithoutTheFullscreenEffectTexturesDrawDirectlyWithOneLogLine)
{
    const std::vector<uint8_t> source = Noise(8 * 4 * 4, 7);
    RefPtr<API3DBaseTexture> texture = MakeTexture(8, 4, source);
    ASSERT_TRUE(texture);
    // The two ways of having no usable effect: none at all, and the shared effect given in its
    // place. Both must lead to the direct path.
    const RefPtr<API3DEffect> stand_ins[] = {RefPtr<API3DEffect>(), m_pApi->GetSharedEffect()};
    for (const RefPtr<API3DEffect>& stand_in : stand_ins) {
        m_pApi->m_pFullscreenEffect = stand_in;
        for (int draw = 0; draw < 2; ++draw)
            EXPECT_EQ(DrawFullScreen(*texture, 8, 4), source) << (stand_in ? "shared effect" : "no effect");
    }
    EXPECT_EQ(LinesWith("\"fullscreen\" is missing"), 1u);
}

TEST_F(Dx9Api, PreloadFollowsTheStartParameters)
{
    const std::string list = m_dir.str() + "/list/";
    // The listed file is empty and still counts as one effect, so its name alone tells the preload
    // what to build.
    m_dir.write("list/fullscreen_00000000.fx", "");
    m_pApi->GetEffectCache().SetTechniquesPath(EffectCache::FK_PRELOAD_LIST, list.c_str());
    // Preloading runs when no start parameters were loaded and when they leave it enabled. Only
    // loaded parameters with the disable flag stop it, giving 0 lines.
    const struct {
        bool loaded, disabled;
        size_t lines;
    } cases[] = {{false, false, 1}, {true, false, 1}, {true, true, 0}};
    for (const auto& c : cases) {
        INITIAL_PARAMS params;
        if (c.loaded) {
            LoadStartParameters(params);
            params.disable_effects_preload = c.disabled;
        }
        EffectLogCapture::Lines().clear();
        m_pApi->PreloadEffects();
        EXPECT_EQ(LinesWith("Preloaded 1 effects."), c.lines) << c.loaded << c.disabled;
        // Start parameters are global, so they are reset after each case; otherwise the next case
        // or test would see them.
        ResetStartParameters();
    }
}

// The texture source below is a lambda that captures nothing, so the texture and the call count
// reach it through these statics.
const API3DBaseTexture* s_pBackBufferCopy = nullptr;
int s_nBackBufferCopies = 0;

// The back-buffer copy reaches the first effect that begins in a frame, once.
TEST_F(Dx9Api, BackBufferCopyIsSetOncePerBeginFrame)
{
    EXPECT_EQ(API3DSemanticBackBufTexture::GetBeginFrameSignal(), &m_pApi->m_sigBeginFrame);
    m_dir.write("fx/copy.fx", "texture BACK_BUF_TEX;\n"
                              "technique T { pass { vertex { void main() { gl_Position = vec4(0.0); } }\n"
                              " fragment { out vec4 c; void main() { c = texture(BACK_BUF_TEX, vec2(0.5)); } } } }\n");
    m_pApi->GetEffectCache().SetTechniquesPath(EffectCache::FK_SOURCE, (m_dir.str() + "/fx/").c_str());
    m_pApi->GetEffectCache().SetTechniquesPath(EffectCache::FK_COMPILED, (m_dir.str() + "/pfx/").c_str());
    const RefPtr<API3DEffect> effect = m_pApi->GetEffect("copy", nullptr, 0);
    ASSERT_TRUE(effect && effect != m_pApi->GetSharedEffect());
    // The effect's use of BACK_BUF_TEX must produce one binding to be applied at Begin; without it
    // the steps below would test nothing.
    ASSERT_EQ(effect->m_pCurrentTechnique->m_BeginBindings.GetSize(), 1u);
    s_pBackBufferCopy = m_pApi->m_pDefaultHalfTexture.Get();
    s_nBackBufferCopies = 0;
    API3DSemanticBackBufTexture::SetTextureSource([] {
        ++s_nBackBufferCopies;
        return const_cast<API3DBaseTexture*>(s_pBackBufferCopy);
    });
    const gpu::Effect& device = *effect->AsEffectDx9c()->GetDeviceEffect();
    const int param = device.FindParameter("BACK_BUF_TEX");
    // The begin-frame signal arms a single fetch. The first Begin takes the count to 1, the next
    // two leave it, a new signal allows one more, and the last Begin leaves it at 2.
    const struct {
        bool beginFrame;
        int copies;
    } steps[] = {{true, 1}, {false, 1}, {false, 1}, {true, 2}, {false, 2}};
    for (const auto& step : steps) {
        if (step.beginFrame)
            m_pApi->m_sigBeginFrame.emit();
        effect->Begin(nullptr, 0);
        effect->End();
        EXPECT_EQ(s_nBackBufferCopies, step.copies);
    }
    EXPECT_NE(device.GetValue(param)->pTexture, nullptr);
    // The source is static and would outlive this test, so it is removed before the API goes away.
    API3DSemanticBackBufTexture::SetTextureSource(nullptr);
    m_pApi->CleanUp();
    // Destroying the API must clear the static signal pointer, as it points at a member of that
    // object.
    m_pApi.reset();
    EXPECT_EQ(API3DSemanticBackBufTexture::GetBeginFrameSignal(), nullptr) << "no signal outlives its API";
}

TEST(Dx9ApiNoDevice, ShaderModelsOfEachLevel)
{
    CAPID3Ddx9c api(nullptr);
    // Read together with models, entry by entry: level 8 gives 30 and level 9 gives 40. Levels
    // outside the known range, here 10 and -1, fall back to 11 just like level 0.
    const int32_t levels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1};
    const uint16_t models[] = {11, 12, 13, 14, 20, 21, 22, 23, 30, 40, 11, 11};
    for (size_t i = 0; i < std::size(levels); ++i) {
        api.m_nShaderLevel = levels[i];
        EXPECT_EQ(api.GetShaderModel(), models[i]) << levels[i];
    }
    // Starts out non-null on purpose, so the check proves that locking a null buffer writes null
    // to the pointer.
    void* p = &api;
    api.LockVertexBuffer(RefPtr<API3DVertexBuffer>(), 0, 4, &p, 0);
    EXPECT_EQ(p, nullptr);
}

// BeginScene holds the device lock until EndScene, so a second thread's
// guarded call waits for the scene to end.
TEST(Dx9ApiNoDevice, SceneLockMakesASecondThreadWait)
{
    CAPID3Ddx9c api(nullptr);
    // The lock is switched on explicitly, since the whole test depends on guarded calls taking it.
    api.SetLockEnabled(true);
    std::atomic<bool> done{false};
    api.BeginScene();
    api.BeginScene(); // nested scenes only count up
    std::thread second([&] {
        void* p = nullptr;
        // The null buffer makes the call do no work on the device, but it still has to take the
        // lock first, which is all that matters here.
        api.LockVertexBuffer(RefPtr<API3DVertexBuffer>(), 0, 0, &p, 0);
        done = true;
    });
    // Gives the second thread time to reach the lock. If it starts late, done is still false, so a
    // slow machine cannot make this check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    api.EndScene();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load()) << "one level is still held";
    api.EndScene();
    // Joined only after the last EndScene; while a level is still held the thread would wait and
    // the join would never return.
    second.join();
    EXPECT_TRUE(done.load());
    EXPECT_FALSE(api.GetLock().IsLocked());
}

} // namespace
