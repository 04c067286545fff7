// Script colours given as three floats become opaque GUI colours.
#include "script/GuiColorConversion.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(GuiColorConversionTest, ComponentsAreClampedScaledAndTruncatedUnderAnOpaqueAlpha) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float3 color;
        uint32_t expected;
    };
    const Case cases[] = {
        {{2.0f, 0.5f, -1.0f}, 0xFFFF7F00u}, // 127.5 truncates to 0x7F
        {{0.0f, 0.0f, 1.0f}, 0xFF0000FFu},
        {{0.0f, 0.0f, 0.0f}, 0xFF000000u}, // black is still opaque
        {{0.999f, 0.004f, 0.0039f}, 0xFFFE0100u},
        {{nan, inf, -inf}, 0xFF00FF00u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuiColorFromFloat3(c.color), c.expected) << c.color.x << ' ' << c.color.y << ' ' << c.color.z;
}

} // namespace
