/*
 * Checks how wake descriptions of ships are read, corrected, scaled, written and copied, and how
 * the shared preset list loads them. Most tests feed a short XML text to a record and compare the
 * fields after loading, because reading also fills in defaults and corrects values. Others save a
 * record, read the text back and compare again. The preset tests depend on order: the data file
 * has to be in place before the manager is first asked for, since that request reads it and later
 * ones reuse the result.
 */
#include "edax/FieldName.h"
#include "water/FoamTrail.h"
#include "water/WaterTrack.h"
#include "water/WaterTrackPresetManager.h"
#include "water/WaveTrail.h"

#include "WaterDataFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns the foam as it stands after loading, with the corrections applied. An empty string gives
// a root with no fields, and so the defaults.
WATER_TRACK::FOAM ReadFoam(const std::string& sFields)
{
    WATER_TRACK::FOAM foam;
    foam.LoadFromString(("<root>" + sFields + "</root>").c_str());
    return foam;
}

// std::to_string writes six decimals: 0.5 becomes 0.500000, and 1e-7 becomes 0.000000, so the
// reader sees a plain zero.
std::string Value(const char* pszName, float fValue)
{
    return std::string("<") + pszName + " val=\"" + std::to_string(fValue) + "\"/>";
}

class WaterTrackTest : public watertest::WaterDataFixture {
protected:
    void TearDown() override
    {
        // The manager is shared by the whole process. Without this the next test would find the
        // presets of the previous one instead of reading its own file.
        CWaterTrackPresetManager::DestroyInstance();
        WaterDataFixture::TearDown();
    }
};

} // namespace

TEST_F(WaterTrackTest, FoamNormalisationAfterReading)
{
    // The pointer to a member lets one table check a different float field in each row.
    struct Case {
        std::string sFields;
        float WATER_TRACK::FOAM::*pField;
        float fExpected;
    };
    using F = WATER_TRACK::FOAM;
    // The density becomes the larger of spot_numberof and spot_density: 3 and 5 give 5, 6 and 5
    // give 6, and neither gives 1. A track_end of zero is replaced by -0.3, while 0.5 stays. A
    // negative spot_height is kept as it is.
    const std::vector<Case> cases = {
        {Value("spot_numberof", 3) + Value("spot_density", 5), &F::spot_density, 5},
        {Value("spot_numberof", 6) + Value("spot_density", 5), &F::spot_density, 6},
        {"", &F::spot_density, 1},
        {Value("track_end", 0), &F::track_end, -0.3f},
        {Value("track_end", 0.5f), &F::track_end, 0.5f},
        {Value("track_end", 1e-7f), &F::track_end, -0.3f},
        {"", &F::spot_lifetime, 7},
        {"", &F::spot_density_rtmul, 0.7f},
        {"", &F::foam_scale_modifier, 1},
        {"", &F::spot_height, 1},
        {Value("spot_height", -2), &F::spot_height, -2},
        {"", &F::normal_speed, 0},
        {"", &F::width_max, 0},
        {"", &F::track_begin, 0},
    };
    for (const Case& c : cases) {
        const F foam = ReadFoam(c.sFields);
        EXPECT_FLOAT_EQ(foam.*c.pField, c.fExpected) << c.sFields;
    }
}

