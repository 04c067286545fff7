/*
 * Checks the Direct3D 9 back end's pure conversions, its render state translation, its capability
 * probe and the choice of free screenshot names. No device is needed: the conversions are called
 * directly with tables of inputs and expected results, and the probe gets a ProbeInput whose
 * format check is a lambda answering from a set. Only the screenshot test touches the disk, inside
 * a temporary directory, and its steps build on each other because each file written changes the
 * next answer.
 */
#include "render/dx9/CapabilityProbe_dx9c.h"
#include "render/dx9/DeviceConversions_dx9c.h"
#include "render/dx9/RenderStateTable_dx9c.h"
#include "render/ScreenshotFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>

using namespace dx9c;

TEST(Dx9ColorPacking, ClampsTruncatesAndPacksArgb)
{
    // Channels are given as red, green, blue, alpha and packed with alpha on top. Each is clamped
    // to 0..1, scaled by 255 and truncated: 0.5 gives 127.5 and so 0x7F, and 0.999 gives 254.7 and
    // so 0xFE. NaN packs as 0, and the infinities land on the nearest end of the range.
    const struct {
        float4 color;
        uint32_t packed;
    } cases[] = {
        {{-1.0f, 2.0f, 0.5f, 1.0f}, 0xFF00FF7Fu},
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0x00000000u},
        {{1.0f, 1.0f, 1.0f, 1.0f}, 0xFFFFFFFFu},
        {{0.999f, 0.1f, 0.2f, 0.5f}, 0x7FFE1933u},
        {{NAN, INFINITY, -INFINITY, 1.0f}, 0xFF00FF00u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackColor(&c.color), c.packed) << std::hex << c.packed;
    EXPECT_EQ(PackColor(nullptr), 0u);
}

TEST(Dx9Gamma, RampValues)
{
    uint16_t ramp[256];
    // The expected values follow a power curve with exponent 1 minus the setting. At 1 the
    // exponent is 0, so every entry is full, even black.
    BuildGammaRamp(1.0f, ramp);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(ramp[i], 65535) << i;
    // At 0 the exponent is 1 and the ramp is linear: i / 255 * 65535 equals 257 * i.
    BuildGammaRamp(0.0f, ramp);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(ramp[i], 257 * i) << i;
    BuildGammaRamp(0.5f, ramp);
    EXPECT_EQ(ramp[0], 0);
    // The exponent 0.5 is a square root, and adding 0.5 before truncating rounds to nearest: about
    // 32831.7 becomes 32832.
    EXPECT_EQ(ramp[64], uint16_t(std::trunc(std::sqrt(64.0 / 255) * 65535 + 0.5)));
    EXPECT_EQ(ramp[255], 65535);
    // Above 1 the exponent is negative: black would be infinite and is capped.
    BuildGammaRamp(2.0f, ramp);
    EXPECT_EQ(ramp[0], 65535);
    EXPECT_EQ(ramp[255], 65535);
}

