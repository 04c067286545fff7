/*
 * Checks the defaults of the two sea property sets, how they read from and write to XML, and the
 * two normalising calls that clean up loaded values. Reading and writing fit together: zeros are
 * left out on writing, and a missing number reads as zero, so a zero survives the trip. Texts
 * behave differently, because a missing one keeps what the object already held. Loading does not
 * normalise; the wave direction and the bump pattern change only when their own calls are made.
 */
#include "edax/FieldName.h"
#include "water/Sea3Properties.h"
#include "water/Sea4Properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A surface element holding only these fields.
std::string SurfaceXml(const std::string& sFields)
{
    return "<root>" + sFields + "</root>";
}

// A 3-4-5 triangle, so the normalised direction is exactly 0.6 and 0.8. Vector fields keep each
// component in a child element with a val attribute.
const char* const kWaveDirOnly = "<wave_dir><x val=\"3\"/><y val=\"4\"/></wave_dir>";

} // namespace

TEST(SeaPropertiesTest, DefaultsAreTheLooksOfAFreshSurface)
{
    const Sea3Properties sea3;
    EXPECT_EQ(sea3.eBehaviour, 3u);
    // The default still ends in .tga; only NormalizeDetailBumpSequence turns it into .dds.
    EXPECT_STREQ(sea3.sDetailBumpSequence.c_str(), "SEA/NORMALMAPS/Default/%02d.tga");
    EXPECT_EQ(sea3.look.fFoamDistance, float2(300, 400));
    EXPECT_EQ(sea3.look.vcWaveDir, float2(0, 1));
    EXPECT_EQ(sea3.look.fFarBumpDist, float2(2500, 3000));
    EXPECT_EQ(sea3.fShiness, float4(0.5f, 0.5f, 0.5f, 500));
    EXPECT_FLOAT_EQ(sea3.fShiness_Global, 0.15f);
    EXPECT_FLOAT_EQ(Sea4Properties().fWaterTransparancyDepth, 3.0f);
}

// Missing numbers read as 0 (only the shininess keeps its value); missing
// texts keep theirs.
TEST(SeaPropertiesTest, ElementWithOnlyWaveDirZeroesNumbersAndKeepsTexts)
{
    // The object starts with the non-zero defaults checked above, so the zeros below show that
    // loading overwrote them: eBehaviour, for example, drops from 3 to 0.
    Sea3Properties sea3;
    sea3.LoadFromString(SurfaceXml(kWaveDirOnly).c_str());
    EXPECT_EQ(sea3.eBehaviour, 0u);
    EXPECT_STREQ(sea3.sDetailBumpSequence.c_str(), "SEA/NORMALMAPS/Default/%02d.tga");
    EXPECT_STREQ(sea3.sFoamTexture.c_str(), "SEA/FOAM/default.dds");
    EXPECT_STREQ(sea3.sWindMapTexture.c_str(), "SEA/WindMap.dds");
    EXPECT_STREQ(sea3.sFloorMapTexture.c_str(), "SEA/FloorMap.dds");
    EXPECT_EQ(sea3.fDetailBumpPeriod, 0.0f);
    EXPECT_EQ(sea3.fFarBumpPeriod, 0.0f);
    EXPECT_EQ(sea3.fMinProjAspect, 0.0f);
    EXPECT_EQ(sea3.look.fFoamDistance, float2());
    EXPECT_EQ(sea3.look.fFoamColor, float3());
    EXPECT_EQ(sea3.look.fFarBumpScale, 0.0f);
    EXPECT_EQ(sea3.look.vcWaterBottomColor, float3());
    EXPECT_EQ(sea3.look.vcWaveDir, float2(3, 4));
    // The raw (3, 4) was still there after loading; its length of 5 is divided out only here.
    sea3.NormalizeWaveDir();
    EXPECT_NEAR(sea3.look.vcWaveDir.x, 0.6f, 1e-6f);
    EXPECT_NEAR(sea3.look.vcWaveDir.y, 0.8f, 1e-6f);
    // All four components stay at their defaults, while fShiness_Global is treated like the other
    // numbers and falls from 0.15 to 0.
    EXPECT_EQ(sea3.fShiness, float4(0.5f, 0.5f, 0.5f, 500));
    EXPECT_EQ(sea3.fShiness_Global, 0.0f);

    Sea4Properties sea4;
    sea4.LoadFromString(SurfaceXml(kWaveDirOnly).c_str());
    EXPECT_EQ(sea4.fWaterTransparancyDepth, 0.0f);
    EXPECT_STREQ(sea4.sFoamTexture.c_str(), "SEA/FOAM/default.dds");
}

