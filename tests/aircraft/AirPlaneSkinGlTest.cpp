// A script's "setSkin" on a real device: the shipped seaplane's parts take
// the textures of the named folder beside its description, and a second
// skin, even one whose folder holds the same textures, changes nothing.
#include "AirPlaneFixture.h"

#include "Dx9ApiFixture.h"

#include "platform/gpu/DdsFile.h"
#include "render/API3DTexture.h"
#include "world/CGameObject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace airtest {

namespace {

namespace fs = std::filesystem;

// The graphics device and API, started beside the sea scene's own set-up.
class SkinDevice : public testsupport::Dx9ApiFixture {
public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }

private:
    void TestBody() override {}
};

// The names of every texture the aircraft's part meshes draw with.
std::set<std::string> TextureNames(const CAirPlane& airPlane)
{
    std::set<std::string> names;
    ARRAY<CAirPlane::CPart*> parts;
    parts.Add(airPlane.GetMainPart());
    airPlane.GetMainPart()->CollectParts(parts);
    for (CAirPlane::CPart* pPart : parts)
        if (const CGameObject* pMesh = pPart->GetMesh())
            for (const GameObjectSubset& subset : pMesh->GetRenderSubsets())
                for (const RefPtr<API3DBaseTexture>& pTexture : subset.m_aTextures)
                    if (pTexture)
                        names.insert(pTexture->m_sName.c_str());
    return names;
}

} // namespace

class AirPlaneSkinGl : public AirPlaneFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AirPlaneFixture::SetUp());
        m_pDevice = std::make_unique<SkinDevice>();
        ASSERT_NO_FATAL_FAILURE(m_pDevice->Start());
    }
    void TearDown() override
    {
        AirPlaneFixture::TearDown();
        if (m_pDevice)
            m_pDevice->Stop();
    }
    // A skin folder beside the seaplane's description holding its skin.
    void WriteSkin(const std::string& sFolder)
    {
        const fs::path seaplane = m_data.GameData() / "AIRPLANES" / "Seaplane";
        fs::create_directories(seaplane / sFolder);
        fs::copy_file(seaplane / "skin.dds", seaplane / sFolder / "skin.dds", fs::copy_options::overwrite_existing);
    }

    std::unique_ptr<SkinDevice> m_pDevice;
};

TEST_F(AirPlaneSkinGl, ASecondSkinChangesTheTexturesOnlyOnce)
{
    WriteSkin("_winter");
    WriteSkin("_desert");
    CAirPlane* pAirPlane = Shipped("Seaplane");
    m_pRoot->AttachChild(pAirPlane);
    ASSERT_NE(pAirPlane->GetMainPart(), nullptr);
    const std::set<std::string> before = TextureNames(*pAirPlane);
    ASSERT_FALSE(before.empty()) << "the parts draw with textures";

    pAirPlane->SetSkin(StringA("_winter"));
    const std::set<std::string> winter = TextureNames(*pAirPlane);
    EXPECT_NE(winter, before) << "the skin replaces the textures";
    for (const std::string& sName : winter)
        EXPECT_NE(sName.find("_winter"), std::string::npos) << sName;

    pAirPlane->SetSkin(StringA("_desert"));
    EXPECT_EQ(TextureNames(*pAirPlane), winter) << "only the first skin is applied";
}

} // namespace airtest