TEST(Dx9ShaderLevel, FromVersionWords)
{
    // The low word holds major and minor version, and the levels run on without gaps: 1.1 to 1.4
    // give 0 to 3, 2.0 to 2.3 give 4 to 7, and 3.0 gives 8. Unknown versions also give 0, the same
    // as 1.1.
    const struct {
        uint32_t version;
        int32_t level;
    } cases[] = {{0xFFFF0101, 0}, {0xFFFF0102, 1}, {0xFFFF0103, 2}, {0xFFFF0104, 3}, {0xFFFF0200, 4},
                 {0xFFFF0201, 5}, {0xFFFF0202, 6}, {0xFFFF0203, 7}, {0xFFFF0300, 8}, {0xFFFF0400, 0},
                 {0xFFFF0100, 0}, {0xFFFF0204, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ShaderLevelFromVersion(c.version), c.level) << std::hex << c.version;
}

TEST(Dx9SaveFormat, FileKinds)
{
    // Kinds without a format of their own fall back to BMP, including 2, which lies between known
    // kinds.
    const struct {
        uint32_t kind;
        gpu::ImageFileFormat format;
    } cases[] = {{0, gpu::IFF_BMP}, {1, gpu::IFF_JPG}, {2, gpu::IFF_BMP}, {3, gpu::IFF_PNG}, {4, gpu::IFF_DDS},
                 {5, gpu::IFF_BMP}, {0xFFFFFFFF, gpu::IFF_BMP}};
    for (const auto& c : cases)
        EXPECT_EQ(SaveFormatForFileKind(c.kind), c.format) << c.kind;
}

TEST(Dx9RenderStateTable, TranslatesIndicesAndValues)
{
    const RenderStateTable_dx9c table;
    // A state of 0 means that the index is valid but sets nothing on the device; Translate still
    // succeeds and hands the value through. Mapped values need not be consecutive: for index 3,
    // value 10 gives 11 but value 11 gives 14.
    const struct {
        uint32_t index, value;
        uint32_t state, deviceValue;
    } cases[] = {
        {0, 0, 22, 1}, {0, 1, 22, 3}, {0, 2, 22, 2},   // cull: none, counter-clockwise, clockwise
        {1, 0, 8, 2}, {1, 1, 8, 3},                     // fill: wireframe, solid
        {2, 77, 57, 77},                                // stencil reference
        {3, 0, 20, 1}, {3, 10, 20, 11}, {3, 11, 20, 14}, {3, 12, 20, 15},
        {4, 5, 19, 6},
        {5, 9, 0, 9}, {12, 1, 0, 1}, {18, 3, 0, 3},     // no device state
        {13, 0x3F800000, 195, 0x3F800000}, {14, 7, 175, 7}, {15, 0xFF102030, 34, 0xFF102030},
        {16, 1, 36, 1}, {17, 2, 37, 2}, {19, 1, 161, 1}, {20, 0xF, 162, 0xF},
    };
    for (const auto& c : cases) {
        // The starting 999 matches no expected result, so an output that Translate leaves
        // unwritten makes the check fail.
        uint32_t state = 999, value = 999;
        ASSERT_TRUE(table.Translate(c.index, c.value, state, value)) << c.index;
        EXPECT_EQ(state, c.state) << c.index << " " << c.value;
        EXPECT_EQ(value, c.deviceValue) << c.index << " " << c.value;
    }
}

TEST(Dx9RenderStateTable, RejectsValuesOutsideItsTables)
{
    const RenderStateTable_dx9c table;
    uint32_t state = 0, value = 0;
    // Each value here is the first one past its table, such as 3 for index 0, which accepts 0 to
    // 2. Likewise 21 is the first index past the last one translated above.
    EXPECT_FALSE(table.Translate(0, 3, state, value));
    EXPECT_FALSE(table.Translate(1, 2, state, value));
    EXPECT_FALSE(table.Translate(3, 13, state, value));
    EXPECT_FALSE(table.Translate(21, 0, state, value));
    EXPECT_FALSE(table.Translate(0xFFFFFFFF, 0, state, value));
}

namespace {

// A device that answers format checks from a set of (usage, format) pairs.
ProbeInput Device(std::set<std::pair<uint32_t, uint32_t>> supported, uint32_t vs, uint32_t ps)
{
    ProbeInput in;
    // The set is captured by value because the lambda outlives this function's parameter. The
    // second and fourth arguments are ignored, so an answer depends on usage and format alone.
    in.checkFormat = [supported](uint32_t usage, uint32_t, uint32_t format, uint32_t) {
        return supported.count({usage, format}) != 0;
    };
    in.dwVertexShaderVersion = vs;
    in.dwPixelShaderVersion = ps;
    return in;
}

} // namespace

TEST(Dx9CapabilityProbe, ShadowMapFormatsVertexPathsAndInstancing)
{
    const uint32_t kVertexTexture = 0x100000, kBlending = 0x80000;
    // The shadow format is picked by preference: 75 wins over DF24, DF24 over DF16, and 114
    // remains when none is offered. The vertex texture path needs both of its formats and pixel
    // shader 3.0. Bit 0x40 comes with 3.0, or on a 2.0 device through the INST format, and only
    // then is pointSize set.
    const struct {
        const char* name;
        std::set<std::pair<uint32_t, uint32_t>> formats;
        uint32_t ps;
        uint32_t caps, mask, shadow;
        int32_t level;
        bool pointSize;
    } cases[] = {
        {"bare", {}, 0xFFFF0200, 0, 0, 114, 4, false},
        {"D24S8", {{2, 75}, {2, kFormatDF24}}, 0xFFFF0300, 0x4 | 0x40, 0, 75, 8, false},
        {"DF24", {{2, kFormatDF24}, {2, kFormatDF16}}, 0xFFFF0300, 0x4 | 0x40, 0x1000000, kFormatDF24, 8, false},
        {"DF16", {{2, kFormatDF16}}, 0xFFFF0200, 0x4, 0x1000000, kFormatDF16, 4, false},
        {"vertex texture", {{kVertexTexture, 116}, {kBlending, 113}}, 0xFFFF0300, 0x1 | 0x40, 0, 114, 8, false},
        {"vertex texture needs 3.0", {{kVertexTexture, 116}, {kBlending, 113}}, 0xFFFF0200, 0, 0, 114, 4, false},
        {"R2VB", {{kBlending, 113}, {0, kFormatR2VB}}, 0xFFFF0300, 0x2 | 0x40, 0x800000, 114, 8, false},
        {"INST", {{0, kFormatINST}}, 0xFFFF0200, 0x40, 0, 114, 4, true},
    };
    for (const auto& c : cases) {
        const ProbeResult r = ProbeCapabilities(Device(c.formats, 0xFFFE0300, c.ps));
        EXPECT_EQ(r.dwCaps, c.caps) << c.name;
        EXPECT_EQ(r.dwFeatureMask, c.mask) << c.name;
        EXPECT_EQ(r.dwShadowMapFormat, c.shadow) << c.name;
        EXPECT_EQ(r.nShaderLevel, c.level) << c.name;
        EXPECT_EQ(r.bInstancingThroughPointSize, c.pointSize) << c.name;
    }
}

TEST(Dx9CapabilityProbe, LauncherMultisamplingAndAntialiasing)
{
    ProbeInput in = Device({}, 0xFFFE0300, 0xFFFF0300);
    in.dwR16FQualityLevels = 2;
    in.dwLauncherMultisampleQuality = 1;
    in.nLauncherAntialiasing = 3;
    const ProbeResult r = ProbeCapabilities(in);
    EXPECT_EQ(r.dwCaps & 0x30, 0x30u);
    EXPECT_EQ(r.dwFeatureMask & 0x10000000, 0x10000000u);
    // The launcher's quality stays at 1, accepted with 2 levels but not with 1. Together with
    // antialiasing switched off, this must clear both bits of 0x30.
    in.dwR16FQualityLevels = 1;
    in.nLauncherAntialiasing = 0;
    EXPECT_EQ(ProbeCapabilities(in).dwCaps & 0x30, 0u);
}

TEST(ScreenshotNames, TakenNamesGetACounter)
{
    testsupport::TempDir dir;
    const StringA path = (dir.str() + "/December 12 - 04.50.07.bmp").c_str();
    EXPECT_STREQ(FreeScreenshotPath(path).c_str(), path.c_str());
    dir.write("December 12 - 04.50.07.bmp", "x");
    const std::string second = dir.str() + "/December 12 - 04.50.07 (2).bmp";
    EXPECT_STREQ(FreeScreenshotPath(path).c_str(), second.c_str());
    // With the plain name and (2) both taken, the counter has to move on to (3).
    dir.write("December 12 - 04.50.07 (2).bmp", "x");
    EXPECT_STREQ(FreeScreenshotPath(path).c_str(), (dir.str() + "/December 12 - 04.50.07 (3).bmp").c_str());
    // A series name carries its own counter and is free as it is.
    const StringA series = (dir.str() + "/Video - 2026.12.12 - 04.50.07 - shot0001.bmp").c_str();
    EXPECT_STREQ(FreeScreenshotPath(series).c_str(), series.c_str());
}