TEST(SeaPropertiesTest, WaveDirGoesToUnitLength)
{
    struct Case {
        float2 in;
        float2 out;
    };
    // The zero vector has no direction and must stay zero: dividing by its length would give NaN,
    // which fails EXPECT_NEAR. The negative cases show that signs are kept.
    const std::vector<Case> cases = {
        {{3, 4}, {0.6f, 0.8f}},
        {{0, 0}, {0, 0}},
        {{0, -2}, {0, -1}},
        {{-5, 0}, {-1, 0}},
    };
    for (const Case& c : cases) {
        Sea3Properties sea;
        sea.look.vcWaveDir = c.in;
        sea.NormalizeWaveDir();
        EXPECT_NEAR(sea.look.vcWaveDir.x, c.out.x, 1e-6f) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(sea.look.vcWaveDir.y, c.out.y, 1e-6f) << c.in.x << "," << c.in.y;
    }
}

TEST(SeaPropertiesTest, DetailPatternIsNormalized)
{
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    // Backslashes become slashes in each pattern that has them. The ending changes to .dds only
    // where the file name is %02d.tga; frame%d.tga keeps its own. A text without a number field,
    // even one that looks like a file, is taken as a folder and gets /%02d.dds appended.
    const std::vector<Case> cases = {
        {"SEA/NORMALMAPS/Default/%02d.tga", "SEA/NORMALMAPS/Default/%02d.dds"},
        {"SEA\\NORMALMAPS\\Calm\\%02d.tga", "SEA/NORMALMAPS/Calm/%02d.dds"},
        {"SEA\\NORMALMAPS\\Calm\\frame%d.tga", "SEA/NORMALMAPS/Calm/frame%d.tga"},
        {"bump.dds", "bump.dds/%02d.dds"},
    };
    for (const Case& c : cases) {
        Sea4Properties sea;
        sea.sDetailBumpSequence = c.pszIn;
        sea.NormalizeDetailBumpSequence();
        EXPECT_STREQ(sea.sDetailBumpSequence.c_str(), c.pszOut) << c.pszIn;
    }

    // The normalised pattern is what a later write stores.
    Sea3Properties sea;
    sea.NormalizeDetailBumpSequence();
    // A fresh object holds the .tga default, so the .dds found after loading can only have come
    // from the written text.
    Sea3Properties back;
    back.LoadFromString(sea.SaveToString().c_str());
    EXPECT_STREQ(back.sDetailBumpSequence.c_str(), "SEA/NORMALMAPS/Default/%02d.dds");
}

TEST(SeaPropertiesTest, ZerosAndEmptyTextsAreNotWritten)
{
    Sea3Properties sea;
    // Foam bottom and height displacement are already zero by default; the floor map needs
    // clearing by hand. Since a missing text keeps the reader's value, an emptied one loads back
    // into a fresh object as the default name.
    sea.sFloorMapTexture = "";
    const std::string xml = sea.SaveToString().c_str();
    EXPECT_EQ(xml.find("<foam_bottom"), std::string::npos);
    EXPECT_EQ(xml.find("<height_displacement"), std::string::npos);
    EXPECT_EQ(xml.find("<floor_map_texture"), std::string::npos);
    // A non-zero neighbour must be present, so the absences above cannot come from an empty
    // output.
    EXPECT_NE(xml.find("<foam_top"), std::string::npos);
    // No element of its own: the fields sit right under the caller's element.
    EXPECT_NE(xml.find("<root>\n\t<behaviour"), std::string::npos) << xml;
}