TEST_F(WaterTrackTest, FoamTrackTypeComesFromTheThreeDimensionalFlag)
{
    struct Case {
        const char* pszFields;
        int nExpected;
    };
    // The stored track_type has no influence: any non-zero track_type_3d gives 2, even -3, and
    // otherwise the result is 1, even where the text says 2.
    const std::vector<Case> cases = {
        {"<track_type val=\"1\"/><track_type_3d val=\"1\"/>", 2},
        {"<track_type val=\"2\"/>", 1},
        {"<track_type_3d val=\"-3\"/>", 2},
        {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadFoam(c.pszFields).track_type, c.nExpected) << c.pszFields;
}

// The density is written under one name and reads back the same.
TEST_F(WaterTrackTest, FoamWritesItsDensityAsSpotDensity)
{
    // The count of 4 is merged into the density on reading, so the old name is gone from the saved
    // text and the value survives without it.
    const WATER_TRACK::FOAM foam = ReadFoam(Value("spot_numberof", 4));
    const std::string xml = const_cast<WATER_TRACK::FOAM&>(foam).SaveToString().c_str();
    EXPECT_EQ(xml.find("spot_numberof"), std::string::npos);
    EXPECT_NE(xml.find("<spot_density val=\"4\""), std::string::npos) << xml;
    WATER_TRACK::FOAM back;
    back.LoadFromString(xml.c_str());
    EXPECT_EQ(back.spot_density, 4.0f);
}

// Speeds are given as fractions of the speed passed in and come back as absolute speeds, so a
// second call on the same foam would scale them again.
TEST_F(WaterTrackTest, ScaleSpeeds)
{
    struct Case {
        float fNormal, fZero, fOff, fSsmode;
        float fExpectNormal, fExpectZero, fExpectOff;
        bool bSecondMode;
    };
    // With a speed of 20, the first row turns 0.5 into 10 and 0.2 into 4, and an off speed of zero
    // ends 0.2 above the zero speed, at 4.2. In the second row 2.0 would be 40 but is held at 20.
    const std::vector<Case> cases = {
        {0.5f, 0.2f, 0.0f, 0.0f, 10, 4, 4.2f, false},
        {2.0f, 0.2f, 0.0f, 0.0f, 20, 4, 4.2f, false},
        // The off speed raises the normal speed; the zero speed never exceeds it.
        {0.1f, 0.5f, 0.3f, 0.0f, 6, 6, 6, false},
        {0.5f, -0.5f, 0.0f, 0.25f, 10, 0, 0.2f, true},
    };
    for (const Case& c : cases) {
        WATER_TRACK::FOAM foam;
        foam.normal_speed = c.fNormal;
        foam.zero_speed = c.fZero;
        foam.off_speed = c.fOff;
        foam.ssmode_speed = c.fSsmode;
        foam.ScaleSpeeds(20.0f);
        EXPECT_FLOAT_EQ(foam.normal_speed, c.fExpectNormal) << c.fNormal;
        EXPECT_FLOAT_EQ(foam.zero_speed, c.fExpectZero) << c.fNormal;
        EXPECT_FLOAT_EQ(foam.off_speed, c.fExpectOff) << c.fNormal;
        EXPECT_EQ(foam.m_bSecondSpeedMode, c.bSecondMode) << c.fNormal;
        // The second mode's speed is scaled by plain multiplication: 0.25 gives 5, and a non-zero
        // value switches the mode on.
        EXPECT_FLOAT_EQ(foam.ssmode_speed, c.fSsmode * 20.0f);
    }
}

TEST_F(WaterTrackTest, TrackMultipliersAfterReading)
{
    WATER_TRACK track;
    // Zero is treated differently by field: a wave height multiplier of zero reads as 1, so it
    // cannot flatten the waves, while a density multiplier of zero is kept.
    track.LoadFromString("<root><mod_2dwaves_height val=\"0\"/><mod_3dwaves_height val=\"0.5\"/>"
                         "<mod_density val=\"0\"/><mod_spot_lifetime val=\"2\"/></root>");
    EXPECT_EQ(track.mod_2dwaves_height, 1.0f);
    EXPECT_EQ(track.mod_3dwaves_height, 0.5f);
    EXPECT_EQ(track.mod_density, 0.0f);
    EXPECT_EQ(track.mod_spot_lifetime, 2.0f);
    EXPECT_EQ(track.mod_spotwidth_mul, 0.0f);
    // The wave parts keep their defaults when absent.
    EXPECT_EQ(track.waveForward.fNormalSpeed, 10.0f);
}

TEST_F(WaterTrackTest, ElementNames)
{
    // Many fields get values other than their defaults and two of the foam lists get an entry, so
    // that their elements appear whether or not the writer leaves out defaults.
    WATER_TRACK track;
    track.sWaterTrackName = "named";
    track.waveForward.sTextureName = "w";
    track.foamForward.AddNew();
    track.foamSideward.AddNew();
    track.water_track_preset = "boat";
    track.mod_spot_lifetime = track.mod_density = track.mod_density_rotmul = track.mod_bbox_mul = 2;
    WATER_TRACK::FOAM& foam = *track.foamForward.GetData();
    foam.dynamic_tech = foam.flat_tech = foam.foam_texture_name = "x";
    foam.race_textures.Add(StringA("r"));
    foam.off_speed = foam.ssmode_speed = foam.track_begin = foam.track_unhide_fractime = 1;
    foam.track_type_3d = 1;
    const std::string xml = track.SaveToString().c_str();

    std::vector<std::string> elements;
    // These elements are named by converting the declared field name, for example sWaterTrackName
    // to water_track_name. The names in the next list are stored exactly as spelled.
    for (const char* pszDeclared : {"sWaterTrackName", "waveForward", "waveBackward", "foamForward", "foamBackward",
                                    "foamSideward", "sTextureName", "fNormalPower", "fNormalSpeed", "fZeroSpeed",
                                    "fOffSpeed"})
        elements.emplace_back(FieldNameToCaption(pszDeclared).c_str());
    for (const char* pszStored :
         {"water_track_preset", "mod_3dwaves_height", "mod_2dwaves_height", "mod_spot_lifetime", "mod_density",
          "mod_density_rotmul", "mod_spotlen_mul", "mod_spotwidth_mul", "mod_bbox_mul", "dynamic_tech", "flat_tech",
          "race_textures", "normal_speed", "zero_speed", "off_speed", "ssmode_speed", "foam_texture_name",
          "width_min", "width_max", "foam_scale_modifier", "track_begin", "track_end", "spot_lifetime", "spot_len",
          "spot_len_mul", "spot_density", "spot_density_rtmul", "spot_height", "foam_sidescroll", "track_stickness",
          "track_unhide_fractime", "track_type", "track_type_3d"})
        elements.emplace_back(pszStored);
    // The character after the name has to be > or a space. Otherwise spot_len would be found
    // inside spot_len_mul, and track_type inside track_type_3d.
    for (const std::string& element : elements)
        EXPECT_TRUE(xml.find("<" + element + ">") != std::string::npos ||
                    xml.find("<" + element + " ") != std::string::npos)
            << element << " in\n"
            << xml;
}

TEST_F(WaterTrackTest, RoundTripThroughXml)
{
    WATER_TRACK track;
    track.sWaterTrackName = "trip";
    track.waveBackward.fWidthModifier = 3;
    WATER_TRACK::FOAM* pFoam = track.foamSideward.AddNew();
    pFoam->spot_density = 2.5f;
    pFoam->track_type_3d = 1;
    pFoam->race_textures.Add(StringA("SEA/FOAM/a.dds"));
    track.foamBackward.width_max = 4;
    track.mod_bbox_mul = 1.25f;
    const StringA sFirst = track.SaveToString();
    WATER_TRACK back;
    back.LoadFromString(sFirst.c_str());
    // Comparing the whole text covers every field that is written, including those not checked one
    // by one below.
    EXPECT_STREQ(back.SaveToString().c_str(), sFirst.c_str());
    ASSERT_EQ(back.foamSideward.GetSize(), 1u);
    EXPECT_EQ(back.foamSideward[0].spot_density, 2.5f);
    // Nothing set track_type above; loading derives the 2 from track_type_3d.
    EXPECT_EQ(back.foamSideward[0].track_type, 2);
    EXPECT_EQ(back.foamBackward.width_max, 4.0f);
    EXPECT_EQ(back.waveBackward.fWidthModifier, 3.0f);
    EXPECT_EQ(back.mod_bbox_mul, 1.25f);

    // A copy takes the parts, never the trails the original feeds.
    WAVE_TRAIL fed;
    // The trail belongs to this test; the track only points to it. If a copy took the pointer
    // along, two tracks would feed one trail.
    track.m_trails.pWaveTrail = &fed;
    const WATER_TRACK copy(track);
    EXPECT_EQ(copy.m_trails.pWaveTrail, nullptr);
    EXPECT_EQ(copy.foamSideward.GetSize(), 1u);
    // Assignment is checked apart from copy construction, since the two are separate functions and
    // either could carry the pointer over.
    back = track;
    EXPECT_EQ(back.m_trails.pWaveTrail, nullptr);
}

TEST_F(WaterTrackTest, ShippedPresetsReadInFileOrderOncePerLevel)
{
    // Has to come before the first Instance call, which reads the file.
    WriteData("NAVALS/NavalsTrackPresets.xml", watertest::ShippedFile("NAVALS/NavalsTrackPresets.xml"));
    CWaterTrackPresetManager& manager = CWaterTrackPresetManager::Instance();
    ASSERT_EQ(manager.m_lstPresets.GetSize(), 2u);
    EXPECT_STREQ(manager.m_lstPresets.GetHead()->value.sWaterTrackName.c_str(), "boat");
    EXPECT_STREQ(manager.m_lstPresets.GetTail()->value.sWaterTrackName.c_str(), "ship");
    const WATER_TRACK* pBoat = manager.FindPreset("boat");
    ASSERT_NE(pBoat, nullptr);
    ASSERT_EQ(pBoat->foamForward.GetSize(), 1u);
    EXPECT_STREQ(pBoat->foamForward[0].dynamic_tech.c_str(), "FoamPathDynamic");
    EXPECT_EQ(pBoat->foamSideward[0].track_type, 2);
    EXPECT_EQ(manager.FindPreset("none"), nullptr);

    // Loaded: a changed file is not read again until the list is cleared.
    WriteData("NAVALS/NavalsTrackPresets.xml",
              "<root><track_preset><water_track_name>only</water_track_name></track_preset></root>");
    EXPECT_EQ(CWaterTrackPresetManager::Instance().m_lstPresets.GetSize(), 2u);
    // Clear empties the list and resets the loaded flag but reads nothing itself; the next
    // Instance call does. The manager object stays the same, so the reference taken above remains
    // valid and shows the new list.
    manager.Clear();
    EXPECT_FALSE(manager.m_bLoaded);
    ASSERT_EQ(CWaterTrackPresetManager::Instance().m_lstPresets.GetSize(), 1u);
    EXPECT_STREQ(manager.m_lstPresets.GetHead()->value.sWaterTrackName.c_str(), "only");
}

// A failed read also counts as loaded: the missing file is logged, the list stays empty, and a
// file that turns up later is ignored until the list is cleared.
TEST_F(WaterTrackTest, MissingPresetsFileLeavesAnEmptyListAndIsNotRetried)
{
    CWaterTrackPresetManager& manager = CWaterTrackPresetManager::Instance();
    EXPECT_EQ(manager.m_lstPresets.GetSize(), 0u);
    EXPECT_TRUE(manager.m_bLoaded);
    EXPECT_TRUE(m_log.Contains("NavalsTrackPresets.xml"));
    WriteData("NAVALS/NavalsTrackPresets.xml", watertest::ShippedFile("NAVALS/NavalsTrackPresets.xml"));
    EXPECT_EQ(CWaterTrackPresetManager::Instance().m_lstPresets.GetSize(), 0u);
}

// Needs no data files, hence the plain test without the fixture. The trails are const, so the
// values checked can only come from their construction.
TEST(WaterTrailTest, NewTrailsStartFromTheirFirstValues)
{
    const WAVE_TRAIL wave;
    EXPECT_EQ(wave.fLifeTime, 10.0f);
    EXPECT_EQ(wave.fUpperSpeed, 10.0f);
    EXPECT_EQ(wave.fLowerSpeed, 5.0f);
    EXPECT_EQ(wave.nDirection, 0);
    EXPECT_FALSE(wave.bActive);
    EXPECT_EQ(wave.lstPoints.GetSize(), 0u);

    const FOAM_TRAIL foam;
    EXPECT_EQ(foam.vcStart, float2(77785, 77785));
    EXPECT_EQ(foam.vcEnd, float2(77785, 77785));
    EXPECT_EQ(foam.fLength, 2000.0f);
    EXPECT_EQ(foam.fSpotHeight, 1.0f);
    EXPECT_EQ(foam.fSideScroll, 1.0f);
    EXPECT_EQ(foam.fSpotLengthFactor, 1.0f);
    EXPECT_EQ(foam.nDirection, 0);
}
