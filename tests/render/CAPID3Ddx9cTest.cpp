// The graphics API over the Direct3D 9 back end, run for real on the display
// given by DISPLAY (Xvfb): hand-over, clear and present, textures, render
// target sets, full-screen draws, clean-up and the device lock.
#include "config/StartupSettings.h"
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Formats.h"
#include "platform/gpu/ImageFile.h"
#include "platform/window/Dxut.h"
#include "render/CAPID3D.h"
#include "render/dx9/API3DIndexBuffer_dx9c.h"
#include "render/dx9/CAPID3Ddx9c.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr uint32_t kReadOnly = 0x10000000;
constexpr uint32_t kWrite = 0x2000000;
constexpr uint32_t kDefaultPool = 0x52200000;

class Dx9Api : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dxut::Init({"-windowed", "-width:64", "-height:64"})) << dxut::LastError();
        ASSERT_TRUE(dxut::CreateWindow("Korvane")) << dxut::LastError();
        ASSERT_TRUE(dxut::CreateDevice(true, 64, 64)) << dxut::LastError();
        std::string error;
        m_device = gpu::Device::Create(64, 64, &error);
        ASSERT_TRUE(m_device) << error;
        m_pSettings = std::make_unique<StartupSettings>(StringA(m_dir.str().c_str()));
        m_pApi = std::make_unique<CAPID3Ddx9c>(m_pSettings.get());
        m_pApi->m_sigDefaultsLoaded.connect([this] { ++m_nDefaultsLoaded; });
        AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get());
    }
    void TearDown() override
    {
        if (m_pApi)
            m_pApi->CleanUp();
        m_pApi.reset();
        m_device.reset();
        dxut::Reset();
    }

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

    // Level 0 of a 2D texture as B, G, R, A bytes.
    static std::vector<uint8_t> ReadLevel(API3DBaseTexture& texture)
    {
        API3DTexture* p = texture.AsTexture();
        API3DLevelDesc desc;
        API3DLockedRect locked;
        if (!p || !p->GetLevelDesc(0, desc) || !p->LockRect(0, locked, nullptr, kReadOnly))
            return {};
        std::vector<uint8_t> bytes(size_t(desc.Width) * desc.Height * 4);
        for (uint32_t y = 0; y < desc.Height; ++y)
            std::memcpy(&bytes[size_t(y) * desc.Width * 4], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * 4);
        p->UnlockRect(0);
        return bytes;
    }

    testsupport::TempDir m_dir;
    std::unique_ptr<gpu::Device> m_device;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CAPID3Ddx9c> m_pApi;
    int m_nDefaultsLoaded = 0;
};

