// The environment's light on a real device: the sky cube projected on
// spherical harmonics, the shared shader constants, and the shipped road
// environment with its sea published while its root is bound.
#include "EnvironmentFixture.h"

#include "platform/gpu/DdsFile.h"
#include "platform/gpu/Formats.h"
#include "render/API3DEffect.h"
#include "world/CRootObject.h"

#include <cmath>
#include <cstring>

namespace {

using environmenttest::EnvironmentGl;
using environmenttest::LevelLog;

class EnvironmentLight : public EnvironmentGl {
protected:
    // A cube of one colour (B, G, R bytes) below the environments folder;
    // an HDR one (float red, green, blue) for the projection's source.
    void WriteCube(const std::string& relative, uint8_t b, uint8_t g, uint8_t r, bool bHdr = false) const
    {
        gpu::Image image;
        image.info.width = image.info.height = 8;
        image.info.format = bHdr ? gpu::FMT_A32B32G32R32F : gpu::FMT_A8R8G8B8;
        image.info.type = gpu::RT_CUBE;
        image.faces = 6;
        ASSERT_TRUE(image.Allocate());
        for (uint32_t face = 0; face < 6; ++face)
            for (uint32_t i = 0; i < 64; ++i) {
                if (bHdr) {
                    const float texel[4] = {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f};
                    std::memcpy(image.Level(face, 0) + i * sizeof(texel), texel, sizeof(texel));
                    continue;
                }
                uint8_t* p = image.Level(face, 0) + i * 4;
                p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
            }
        const std::filesystem::path path = EnvironmentFile(relative);
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(gpu::WriteDds(path.string(), image));
    }

