// A frame of 2,000 textured draws through each back end: every draw binds one
// of eight textures to the full-screen effect and draws its quad, and the
// frame ends with the present that waits for the picture. Both back ends run
// the same GL device, so the ratio Direct3D 10 / Direct3D 9 is the cost of
// the Direct3D 10 layer's conversions and checks per draw. Needs a display
// (run under Xvfb) and the built game data.
// Measured (optimised build, Mesa software GL under Xvfb, loaded machine):
// processor time 196 ms against 201 ms a frame, about 1.0x; wall time 308 ms
// against 270 ms, about 1.1x (the software rasteriser's fill dominates).
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Formats.h"
#include "platform/window/Dxut.h"
#include "render/dx10/CAPID3Ddx10.h"
#include "render/dx9/CAPID3Ddx9c.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kDraws = 2000;
constexpr int kTextures = 8;
constexpr uint32_t kSize = 64;

enum class BackEnd { Dx9, Dx10 };

// A window, device and graphics API of one back end for one benchmark run.
class BackEndFrame {
public:
    explicit BackEndFrame(BackEnd backEnd)
    {
        const std::string folder = KORVANE_GAMEDATA_DIR;
        ProgramFolder = folder.substr(0, folder.rfind("gamedata")).c_str();
        CFileSystem::DestroyInstance();
        char profile[] = "/tmp/korvane-bench-XXXXXX";
        if (!mkdtemp(profile) || !dxut::Init({"-windowed", "-width:64", "-height:64"}) ||
            !dxut::CreateWindow("Korvane") || !dxut::CreateDevice(true, kSize, kSize))
            return;
        m_device = gpu::Device::Create(kSize, kSize, nullptr);
        if (!m_device)
            return;
        m_pSettings = std::make_unique<StartupSettings>(StringA(profile));
        if (backEnd == BackEnd::Dx10) {
            m_pApi = std::make_unique<CAPID3Ddx10>(m_pSettings.get());
            AttachDeviceD3D10(m_device.get(), nullptr, m_pApi.get());
        } else {
            m_pApi = std::make_unique<CAPID3Ddx9c>(m_pSettings.get());
            AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get());
        }
        MakeTextures();
    }
    ~BackEndFrame()
    {
        m_textures.clear();
        if (m_pApi)
            m_pApi->CleanUp();
        m_pApi.reset();
        m_device.reset();
        dxut::Reset();
    }
    bool Ready() const { return m_pApi && int(m_textures.size()) == kTextures; }

    void Frame()
    {
        m_pApi->BeginScene();
        for (int i = 0; i < kDraws; ++i)
            m_pApi->DrawTextureFullScreen(m_textures[size_t(i % kTextures)].Get());
        m_pApi->EndScene();
        m_pApi->Present();
    }

private:
    void MakeTextures()
    {
        std::vector<uint8_t> texels(kSize * kSize * 4);
        for (int t = 0; t < kTextures; ++t) {
            for (size_t i = 0; i < texels.size(); ++i)
                texels[i] = uint8_t(i % 4 == 3 ? 255 : (i * 37 + size_t(t) * 53) & 0xFF);
            TextureInitialData init{texels.data(), kSize * 4, 0};
            TextureLoadParams params;
            params.Width = int32_t(kSize), params.Height = int32_t(kSize), params.MipLevels = 1;
            params.Format = gpu::FMT_A8R8G8B8;
            params.AccessClass = TextureLoadParams::kManagedAccess;
            params.InitialData = &init;
            RefPtr<API3DBaseTexture> texture;
            m_pApi->CreateTextureDesc(texture, params);
            if (!texture)
                return;
            m_textures.push_back(texture);
        }
    }

    std::unique_ptr<gpu::Device> m_device;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CAPID3Ddx9c> m_pApi;
    std::vector<RefPtr<API3DBaseTexture>> m_textures;
};

void RunFrames(benchmark::State& state, BackEnd backEnd)
{
    BackEndFrame frame(backEnd);
    if (!frame.Ready()) {
        state.SkipWithError("no display or no graphics API (run under Xvfb with the built game data)");
        return;
    }
    frame.Frame(); // effects compiled and textures uploaded before timing
    for (auto _ : state)
        frame.Frame();
    state.SetItemsProcessed(state.iterations() * kDraws);
}

void BM_Direct3D9Frame(benchmark::State& state) { RunFrames(state, BackEnd::Dx9); }
void BM_Direct3D10Frame(benchmark::State& state) { RunFrames(state, BackEnd::Dx10); }
BENCHMARK(BM_Direct3D9Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Direct3D10Frame)->Unit(benchmark::kMillisecond);

} // namespace