TEST_F(Dx9Api, HandOverFillsTheInterfaceAndLoadsTheDefaults)
{
    EXPECT_EQ(g_pAPI3D, m_pApi.get());
    EXPECT_TRUE(m_pApi->IsDX9());
    EXPECT_EQ(m_pApi->GetD3D9Device(), m_device.get());
    EXPECT_EQ(m_pApi->m_nBackBufferWidth, 64);
    EXPECT_EQ(m_pApi->m_nBackBufferHeight, 64);
    EXPECT_FLOAT_EQ(m_pApi->m_fAspectRatio, 1.0f);
    EXPECT_EQ(m_pApi->GetShaderModel(), 30);
    ASSERT_EQ(m_pApi->m_DefaultTargets.GetTargetCount(), 1u);
    EXPECT_EQ(m_pApi->m_DefaultTargets.GetTargetDesc(0).Width, 64u);
    ASSERT_TRUE(m_pApi->m_DefaultTargets.GetDepthStencil());
    EXPECT_TRUE(m_pApi->m_bDefaultsLoaded);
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
    const float4 colour(-1.0f, 2.0f, 0.5f, 1.0f); // packs as 0xFF00FF7F
    m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &colour, 1.0f, 0, 0, nullptr);
    const API3DRect rect{0, 0, 8, 4};
    const float4 red(1.0f, 0.0f, 0.0f, 1.0f);
    m_pApi->Clear(CAPID3D::CLEAR_TARGET, &red, 1.0f, 0, 1, &rect);
    m_pApi->EndScene();
    m_pApi->Present();
    dxut::BmpImage shown;
    ASSERT_TRUE(dxut::ReadBackBuffer(shown));
    EXPECT_EQ(shown.PixelRgb(32, 32), 0x00FF7Fu);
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
        std::vector<uint8_t> bytes(size_t(size) * (size * 4 + 4));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 11 + level * 3);
        levels.push_back(std::move(bytes));
        init[level] = TextureInitialData{levels.back().data(), size * 4 + 4, 0};
    }
    TextureLoadParams params;
    params.Width = params.Height = 8, params.MipLevels = 3, params.Format = gpu::FMT_A8R8G8B8;
    params.InitialData = init;
    RefPtr<API3DBaseTexture> texture;
    m_pApi->CreateTextureDesc(texture, params);
    ASSERT_TRUE(texture);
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
        for (uint32_t y = 0; y < size; ++y)
            EXPECT_EQ(0, std::memcmp(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch,
                                     levels[level].data() + y * (size * 4 + 4), size * 4))
                << "level " << level << " row " << y;
        texture->AsTexture()->UnlockRect(level);
    }
    API3DLockedRect locked;
    EXPECT_FALSE(texture->AsTexture()->LockRect(0, locked, nullptr, 0x1000000)) << "no-overwrite is for buffers";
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
    RefPtr<API3DBaseTexture> target = MakeTarget(8, 8);
    ASSERT_TRUE(target);
    const RenderTargetSet targets(target, false, -1);
    for (const auto& c : cases) {
        gpu::Image source;
        source.info.width = 8, source.info.height = 8, source.info.format = c.format;
        ASSERT_TRUE(source.Allocate());
        uint32_t seed = c.format;
        for (size_t i = 0; i < source.data.size(); ++i) {
            seed = seed * 214013 + 2531011;
            source.data[i] = uint8_t(seed >> 16);
        }
        if (c.format == gpu::FMT_A16B16G16R16F)
            for (size_t i = 1; i < source.data.size(); i += 2)
                source.data[i] = 0x38; // halves in 0.5..0.62
        if (c.format == gpu::FMT_DXT1 || c.format == gpu::FMT_DXT5)
            for (size_t b = 0; b < source.data.size(); b += c.format == gpu::FMT_DXT1 ? 8 : 16) {
                uint8_t* p = &source.data[b] + (c.format == gpu::FMT_DXT1 ? 0 : 8);
                if (c.format == gpu::FMT_DXT5)
                    std::memset(&source.data[b], 0, 8), source.data[b] = 255;
                p[1] |= 0x80; // colour 0 above colour 1: four-colour blocks
                p[3] &= 0x7F;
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
        RefPtr<API3DBaseTexture> again;
        m_pApi->GetTexture(again, path.c_str(), TextureLoadParams());
        EXPECT_EQ(again, texture) << "one file, one texture";
        m_pApi->SetRenderTarget(targets, false);
        const float4 grey(0.3f, 0.3f, 0.3f, 1.0f);
        m_pApi->Clear(CAPID3D::CLEAR_TARGET, &grey, 1.0f, 0, 0, nullptr);
        m_pApi->DrawTextureFullScreen(texture.Get());
        m_pApi->RestoreDefaultTargets(false, nullptr);
        gpu::Image expected;
        ASSERT_TRUE(gpu::ConvertToBgra8(source, expected));
        const std::vector<uint8_t> drawn = ReadLevel(*target);
        ASSERT_EQ(drawn.size(), expected.data.size()) << c.file;
        int worst = 0;
        for (size_t i = 0; i < drawn.size(); ++i)
            worst = std::max(worst, std::abs(int(drawn[i]) - int(expected.data[i])));
        EXPECT_LE(worst, c.tolerance) << c.file;
    }
}

