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
    for (const RefPtr<API3DMaterial>* p :
         {&mapper.m_pReliefMaterial, &mapper.m_pGeometricMaterialG, &mapper.m_pGeometricMaterialS})
        EXPECT_TRUE(*p && (*p)->GetEffect(0)) << "the mark effects build";
    // The shell's mark mesh: the hole's inside first, its rim second, and the
    // emitter in the hole's mouth.
    const BulletData& shell = mapper.m_Bullets[StringA("shell")];
    ASSERT_TRUE(shell.HasMarkMesh());
    EXPECT_EQ(shell.m_bTwoParts, 1u);
    EXPECT_LT(shell.m_aVertices[0].vPosition.y, 0.0f);
    EXPECT_GE(shell.m_aVertices[shell.m_nFirstVertexCount].vPosition.y, 0.0f);
    EXPECT_GT(shell.m_nSecondTriangleCount, 0u);
    EXPECT_FLOAT_EQ(shell.m_mxEmitter.m[3][1], 0.05f);
    EXPECT_TRUE(shell.m_pVertexBuffer && shell.m_pIndexBuffer);
    mapper.Release();
}

} // namespace
} // namespace scenetest
