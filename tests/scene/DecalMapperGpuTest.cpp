#include "scene/DecalMapper.h"

#include "Dx9ApiFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

namespace scenetest {
namespace {

using DecalMapperGpuTest = testsupport::Dx9ApiFixture;

// The shipped decal data loads whole on a real device: its tables and the
// three textures the build writes.
TEST_F(DecalMapperGpuTest, ShippedDecalDataLoadsWithItsTextures)
{
    testsupport::LogCapture log;
    DecalMapper& mapper = DecalMapper::Instance();
    mapper.Load(StringA("DecalMaterials.xml"));
    EXPECT_TRUE(mapper.m_bLoaded);
    EXPECT_EQ(mapper.m_Materials.count(StringA("Default")), 1u);
    EXPECT_EQ(mapper.m_Materials.count(StringA("hull")), 1u);
    EXPECT_EQ(mapper.m_Bullets.count(StringA("torpedo")), 1u);
    for (const RefPtr<API3DBaseTexture>* p : {&mapper.m_pDecalTexture, &mapper.m_pMaskTexture, &mapper.m_pInteriorTexture})
        EXPECT_TRUE(*p);
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("exture"), std::string::npos) << line;
    mapper.Release();
}

} // namespace
} // namespace scenetest