TEST_F(Dx9Api, RenderTargetSetIsBoundClearedAndReadBack)
{
    RefPtr<API3DBaseTexture> texture = MakeTarget(16, 8);
    ASSERT_TRUE(texture);
    RenderTargetSet targets(texture, true, -1);
    ASSERT_TRUE(targets.GetDepthStencil());
    texture->m_bModified = 0;
    m_pApi->SetRenderTarget(targets, true);
    EXPECT_EQ(texture->m_bModified, 1);
    EXPECT_EQ(m_pApi->m_CurrentTargets.GetDepthStencil(), targets.GetDepthStencil());
    const float4 blue(0.0f, 0.0f, 1.0f, 1.0f), green(0.0f, 1.0f, 0.0f, 1.0f);
    m_pApi->Clear(CAPID3D::CLEAR_TARGET | CAPID3D::CLEAR_ZBUFFER, &blue, 1.0f, 0, 0, nullptr);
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
    auto pixel = [&](int x, int y) { uint32_t v; std::memcpy(&v, &texels[(y * 16 + x) * 4], 4); return v; };
    EXPECT_EQ(pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel(4, 2), 0xFF00FF00u);
    EXPECT_EQ(pixel(7, 3), 0xFF00FF00u);
    EXPECT_EQ(pixel(8, 3), 0xFF0000FFu);
    EXPECT_EQ(pixel(4, 4), 0xFF0000FFu);
    // The texture is cleared whole by ClearTexture, and copied with StretchRect.
    const float4 white(1.0f, 1.0f, 1.0f, 1.0f);
    m_pApi->ClearTexture(texture.Get(), &white, nullptr);
    RefPtr<API3DBaseTexture> other = MakeTarget(16, 8);
    m_pApi->StretchRect(texture.Get(), other.Get(), 0, nullptr, nullptr);
    EXPECT_EQ(ReadLevel(*other), std::vector<uint8_t>(16 * 8 * 4, 255));
}

TEST_F(Dx9Api, RenderTargetSetsHoldTheirTargetsAndDepth)
{
    RefPtr<API3DBaseTexture> texture = MakeTarget(512, 256);
    ASSERT_TRUE(texture);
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
        EXPECT_EQ(depth->GetRefCount(), 2);
        const RenderTargetSet copy(made);
        EXPECT_EQ(depth->GetRefCount(), 3);
        made.Clear();
        EXPECT_EQ(made.GetTargetCount(), 0u);
        EXPECT_FALSE(made.GetDepthStencil());
        EXPECT_EQ(depth->GetRefCount(), 2) << "Clear dropped one reference";
        EXPECT_EQ(copy.GetTarget(0), texture) << "the copy keeps its targets";
    }
    EXPECT_EQ(depth->GetRefCount(), 1);
    const RenderTargetSet none(RefPtr<API3DBaseTexture>(), true, -1);
    ASSERT_EQ(none.GetTargetCount(), 1u);
    EXPECT_FALSE(none.GetTarget(0));
    EXPECT_FALSE(none.GetDepthStencil());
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
    m_pApi->LockVertexBuffer(vb, 64, 16, &p, 0x8000001);
    auto* start = static_cast<uint8_t*>(p);
    ASSERT_NE(start, nullptr);
    std::memset(start, 5, 128); // a discarding lock covers the whole buffer
    m_pApi->UnlockVertexBuffer(vb, &p);
    EXPECT_EQ(p, nullptr);
    m_pApi->LockVertexBuffer(vb, 0, 4, &p, 0x7);
    EXPECT_EQ(p, nullptr) << "a lock mode the buffer does not take";
    const struct {
        uint32_t format, bits;
    } indexCases[] = {{57, 16}, {42, 32}};
    for (const auto& c : indexCases) {
        RefPtr<API3DIndexBuffer> ib;
        m_pApi->CreateIndexBuffer(ib, c.format, 6, 0x10200000, nullptr);
        ASSERT_TRUE(ib);
        EXPECT_EQ(ib->AsIndexBufferDx9c()->GetSize(), 6 * c.bits / 8);
        EXPECT_EQ(ib->AsIndexBufferDx9c()->GetIndexBits(), c.bits);
    }
    EXPECT_TRUE(vb->AsResourceDx9c()->IsRegistered()) << "default-pool buffers register";
    const size_t registered = m_pApi->GetDeviceResourceCount();
    vb.Reset();
    EXPECT_EQ(m_pApi->GetDeviceResourceCount(), registered - 1);
}

