// Feature masks, their macros and the names of effect variants.
#include "render/EffectNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the macros of a mask as plain strings in the order they were added, "NAME" or
// "NAME=value", so that comparing two lists checks the order too.
std::vector<std::string> Macros(uint32_t mask)
{
    EffectMacroList list;
    AppendMaskMacros(mask, list);
    std::vector<std::string> out;
    for (const EffectMacro& m : list)
        out.push_back(std::string(m.Name.View()) + (m.Definition.IsEmpty() ? "" : "=" + std::string(m.Definition.View())));
    return out;
}

using V = std::vector<std::string>;

TEST(EffectMaskMacros, TableOfMasks)
{
    // Mask 0 adds nothing, but any other mask here also gets a shadow map kind, a blur width and
    // an anisotropy value, even 0x4, which has no macro of its own. ESM_SHADOW wins when both
    // kinds are asked for, as in 0x3000000. The bits 0x4000000 and 0x8000000 act as one number: 1,
    // 2 and 3 give 4, 8 and 16.
    const struct {
        uint32_t mask;
        V macros;
    } cases[] = {
        {0x0, {}},
        {0x1, {"USE_POINT_LIGHTS", "NV_HARDWARE_MAPS", "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=0"}},
        {0x4, {"NV_HARDWARE_MAPS", "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=0"}},
        {0xFE3, {"USE_POINT_LIGHTS", "USE_SPOT_LIGHTS", "USE_POINT_CLOUD_SHADOWS", "USE_ENV_MAPPING", "USE_SPECULAR",
                 "USE_CAUSTICS", "USE_MESHDEFORM", "USE_UNDERFOG", "USE_FOG", "NV_HARDWARE_MAPS",
                 "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=0"}},
        {0x1000000, {"ATI_HARDWARE_MAPS", "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=0"}},
        {0x2000000, {"ESM_SHADOW", "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=0"}},
        {0x3000000, {"ESM_SHADOW", "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=0"}},
        {0x40000000, {"NV_HARDWARE_MAPS", "SHADOW_BLUR_FILTER_WITDH=3", "ANISOTROPYVALUE=0"}},
        {0x4000000, {"NV_HARDWARE_MAPS", "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=4"}},
        {0x8000000, {"NV_HARDWARE_MAPS", "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=8"}},
        {0xC000000, {"NV_HARDWARE_MAPS", "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=16"}},
        {0x30800000, {"NV_HARDWARE_MAPS", "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=0", "DEBUG", "USE_MSAA",
                      "USE_ATI_R2VB"}},
        {0x10000001, {"USE_POINT_LIGHTS", "NV_HARDWARE_MAPS", "SHADOW_BLUR_FILTER_WITDH=2", "ANISOTROPYVALUE=0",
                      "USE_MSAA"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Macros(c.mask), c.macros) << std::hex << c.mask;
}

TEST(EffectMaskMacros, AppendsAfterTheCallersOwnMacros)
{
    EffectMacroList list;
    list.Add(EffectMacro{"OWN", "7"});
    AppendMaskMacros(0x80, list);
    // The caller's macro, USE_FOG for 0x80 and the three that come with a non-zero mask make five.
    ASSERT_EQ(list.GetSize(), 5u);
    EXPECT_EQ(list[0].Name.View(), "OWN");
    EXPECT_EQ(list[1].Name.View(), "USE_FOG");
}

TEST(EffectNames, Normalisation)
{
    // Each run of slashes of either kind becomes one backslash, and a leading run is dropped, so a
    // name of slashes alone ends up empty.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\\\\a//b", "a\\b"},     {"water/sea", "water\\sea"}, {"/lit", "lit"},
        {"a\\\\\\\\b", "a\\b"},  {"plain", "plain"},          {"", ""},
        {"///", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeEffectName(c.in).View(), c.out) << c.in;
}

TEST(EffectNames, VariantKeysCarryTheMaskAndTheMacroHash)
{
    EXPECT_EQ(MakeEffectVariantName("Water\\Sea", 0x10000001).View(), "Water\\Sea_10000001");
    EXPECT_EQ(MakeEffectVariantName("lit", 0).View(), "lit_00000000");
    EffectMacroList a, b, c;
    a.Add(EffectMacro{"X", "1"});
    b.Add(EffectMacro{"X", "2"});
    // This list has the same characters as the first, but as two names without definitions. Its
    // hash must differ, so the border between name and definition has to count.
    c.Add(EffectMacro{"X", ""});
    c.Add(EffectMacro{"1", ""});
    // Zero stands for no macros at all, so a filled list must not hash to it.
    EXPECT_EQ(HashMacroList(nullptr), 0u);
    EXPECT_EQ(HashMacroList(&c) == 0, false);
    EXPECT_NE(HashMacroList(&a), HashMacroList(&b));
    EXPECT_NE(HashMacroList(&a), HashMacroList(&c));
    const std::string key(MakeEffectVariantName("lit", 1, HashMacroList(&a)).View());
    EXPECT_EQ(key.rfind("lit_00000001_m", 0), 0u);
    // Comparing lengths shows that the hash takes eight characters after "_m", whatever its value.
    EXPECT_EQ(key.size(), std::string("lit_00000001_m12345678").size());
}

} // namespace
