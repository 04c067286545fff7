#pragma once
#include "GlDeviceFixture.h"
#include "config/FrameValues.h"
#include "config/StartupSettings.h"
#include "core/FileSystem.h"
#include "environment/EnvironmentObject.h"
#include "render/dx9/CAPID3Ddx9c.h"
#include "scene/SceneObjectRegistry.h"
#include "water/WaterObject.h"

#include "LevelLog.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace environmenttest {

using testsupport::LevelLog;

// A program folder holding a copy of the built game data's environments,
// materials and default textures, and the graphics API over the Direct3D 9
// back end (or the one a test chooses) on a real window (Xvfb in tests); no
// current water or frame.
class EnvironmentGl : public testsupport::GlDeviceFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GlDeviceFixture::SetUp());
        m_sOldProgramFolder = ProgramFolder;
        const std::filesystem::path built = std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata";
        const std::filesystem::path data = GameData();
        std::filesystem::create_directories(data);
        for (const char* pszFolder : {"ENVIRONMENTS", "Materials"})
            std::filesystem::copy(built / pszFolder, data / pszFolder, std::filesystem::copy_options::recursive);
        for (const auto& entry : std::filesystem::directory_iterator(built))
            if (entry.is_regular_file())
                std::filesystem::copy(entry.path(), data / entry.path().filename());
        ProgramFolder = (m_dir.str() + "/prog/").c_str();
        CFileSystem::DestroyInstance();
        CWaterObject::SetCurrent(nullptr);
        CurrentFrame().Unbind();
        m_pSettings = std::make_unique<StartupSettings>(StringA(m_dir.str().c_str()));
        m_pApi = CreateApi(m_pSettings.get());
        AttachApi();
    }
    // The back end drawn through: Direct3D 9 unless a test asks for another.
    virtual std::unique_ptr<CAPID3Ddx9c> CreateApi(StartupSettings* pSettings)
    {
        return std::make_unique<CAPID3Ddx9c>(pSettings);
    }
    virtual void AttachApi() { AttachDeviceD3D9(m_device.get(), nullptr, m_pApi.get()); }
    void TearDown() override
    {
        CWaterObject::SetCurrent(nullptr);
        CurrentFrame().Unbind();
        // The sea's shared meshes stay registered until a purge.
        ClearSceneObjectRegistry();
        if (m_pApi)
            m_pApi->CleanUp();
        m_pApi.reset();
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
        GlDeviceFixture::TearDown();
    }

    std::filesystem::path GameData() const { return m_dir.path() / "prog" / "gamedata"; }
    std::filesystem::path EnvironmentFile(const std::string& name) const
    {
        return GameData() / "ENVIRONMENTS" / name;
    }
    void WriteEnvironment(const std::string& name, const std::string& text) const
    {
        m_dir.write("prog/gamedata/ENVIRONMENTS/" + name, text);
    }
    // The test's own data file copied under the environments folder.
    void CopyTestEnvironment(const std::string& name) const
    {
        const std::filesystem::path source = std::filesystem::path(std::getenv("KORVANE_TEST_DATA")) / name;
        std::filesystem::copy_file(source, EnvironmentFile(name), std::filesystem::copy_options::overwrite_existing);
    }
    // A new environment loaded from the file below the environments folder.
    std::unique_ptr<CEnvironmentObject> Load(const std::string& name) const
    {
        auto pEnvironment = std::make_unique<CEnvironmentObject>();
        XmlDocument doc(StringA(("/ENVIRONMENTS/" + name).c_str()), false);
        pEnvironment->LoadXml(doc);
        return pEnvironment;
    }

    testsupport::TempDir m_dir;
    StringA m_sOldProgramFolder;
    std::unique_ptr<StartupSettings> m_pSettings;
    std::unique_ptr<CAPID3Ddx9c> m_pApi;
};

} // namespace environmenttest
