#pragma once
// One window, GL device and graphics API for a whole benchmark run: the
// drawing benchmarks need a display (run them under Xvfb) and the built game
// data (KORVANE_GAMEDATA_DIR) for their materials.
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "platform/gpu/Device.h"
#include "platform/window/Dxut.h"
#include "render/dx9/CAPID3Ddx9c.h"

#include <cstdlib>
#include <memory>
#include <string>

// Null from Get when there is no display; one for all the benchmarks.
class BenchGraphics {
public:
    static BenchGraphics* Get()
    {
        static BenchGraphics s_device;
        return s_device.m_pApi ? &s_device : nullptr;
    }
    CAPID3Ddx9c& Api() { return *m_pApi; }

private:
    BenchGraphics()
    {
        const std::string folder = KORVANE_GAMEDATA_DIR;
        ProgramFolder = folder.substr(0, folder.rfind("gamedata")).c_str();
        CFileSystem::DestroyInstance();
        char profile[] = "/tmp/korvane-bench-XXXXXX";
        if (!mkdtemp(profile) || !dxut::Init({"-windowed", "-width:64", "-height:64"}) ||
            !dxut::CreateWindow("Korvane") || !dxut::CreateDevice(true, 64, 64))
            return;
        m_device = gpu::Device::Create(64, 64, nullptr);
        if (!m_device)
            return;
        m_pSettings = std::make_unique<StartupSettings>(StringA(profile));
        m_pApi = std::make_unique<CAPID3Ddx9c>(m_pSettings.get());
        AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get());
    }

    std::unique_ptr<gpu::Device> m_device;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CAPID3Ddx9c> m_pApi;
};
