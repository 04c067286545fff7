#pragma once
#include "scene/XMesh.h"

#include "GameDataFolder.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace scenetest {

// A fresh game-data folder with the log captured.
class SceneFixture : public ::testing::Test {
protected:
    testsupport::GameDataFolder m_folder;
    testsupport::LogCapture m_log;
};

inline std::vector<uint8_t> Bytes(VQStruct& record)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(record.SaveToMemory(out));
    return out;
}

inline std::string AsText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A triangle subset of n vertices with a position/normal/texcoord stream.
XSubset MakeSubset(const char* pszName, uint32_t nVertices, uint32_t nIndices);
// A mesh that uses every record of the format with distinct values.
XMesh MakeFullMesh();

} // namespace scenetest
