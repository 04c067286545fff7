#pragma once
#include "GlDeviceFixture.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "platform/window/Dxut.h"
#include "render/dx9/CAPID3Ddx9c.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace watertest {

// The graphics API over the Direct3D 9 back end on a real window (Xvfb in
// tests), with a program folder whose "gamedata" starts empty.
class WaterGlFixture : public testsupport::GlDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GlDeviceFixture::SetUp());
        m_sOldProgramFolder = ProgramFolder;
        ProgramFolder = (m_dir.str() + "/prog/").c_str();
        std::filesystem::create_directories(m_dir.path() / "prog" / "gamedata");
        CFileSystem::DestroyInstance();
        m_pSettings = std::make_unique<StartupSettings>(StringA(m_dir.str().c_str()));
        m_pApi = CreateApi(m_pSettings.get());
        Attach();
    }
    void TearDown() override
    {
        if (m_pApi)
            m_pApi->CleanUp();
        m_pApi.reset();
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
        GlDeviceFixture::TearDown();
    }

    // The framework's hand-over of the device to the back end.
    virtual void Attach() { AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get()); }
    // The back end the graphics API runs on: Direct3D 9 unless a test asks.
    virtual std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings)
    {
        return std::make_unique<CAPID3Ddx9c>(pSettings);
    }

    // A square A8R8G8B8 image below the game data; fill gets the B, G, R, A
    // bytes of each texel and its (x, z).
    void WriteImage(const std::string& relative, uint32_t size,
                    const std::function<void(uint8_t*, uint32_t, uint32_t)>& fill = {})
    {
        gpu::Image image;
        image.info.width = image.info.height = size;
        image.info.format = gpu::FMT_A8R8G8B8;
        ASSERT_TRUE(image.Allocate());
        if (fill)
            for (uint32_t z = 0; z < size; ++z)
                for (uint32_t x = 0; x < size; ++x)
                    fill(image.Level(0, 0) + (z * size + x) * 4, x, z);
        const std::filesystem::path path = m_dir.path() / "prog" / "gamedata" / relative;
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(gpu::WriteDds(path.string(), image));
    }

    testsupport::TempDir m_dir;
    StringA m_sOldProgramFolder;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CAPID3Ddx9c> m_pApi;
};

} // namespace watertest