TEST_F(Dx9Api, CleanUpReleasesEachObjectOnceAndASecondCleanUpDoesNothing)
{
    int released = 0;
    m_pApi->m_sigRelease.connect([&released] { ++released; });
    RefPtr<API3DBaseTexture> cached;
    m_pApi->GetTexture(cached, "default_half", TextureLoadParams());
    ASSERT_TRUE(cached);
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
    for (const auto& texture : defaults)
        EXPECT_EQ(texture->GetRefCount(), texture == cached ? 2 : 1) << "only our holders are left";
    EXPECT_EQ(quad->GetRefCount(), 1);
    m_pApi->CleanUp();
    EXPECT_EQ(released, 2);
    for (const auto& texture : defaults)
        EXPECT_EQ(texture->GetRefCount(), texture == cached ? 2 : 1);
    EXPECT_EQ(m_pApi->m_DefaultTargets.GetTargetCount(), 1u) << "left to the destructor";
}

TEST_F(Dx9Api, DeviceResetRestoresDefaultPoolResources)
{
    RefPtr<API3DBaseTexture> target = MakeTarget(32, 16, gpu::FMT_A16B16G16R16F);
    ASSERT_TRUE(target);
    TextureLoadParams managed;
    managed.Width = managed.Height = 4, managed.MipLevels = 1, managed.Format = gpu::FMT_A8R8G8B8;
    RefPtr<API3DBaseTexture> kept;
    m_pApi->CreateTextureDesc(kept, managed);
    ASSERT_TRUE(kept);
    m_pApi->OnLostDevice();
    EXPECT_FALSE(target->IsCreated()) << "default-pool objects go with the device";
    EXPECT_TRUE(kept->IsCreated()) << "managed ones stay";
    m_pApi->OnResetDevice();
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

TEST(Dx9ApiNoDevice, ShaderModelsOfEachLevel)
{
    CAPID3Ddx9c api(nullptr);
    const int32_t levels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1};
    const uint16_t models[] = {11, 12, 13, 14, 20, 21, 22, 23, 30, 40, 11, 11};
    for (size_t i = 0; i < std::size(levels); ++i) {
        api.m_nShaderLevel = levels[i];
        EXPECT_EQ(api.GetShaderModel(), models[i]) << levels[i];
    }
    void* p = &api;
    api.LockVertexBuffer(RefPtr<API3DVertexBuffer>(), 0, 4, &p, 0);
    EXPECT_EQ(p, nullptr);
}

// BeginScene holds the device lock until EndScene, so a second thread's
// guarded call waits for the scene to end.
TEST(Dx9ApiNoDevice, SceneLockMakesASecondThreadWait)
{
    CAPID3Ddx9c api(nullptr);
    api.SetLockEnabled(true);
    std::atomic<bool> done{false};
    api.BeginScene();
    api.BeginScene(); // nested scenes only count up
    std::thread second([&] {
        void* p = nullptr;
        api.LockVertexBuffer(RefPtr<API3DVertexBuffer>(), 0, 0, &p, 0);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    api.EndScene();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(done.load()) << "one level is still held";
    api.EndScene();
    second.join();
    EXPECT_TRUE(done.load());
    EXPECT_FALSE(api.GetLock().IsLocked());
}

} // namespace
