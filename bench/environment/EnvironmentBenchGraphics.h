#pragma once
// A program folder with the built materials and environments, one window
// and device for every benchmark of this program. Needs a display (run
// under Xvfb) and a built tree.
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "platform/gpu/Device.h"
#include "platform/window/Dxut.h"
#include "render/dx9/CAPID3Ddx9c.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

class EnvironmentBenchGraphics {
public:
    // Null without a display or device.
    static EnvironmentBenchGraphics* Get()
    {
        static EnvironmentBenchGraphics s_graphics;
        return s_graphics.m_pApi ? &s_graphics : nullptr;
    }
    // As Get, with an effect of the benchmark's own written beside the
    // built ones (loaded when first asked for).
    static EnvironmentBenchGraphics* Get(const char* pszEffectFile, const char* pszText)
    {
        EnvironmentBenchGraphics* pGraphics = Get();
        if (pGraphics)
            std::ofstream(pGraphics->m_root / "gamedata" / "Materials" / "dx9c.techniques" / pszEffectFile) << pszText;
        return pGraphics;
    }
    CAPID3Ddx9c& Api() { return *m_pApi; }

private:
    EnvironmentBenchGraphics()
    {
        char folder[] = "/tmp/korvane-environment-bench-XXXXXX";
        if (!mkdtemp(folder))
            return;
        m_root = folder;
        const std::filesystem::path built(KORVANE_GAMEDATA_DIR);
        std::error_code error;
        // The copies below make their own folders only, not "gamedata".
        std::filesystem::create_directories(m_root / "gamedata", error);
        for (const char* pszFolder : {"Materials", "ENVIRONMENTS"})
            std::filesystem::copy(built / pszFolder, m_root / "gamedata" / pszFolder,
                                  std::filesystem::copy_options::recursive, error);
        ProgramFolder = (m_root.string() + "/").c_str();
        CFileSystem::DestroyInstance();
        if (!dxut::Init({"-windowed", "-width:64", "-height:64"}) || !dxut::CreateWindow("Korvane") ||
            !dxut::CreateDevice(true, 64, 64))
            return;
        m_device = gpu::Device::Create(64, 64, nullptr);
        if (!m_device)
            return;
        m_pSettings = std::make_unique<StartupSettings>(StringA(folder));
        m_pApi = std::make_unique<CAPID3Ddx9c>(m_pSettings.get());
        AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get());
    }

    std::filesystem::path m_root;
    std::unique_ptr<gpu::Device> m_device;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CAPID3Ddx9c> m_pApi;
};