// Every element in stored order, checked against the name made from its
// declared member name.
TEST(SeaPropertiesTest, ElementNamesAndOrderFollowDeclaredNames)
{
    // Both property sets write these elements first, in this order, and their own fields after
    // them. A new shared field needs its place here.
    const std::vector<const char*> shared = {
        "eBehaviour", "fMinProjAspect", "sDetailBumpSequence", "fDetailBumpPeriod", "sFoamTexture",
        "sWindMapTexture", "sFloorMapTexture", "fFarBumpPeriod", "fFoamDistance", "fFoamScale", "fFoamTop",
        "fFoamBottom", "fFoamColor", "fWindMapScale", "fWindMapPow", "fFloorMapScale", "fFloorMapPow",
        "fHeightFadeDist", "fHeightDisplacement", "vcWaveDir", "fScatterDirDependance", "fDetailBumpPow",
        "fDetailBumpDist", "fDetailBumpScale", "fFarBumpDist", "fFarBumpScale", "fFarBumpNormalPower",
        "fMainBumpNormalPower", "fReflectPower", "vcWaterTopColor", "vcWaterBottomColor",
    };
    auto expectOrder = [](const std::string& xml, std::vector<const char*> declared) {
        // Each search starts where the previous element was found, so an element written too early
        // is missed and fails the check.
        size_t pos = 0;
        for (const char* pszDeclared : declared) {
            const std::string element = "<" + std::string(FieldNameToCaption(pszDeclared).c_str());
            // An element continues with a space when it has attributes and with > when it has
            // children. Requiring one of the two keeps a name from matching the start of a longer
            // one.
            size_t found = xml.find(element + " ", pos);
            if (found == std::string::npos)
                found = xml.find(element + ">", pos);
            // A failed ASSERT leaves only this lambda, so the second property set is still checked
            // after a failure in the first.
            ASSERT_NE(found, std::string::npos) << pszDeclared << " as " << element << " in\n" << xml;
            pos = found;
        }
    };

    Sea3Properties sea3;
    // Both fields are zero by default and would not be written, so their names could not be found
    // without these values.
    sea3.look.fFoamBottom = 0.25f;
    sea3.look.fHeightDisplacement = 2.0f;
    std::vector<const char*> declared3 = shared;
    declared3.push_back("fShiness");
    declared3.push_back("fShiness_Global");
    expectOrder(sea3.SaveToString().c_str(), declared3);

    Sea4Properties sea4;
    sea4.look.fFoamBottom = 0.25f;
    sea4.look.fHeightDisplacement = 2.0f;
    std::vector<const char*> declared4 = shared;
    declared4.push_back("fWaterTransparancyDepth");
    expectOrder(sea4.SaveToString().c_str(), declared4);
}

TEST(SeaPropertiesTest, RoundTripThroughXml)
{
    Sea3Properties sea3;
    sea3.eBehaviour = SeaProperties::kFarBump;
    sea3.sDetailBumpSequence = "SEA/NORMALMAPS/Storm/%02d.dds";
    sea3.look.fFoamColor = float3(0.25f, 0.5f, 0.75f);
    sea3.look.fHeightDisplacement = -1.5f;
    // Neither component is exact in binary, and the comparison below is exact, so the text must
    // carry enough digits to restore the same float.
    sea3.look.vcWaveDir = float2(0.6f, -0.8f);
    // The second component is 0 where the default is 0.5, so a zero inside a written vector has to
    // come back as zero.
    sea3.fShiness = float4(1, 0, 0.5f, 64);
    sea3.fShiness_Global = 0.3f;
    Sea3Properties back3;
    back3.LoadFromString(sea3.SaveToString().c_str());
    EXPECT_EQ(back3.eBehaviour, sea3.eBehaviour);
    EXPECT_STREQ(back3.sDetailBumpSequence.c_str(), sea3.sDetailBumpSequence.c_str());
    EXPECT_EQ(back3.look.fFoamColor, sea3.look.fFoamColor);
    EXPECT_EQ(back3.look.fHeightDisplacement, sea3.look.fHeightDisplacement);
    EXPECT_EQ(back3.look.vcWaveDir, sea3.look.vcWaveDir);
    EXPECT_EQ(back3.look.fFarBumpDist, sea3.look.fFarBumpDist);
    EXPECT_EQ(back3.fShiness, sea3.fShiness);
    EXPECT_EQ(back3.fShiness_Global, sea3.fShiness_Global);
    // Comparing the written texts also covers the fields not compared one by one above.
    EXPECT_STREQ(back3.SaveToString().c_str(), sea3.SaveToString().c_str());

    Sea4Properties sea4;
    sea4.fWaterTransparancyDepth = 12.5f;
    sea4.fMinProjAspect = 0.75f;
    Sea4Properties back4;
    back4.LoadFromString(sea4.SaveToString().c_str());
    EXPECT_EQ(back4.fWaterTransparancyDepth, 12.5f);
    EXPECT_EQ(back4.fMinProjAspect, 0.75f);
    EXPECT_STREQ(back4.SaveToString().c_str(), sea4.SaveToString().c_str());
}
