// Water records take their textures through the real graphics API (the
// Direct3D 9 back end over OpenGL under Xvfb) when they load.
#include "core/XmlDocument.h"
#include "water/WaterEffect.h"
#include "water/WaterObject.h"
#include "water/WaterTrack.h"
#include "water/WaveProfileMap.h"

#include "WaterGlFixture.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Gives each test small images on disk and a current water object. The records are handed no water
// object, so the mode a test sets on m_water reaches them through the current one.
class WaterTexturesGl : public watertest::WaterGlFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up only leaves that function; the wrapper makes this one
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(WaterGlFixture::SetUp());
        // The images exist only as .dds, while several records below ask for .tga, so a texture
        // that loads shows that the extension was replaced.
        for (const char* pszName : {"SEA/DROPS/ring.dds", "SEA/SPOTS/a.dds", "SEA/SPOTS/b.dds", "SEA/FOAM/race.dds",
                                    "SEA/FOAM/extra.dds"})
            WriteImage(pszName, 4);
        CWaterObject::SetCurrent(&m_water);
    }
    void TearDown() override
    {
        // Cleared while m_water is still alive, so that the global pointer does not outlive the
        // fixture.
        CWaterObject::SetCurrent(nullptr);
        WaterGlFixture::TearDown();
    }

    CWaterObject m_water;
};

// The three texture names cover a .tga to be replaced, an empty entry and a name that is already
// .dds.
const char* const kEffect = "<root><drops><texture_name>SEA/DROPS/ring.tga</texture_name></drops>"
                            "<projz><sea3_technique>Sea3/SeaProj</sea3_technique>"
                            "<texture_names>SEA/SPOTS/a.tga</texture_names><texture_names></texture_names>"
                            "<texture_names>SEA/SPOTS/b.dds</texture_names></projz></root>";

// Loads as a file does: through the record's own LoadXml.
void LoadRecord(EdaxStruct& record, const char* pszText)
{
    // A failed assertion here returns from this helper only: the test is marked as failed, but its
    // caller carries on with an unread record.
    XmlDocument doc;
    ASSERT_TRUE(doc.ParseText(pszText));
    record.LoadXml(doc);
}

