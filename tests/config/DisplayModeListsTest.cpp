// The process-wide display-mode and antialiasing lists over a fake display
// and adapter: small modes dropped, refresh rates of one size merged, the
// enumeration index kept, both lists filled once, and the antialiasing
// order an adapter's vendor text chooses.
#include "config/DisplayModeLists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class DisplayModeListsTest : public ::testing::Test {
protected:
    void SetUp() override { DisplayModeLists::Reset(); }
    void TearDown() override { DisplayModeLists::Reset(); }
};

TEST_F(DisplayModeListsTest, VideoModesAreSortedOnePerSizeWithTheirEnumerationIndex)
{
    int calls = 0;
    DisplayModeLists::SetModeSource([&calls] {
        ++calls;
        // Two refresh rates of 1024 x 768, a mode too small each way.
        return std::vector<ScreenMode>{{1280, 1024}, {1024, 768}, {640, 480}, {1024, 768},
                                       {800, 600},   {1600, 500}, {799, 600}};
    });
    DisplayModeLists::EnumerateVideoModes();
    DisplayModeLists::EnumerateVideoModes();
    EXPECT_EQ(calls, 1) << "the list is filled once";
    struct Expected {
        int width, height;
        uint32_t modeIndex;
    };
    const Expected expected[] = {{800, 600, 4}, {1024, 768, 1}, {1280, 1024, 0}};
    const std::vector<VideoMode>& list = DisplayModeLists::VideoModeList();
    ASSERT_EQ(list.size(), std::size(expected));
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].width, expected[i].width);
        EXPECT_EQ(list[i].height, expected[i].height);
        EXPECT_EQ(list[i].modeIndex, expected[i].modeIndex);
    }
}

TEST_F(DisplayModeListsTest, WithoutASourceTheListStaysEmpty)
{
    DisplayModeLists::EnumerateVideoModes();
    EXPECT_TRUE(DisplayModeLists::VideoModeList().empty());
    DisplayModeLists::ProbeMultisampleModes(false);
    ASSERT_EQ(DisplayModeLists::AntialiasingModeList().size(), 1u) << "off is always offered";
    EXPECT_EQ(DisplayModeLists::AntialiasingModeList()[0].first, 0u);
}

TEST_F(DisplayModeListsTest, TheAdapterVendorChoosesTheAntialiasingModes)
{
    using Levels = std::function<uint32_t(uint32_t)>;
    const Levels upTo16 = [](uint32_t s) { return s <= 16 ? 1u : 0u; };
    const Levels upTo4 = [](uint32_t s) { return s <= 4 ? 1u : 0u; };
    // Quality levels as a driver with coverage modes reports them.
    const Levels coverage = [](uint32_t s) { return s == 4 ? 5u : s == 8 ? 3u : s <= 16 ? 1u : 0u; };
    struct Case {
        const char* vendor;
        bool bDx10;
        Levels levels;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"NVIDIA Corporation", false, coverage, {"0x", "2x", "4x", "6x", "8x", "8xQ", "16x", "16xQ"}},
        {"AMD", false, upTo16, {"0x", "2x", "4x", "6x", "8x", "16x"}},
        {"Mesa", false, upTo4, {"0x", "2x", "4x"}},
        // Direct3D 10 asks more quality levels of the coverage modes.
        {"NVIDIA Corporation", true, coverage, {"0x", "2x", "4x", "6x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + (c.bDx10 ? " dx10" : " dx9"));
        DisplayModeLists::Reset();
        bool bAskedDx10 = !c.bDx10;
        DisplayModeLists::SetMultisampleProbe([&](bool bDx10) {
            bAskedDx10 = bDx10;
            return MultisampleCaps{DisplayModeLists::VendorIdOf(c.vendor), c.levels};
        });
        DisplayModeLists::ProbeMultisampleModes(c.bDx10);
        EXPECT_EQ(bAskedDx10, c.bDx10) << "the renderer's probe runs";
        std::vector<std::string> labels;
        for (const auto& [mode, label] : DisplayModeLists::AntialiasingModeList())
            labels.emplace_back(label.c_str());
        EXPECT_EQ(labels, c.labels);
        // Filled once: a second probe changes nothing.
        DisplayModeLists::SetMultisampleProbe(nullptr);
        DisplayModeLists::ProbeMultisampleModes(c.bDx10);
        EXPECT_EQ(DisplayModeLists::AntialiasingModeList().size(), c.labels.size());
    }
}

} // namespace
