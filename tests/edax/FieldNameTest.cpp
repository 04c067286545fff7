#include "edax/FieldName.h"
#include "edax/MemberKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FieldNameTest, APHashValues)
{
    struct Case {
        std::string sText;
        uint32_t dwHash;
    };
    // "ab": 97, then 97 ^ ~((97 << 11) ^ 98 ^ (97 >> 5)), cut to 31 bits.
    const uint32_t dwAb = (97u ^ ~((97u << 11) ^ 98u ^ (97u >> 5))) & 0x7FFFFFFF;
    // A byte above 127 enters as its negative value: 0xE9 is -23.
    const uint32_t dwHigh = static_cast<uint32_t>(-23) & 0x7FFFFFFF;
    const std::vector<Case> cases = {
        {"", 0},
        {"a", 97},
        {"ab", dwAb},
        {"\xE9", dwHigh},
    };
    for (const Case& c : cases)
        EXPECT_EQ(APHash(c.sText.c_str()), c.dwHash) << c.sText;
    EXPECT_EQ(APHash(nullptr), 0u);
}

TEST(FieldNameTest, FieldIdsFitFifteenBits)
{
    for (const char* pszName : {"speed", "sea_flat_technique", "creation_width", "\xFF\xFE\x80x", "hdr_tex_name"}) {
        EXPECT_LT(EdaxFieldId(pszName), 0x8000u) << pszName;
        EXPECT_EQ(EdaxFieldId(pszName), APHash(pszName) & 0x7FFF);
    }
}

// A literal key is measured and hashed while compiling; a name made at run
// time gets the same id and length.
static_assert(FieldKey("ab").Id() == ((97u ^ ~((97u << 11) ^ 98u ^ (97u >> 5))) & 0x7FFF));
static_assert(FieldKey("sea_flat_technique").Length() == 18);

// A member's key is converted and hashed while compiling, as the run-time
// conversion does it.
constexpr std::string_view MemberName(const MemberKey& key)
{
    return key.Name();
}
static_assert(MemberName("m_sSeaFlatTechnique") == "sea_flat_technique");
static_assert(MemberName("sndExplosion") == "sound_explosion");
static_assert(MemberName("fLod0Distance") == "lod0_distance");
static_assert(MemberName("m_DirLight.Direction") == "dir_light_direction");
static_assert(MemberKey("sHDRTexName").Id() == EdaxFieldId("hdr_tex_name"));

TEST(FieldNameTest, RuntimeKeysMatchLiteralKeys)
{
    const std::string sName = "sea_flat_technique";
    const FieldKey literal("sea_flat_technique");
    const FieldKey runtime = FieldKey::Runtime(sName.c_str());
    EXPECT_EQ(runtime.Id(), literal.Id());
    EXPECT_EQ(runtime.Length(), literal.Length());
    EXPECT_STREQ(runtime.Name(), literal.Name());
    EXPECT_EQ(FieldKey::Runtime(nullptr).Length(), 0u);
    EXPECT_STREQ(FieldKey::Runtime(nullptr).Name(), "");
}

TEST(FieldNameTest, FieldNameToCaptionExamples)
{
    struct Case {
        const char* pszMember;
        const char* pszField;
    };
    const std::vector<Case> cases = {
        {"m_fShadowAlpha", "shadow_alpha"},
        {"m_sSeaFlatTechnique", "sea_flat_technique"},
        {"sHDRTexName", "hdr_tex_name"},
        {"fLod0Distance", "lod0_distance"},
        {"eBehaviour", "behaviour"},
        {"patch_size", "patch_size"},
        {"xsz", "xsz"},
        {"sndExplosion", "sound_explosion"},
        {"TexA", "texa"},
        {"__m_bVisible__", "visible"},
        {"m_vcWaveDir", "wave_dir"},
        {"vcWaveDir", "wave_dir"},
        {"dwhMask", "mask"},
        {"vcmColour", "colour"},
        {"pfValue", "pf_value"},
        {"", ""},
        {"m_", "m"},  // the trailing "_" goes before the member prefix is looked for
        {"a.b-c", "a_b_c"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FieldNameToCaption(c.pszMember).c_str(), c.pszField) << c.pszMember;
}
