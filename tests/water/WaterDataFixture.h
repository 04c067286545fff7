#pragma once
#include "config/FrameValues.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "water/WaterObject.h"

#include "../core/LogCapture.h"
#include "TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace watertest {

// The repository's own game-data file of that path.
inline std::string ShippedFile(const std::string& relative)
{
    std::string root = std::getenv("KORVANE_TEST_DATA");
    root.erase(root.rfind("/tests/"));
    return testsupport::readFile(std::filesystem::path(root) / "gamedata" / relative);
}

// The description of a water effect of one drop, its wave of a fixed size
// over the effect's whole life; the drop's profile texture when named.
inline std::string RingEffect(float fDuration, float fSize, const std::string& sTexture = "")
{
    return "<root><scale><x val=\"1\"/><y val=\"1\"/></scale><duration val=\"" + std::to_string(fDuration) +
           "\"/><drops><int_duration val=\"1\"/><amplitude val=\"1\"/><size><node><t val=\"0\"/><v val=\"" +
           std::to_string(fSize) + "\"/></node></size>" +
           (sTexture.empty() ? std::string() : "<texture_name>" + sTexture + "</texture_name>") + "</drops></root>";
}

// A program folder whose "gamedata" starts empty, the log captured, no
// current water object.
class WaterDataFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sOldProgramFolder = ProgramFolder;
        std::filesystem::create_directories(m_dir.path() / "prog" / "gamedata");
        ProgramFolder = (m_dir.str() + "/prog/").c_str();
        CFileSystem::DestroyInstance();
        CWaterObject::SetCurrent(nullptr);
    }
    void TearDown() override
    {
        CurrentFrame().fGameTime = FrameValues::kUnboundTime;
        CWaterObject::SetCurrent(nullptr);
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
    }

    void WriteData(const std::string& relative, const std::string& text) const
    {
        m_dir.write("prog/gamedata/" + relative, text);
    }

    testsupport::TempDir m_dir;
    testsupport::LogCapture m_log;
    StringA m_sOldProgramFolder;
};

} // namespace watertest