    static float Shared(API3DEffect& effect, const char* pszName, float* pValues, uint32_t count)
    {
        EXPECT_TRUE(effect.GetFloats(effect.GetParameterByName(StringA(pszName), API3DHANDLE::None()), pValues, count))
            << pszName;
        return pValues[0];
    }
};

TEST_F(EnvironmentLight, AConstantSkyLightsWithItsConstantTermOnly)
{
    WriteCube("SKY/Flat.dds", 64, 128, 255);
    WriteCube("SKY/Flatorig.dds", 64, 128, 255, true);
    CEnvironmentObject::GI gi;
    gi.sHDRTexName = "SKY/Flat.dds";
    ASSERT_TRUE(gi.Project());
    EXPECT_TRUE(gi.m_bProjected);
    EXPECT_TRUE(gi.m_pCubeMap);
    for (int c = 0; c < 3; ++c) {
        const float fDc = gi.m_afProjected[c][0];
        EXPECT_GT(fDc, 0.0f) << c;
        // Bands 1 to 3 vanish; from band 4 on a cube's own symmetry leaves a
        // trace of its sampling.
        for (uint32_t i = 1; i < CEnvironmentObject::GI::kCoefficients; ++i)
            EXPECT_NEAR(gi.m_afProjected[c][i], 0.0f, i < 16 ? 1e-4f * fDc : 1e-2f * fDc) << c << " " << i;
        EXPECT_EQ(gi.m_afWorking[c][0], gi.m_afProjected[c][0]);
    }
    // Red is the brightest channel, blue the darkest.
    EXPECT_GT(gi.m_afProjected[0][0], gi.m_afProjected[1][0]);
    EXPECT_GT(gi.m_afProjected[1][0], gi.m_afProjected[2][0]);

    // A factor of 0 leaves the working values; 2 doubles them at once.
    for (auto& channel : gi.m_afWorking)
        for (float& v : channel)
            v = 7.0f;
    gi.fDiffuseIntensity = 0.0f;
    gi.fAmbientIntensity = 0.0f;
    ASSERT_TRUE(gi.Project());
    EXPECT_EQ(gi.m_afWorking[1][0], 7.0f);
    EXPECT_EQ(gi.m_afWorking[2][5], 7.0f);
    gi.fDiffuseIntensity = 2.0f;
    gi.fAmbientIntensity = 3.0f;
    gi.Rescale();
    EXPECT_FLOAT_EQ(gi.m_afWorking[1][0], 3.0f * gi.m_afProjected[1][0]);
    EXPECT_FLOAT_EQ(gi.m_afWorking[1][4], 2.0f * gi.m_afProjected[1][4]);

    // Without the cube the projection fails and the constants are not written.
    gi.sHDRTexName = "SKY/Missing.dds";
    LevelLog log;
    EXPECT_FALSE(gi.Project());
    EXPECT_FALSE(gi.m_bProjected);
    EXPECT_FALSE(gi.m_pCubeMap);
}

TEST_F(EnvironmentLight, TheSharedEffectHoldsTheEnvironmentsValues)
{
    WriteCube("SKY/Flat.dds", 10, 20, 30);
    WriteEnvironment("SKY/Flat.xml", R"(<root><hdr_coeffs><x val="1.5" /><y val="-3" /></hdr_coeffs></root>)");
    WriteEnvironment("Lit.xml", R"(<root><dx9c>
        <behaviour val="4096" />
        <dir_light_direction><x val="0" /><y val="-2" /><z val="0" /></dir_light_direction>
        <dir_light_diffuse><x val="0.1" /><y val="0.2" /><z val="0.3" /></dir_light_diffuse>
        <dir_light_specular><x val="0.4" /><y val="0.5" /><z val="0.6" /><w val="20" /></dir_light_specular>
        <ambient><x val="0.25" /><y val="0.5" /><z val="0.75" /><w val="1" /></ambient>
        <scattering_power val="0.125" />
        <glob_illum><hdr_tex_name>SKY/Flat.dds</hdr_tex_name></glob_illum>
    </dx9c></root>)");
    m_pApi->m_nShaderLevel = 3;
    // No root is bound: the environment initialising is the one written.
    ASSERT_EQ(CurrentFrame().pEnvironment, nullptr);
    auto pEnvironment = Load("Lit.xml");
    ASSERT_TRUE(pEnvironment->m_gi.m_bProjected);
    const RefPtr<API3DEffect> pShared = m_pApi->GetSharedEffect();
    ASSERT_TRUE(pShared);
    float sun[9] = {};
    Shared(*pShared, "DirLight", sun, 9);
    const float expected[9] = {0, -1, 0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(sun[i], expected[i]) << i;
    float ambient[4] = {};
    Shared(*pShared, "EnvironmentAmbient", ambient, 4);
    EXPECT_FLOAT_EQ(ambient[2], 0.75f);
    EXPECT_FLOAT_EQ(ambient[3], 1.0f);
    float power = 0.0f;
    EXPECT_FLOAT_EQ(Shared(*pShared, "ENV_SCATTERING_POWER", &power, 1), 0.125f);
    float hdr[2] = {};
    Shared(*pShared, "ENV_HDR_DECOMPRESS", hdr, 2);
    EXPECT_FLOAT_EQ(hdr[0], 1.5f);
    EXPECT_FLOAT_EQ(hdr[1], -3.0f);
}

TEST_F(EnvironmentLight, TheRoadsSeaIsTheCurrentWaterOnceItsRootIsBound)
{
    m_pApi->m_nShaderLevel = 3;
    CRootObject* pRoot = new CRootObject();
    CurrentFrame().Bind(*pRoot);
    CurrentFrame().fGameTime = 0.5f;
    // The environment is made while its root is already bound, as a script
    // makes it mid-frame: the frame does not know it yet.
    auto* pEnvironment = new CEnvironmentObject();
    pRoot->SetEnvironment(pEnvironment);
    pEnvironment->SetRootObject(pRoot);
    ASSERT_EQ(CurrentFrame().pEnvironment, nullptr);
    LevelLog log;
    {
        XmlDocument doc(StringA("/ENVIRONMENTS/Ocean.xml"), false);
        pEnvironment->LoadXml(doc);
    }
    EXPECT_EQ(log.LevelOf("Environment : sea initialized"), 2);
    EXPECT_EQ(log.Count("doesn't adapted"), 0);
    CWaterObject* pSea = pEnvironment->GetSea();
    ASSERT_TRUE(pSea->IsInitializedFlag());
    EXPECT_EQ(CWaterObject::GetCurrent(), pSea);
    EXPECT_EQ(WaterSeam::Current(), static_cast<WaterSeam*>(pSea));
    EXPECT_EQ(pEnvironment->GetFogSize(), 12000.0f);
    EXPECT_TRUE(pEnvironment->m_gi.m_bProjected);
    // The waves move the surface somewhere near a camera over the origin.
    pSea->AddToRenderCycle(float3(0, 10, 0), 0xF, false);
    float fMax = 0.0f;
    for (int i = 0; i < 16; ++i)
        fMax = std::max(fMax, std::fabs(pSea->GetWaterHeight(float(i) * 7.0f, float(i) * 3.0f)));
    EXPECT_GT(fMax, 0.0f);
    EXPECT_EQ(pEnvironment->GetWaterHeight(5, 5), pSea->GetWaterHeight(5, 5));

    // Binding the root anew publishes the same sea; a root without an
    // environment publishes none.
    CEnvironmentObject::PublishFor(pRoot);
    EXPECT_EQ(CWaterObject::GetCurrent(), pSea);
    CRootObject other;
    CEnvironmentObject::PublishFor(&other);
    EXPECT_EQ(CWaterObject::GetCurrent(), nullptr);
    CEnvironmentObject::PublishFor(pRoot);

    // The environment goes with its root and takes its sea along.
    CurrentFrame().bInLogic = true;
    pRoot->AttachChild(pEnvironment);
    CurrentFrame().bInLogic = false;
    ASSERT_EQ(pEnvironment->GetParent(), pRoot);
    CurrentFrame().Unbind();
    pRoot->Release();
    EXPECT_EQ(CWaterObject::GetCurrent(), nullptr);
}

} // namespace
