#pragma once
// One window and device for every benchmark of this program, the built game
// data as the program folder. Needs a display (run under Xvfb) and a built
// tree.
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "platform/gpu/Device.h"
#include "platform/window/Dxut.h"
#include "render/dx9/CAPID3Ddx9c.h"

#include <filesystem>
#include <memory>

class AmbientBenchGraphics {
public:
    // Null without a display or device.
    static AmbientBenchGraphics* Get()
    {
        static AmbientBenchGraphics s_graphics;
        return s_graphics.m_pApi ? &s_graphics : nullptr;
    }
    CAPID3Ddx9c& Api() { return *m_pApi; }

private:
    AmbientBenchGraphics()
    {
        const std::filesystem::path built(KORVANE_GAMEDATA_DIR);
        ProgramFolder = (built.parent_path().string() + "/").c_str();
        CFileSystem::DestroyInstance();
        if (!dxut::Init({"-windowed", "-width:64", "-height:64"}) || !dxut::CreateWindow("Korvane") ||
            !dxut::CreateDevice(true, 64, 64))
            return;
        m_device = gpu::Device::Create(64, 64, nullptr);
        if (!m_device)
            return;
        m_pSettings = std::make_unique<StartupSettings>(ProgramFolder);
        m_pApi = std::make_unique<CAPID3Ddx9c>(m_pSettings.get());
        AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get());
    }

    std::unique_ptr<gpu::Device> m_device;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CAPID3Ddx9c> m_pApi;
};