bool EndsWith(const StringA& s, const char* pszTail)
{
    const std::string text = s.c_str();
    const std::string tail = pszTail;
    // The length is compared first because the subtraction is unsigned: for a text shorter than
    // the tail it would wrap and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

TEST_F(WaterTexturesGl, EffectPartsResolveAndTakeTheirTextures)
{
    struct Case {
        uint32_t dwMode;
        bool bDropTexture;
        const char* pszSea3Technique;
    };
    // The same text is read in each mode. Mode 1 resolves the drop's name but takes no texture,
    // mode 3 takes it, and mode 4 also turns the technique Sea3/SeaProj into Sea4/SeaProj.
    for (const Case c : {Case{1, false, "Sea3/SeaProj"}, Case{3, true, "Sea3/SeaProj"}, Case{4, true, "Sea4/SeaProj"}}) {
        m_water.m_dwWaterMode = c.dwMode;
        WATER_EFFECT effect;
        effect.LoadFromString(kEffect);
        ASSERT_EQ(effect.vecDrops.GetSize(), 1u);
        const WATER_EFFECT::DROP& drop = effect.vecDrops[0];
        EXPECT_TRUE(EndsWith(drop.sTextureName, "gamedata/SEA/DROPS/ring.dds")) << drop.sTextureName.c_str();
        EXPECT_EQ(bool(drop.m_pTexture), c.bDropTexture) << c.dwMode;

        ASSERT_EQ(effect.vecProjz.GetSize(), 1u);
        const WATER_EFFECT::PROJ& proj = effect.vecProjz[0];
        // Empty names are skipped; the textures come last name first.
        ASSERT_EQ(proj.m_aTextures.GetSize(), 2u);
        EXPECT_TRUE(EndsWith(proj.vecTextureNames[0], "SEA/SPOTS/a.dds"));
        // The names keep their order in the file while the textures are reversed, so an index into
        // one list does not fit the other: name 0 is a.dds, texture 0 is b.dds.
        EXPECT_TRUE(EndsWith(proj.m_aTextures[0]->m_sName, "b.dds")) << proj.m_aTextures[0]->m_sName.c_str();
        EXPECT_TRUE(EndsWith(proj.m_aTextures[1]->m_sName, "a.dds")) << proj.m_aTextures[1]->m_sName.c_str();
        EXPECT_STREQ(proj.sSea3Technique.c_str(), c.pszSea3Technique);
    }
}

TEST_F(WaterTexturesGl, FoamTakesRaceAndFoamTextures)
{
    WATER_TRACK::FOAM foam;
    LoadRecord(foam, "<root><race_textures>SEA/FOAM/race.tga</race_textures>"
                     "<foam_texture_name>SEA/FOAM/extra.dds</foam_texture_name></root>");
    // Race names are replaced in place by the resolved path, unlike the foam texture's name,
    // although both textures are loaded.
    ASSERT_EQ(foam.m_aRaceTextures.GetSize(), 1u);
    EXPECT_TRUE(foam.m_aRaceTextures[0]);
    EXPECT_TRUE(EndsWith(foam.race_textures[0], "gamedata/SEA/FOAM/race.dds")) << foam.race_textures[0].c_str();
    ASSERT_TRUE(foam.m_pFoamTexture);
    // The foam texture keeps its name as written.
    EXPECT_STREQ(foam.foam_texture_name.c_str(), "SEA/FOAM/extra.dds");

    WATER_TRACK::FOAM copy;
    // Assignment shares the texture already loaded: both records hold the same pointer.
    copy = foam;
    EXPECT_EQ(copy.m_pFoamTexture, foam.m_pFoamTexture);
}

TEST_F(WaterTexturesGl, WaveNamesResolveOnlyInTheProjectedGridModes)
{
    // In mode 1 the name does not become the .dds path; in modes 3 and 4 it does. A fresh record
    // per mode keeps one result from leaking into the next.
    for (const uint32_t dwMode : {1u, 3u, 4u}) {
        m_water.m_dwWaterMode = dwMode;
        WATER_TRACK::WAVE wave;
        LoadRecord(wave, "<root><texture_name>SEA/FOAM/race.tga</texture_name></root>");
        EXPECT_EQ(EndsWith(wave.sTextureName, "gamedata/SEA/FOAM/race.dds"), dwMode != 1) << dwMode;
    }
}

TEST_F(WaterTexturesGl, ShippedWakeProfileReadsAsAWedgeCrest)
{
    // KORVANE_BIN must be set for this test: it names the directory that holds the shipped
    // gamedata.
    const std::filesystem::path shipped =
        std::filesystem::path(std::getenv("KORVANE_BIN")) / "gamedata" / "SEA" / "WAKES" / "wake_wave.dds";
    ASSERT_TRUE(std::filesystem::exists(shipped));
    // The file goes into the fixture's own data tree, where the record's relative name is looked
    // up. copy_file does not create parent directories, so they are made first.
    std::filesystem::create_directories(m_dir.path() / "prog" / "gamedata" / "SEA" / "WAKES");
    std::filesystem::copy_file(shipped, m_dir.path() / "prog" / "gamedata" / "SEA" / "WAKES" / "wake_wave.dds");
    // A projected-grid mode is needed, as only there does the wave's name become the path that the
    // profile loader is given below.
    m_water.m_dwWaterMode = 3;
    WATER_TRACK::WAVE wave;
    LoadRecord(wave, "<root><texture_name>SEA/WAKES/wake_wave.dds</texture_name></root>");
    const WaveProfileMap* pMap = LoadWaveProfileMap(wave.sTextureName);
    ASSERT_NE(pMap, nullptr);
    EXPECT_EQ(pMap->dwWidth, 64u);
    EXPECT_EQ(pMap->dwRows, 63u);
    // Near the hull the crest lies about 0.15 across and stands highest.
    const WaveProfileSample crest = SampleWaveProfileMap(*pMap, 0.17f, 0.02f);
    // The two sides of the wake mirror each other: the height is equal at 0.17 and -0.17, while
    // the sideways part changes its sign.
    const WaveProfileSample mirrored = SampleWaveProfileMap(*pMap, -0.17f, 0.02f);
    EXPECT_GT(crest.fHeight, 60.0f);
    EXPECT_GT(crest.fShade, 0.5f);
    EXPECT_FLOAT_EQ(mirrored.fHeight, crest.fHeight);
    EXPECT_FLOAT_EQ(mirrored.fSide, -crest.fSide);
    // Far along, the wave has died away.
    EXPECT_LT(std::fabs(SampleWaveProfileMap(*pMap, 0.8f, 0.95f).fHeight), 3.0f);
    // A file that is not there gives null, so callers have to check the pointer before sampling.
    EXPECT_EQ(LoadWaveProfileMap("SEA/WAKES/missing.dds"), nullptr);
}
