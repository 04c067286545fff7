/*
 * Feeds argument lists to CommandLine::Parse and checks the fields it fills or the error it gives.
 * Good lists must return true, whatever unknown words they hold, while a malformed value must
 * return false with an error that names its switch. Each case starts with a fresh CommandLine, so
 * nothing carries over from one parse to the next.
 */
#include "platform/window/CommandLine.h"

#include <gtest/gtest.h>

using dxut::CommandLine;

TEST(CommandLine, AcceptsEverySwitchAndIgnoresUnknownOnes) {
    CommandLine c;
    std::string error;
    // The list mixes "-" with "/" and lower with upper case, since both prefixes and any case must
    // be understood.
    ASSERT_TRUE(c.Parse({"-windowed", "/WIDTH:320", "-Height:240", "-forceapi:10", "-quitafterframe:3",
                         "-constantframetime:0.05", "-noerrormsgboxes", "-nostats", "-forceref", "-forcevsync:1",
                         "-adapter:0", "-output:1", "-startx:10", "-starty:-5", "-relaunchmce", "-automation",
                         "-forcepurehwvp", "-forcehwvp", "-forceswvp", "-unknownswitch:7", "plainword"},
                        error))
        << error;
    EXPECT_TRUE(c.windowed);
    EXPECT_FALSE(c.fullscreen);
    EXPECT_EQ(c.width, 320);
    EXPECT_EQ(c.height, 240);
    EXPECT_EQ(c.forceApi, 10);
    EXPECT_EQ(c.quitAfterFrame, 3);
    EXPECT_FLOAT_EQ(c.constantFrameTime, 0.05f);
    EXPECT_TRUE(c.noErrorMsgBoxes);
    EXPECT_TRUE(c.forceRef);
    EXPECT_EQ(c.forceVsync, 1);
    EXPECT_EQ(c.startX, 10);
    EXPECT_EQ(c.startY, -5);
}

TEST(CommandLine, LaterWindowModeSwitchWins) {
    CommandLine c;
    std::string error;
    // The later switch must also clear the flag of the earlier one, not just set its own.
    ASSERT_TRUE(c.Parse({"-windowed", "-fullscreen"}, error));
    EXPECT_TRUE(c.fullscreen);
    EXPECT_FALSE(c.windowed);
}

TEST(CommandLine, RejectsMalformedValuesNamingTheSwitch) {
    const struct {
        const char* arg;
    } cases[] = {
        {"-width:abc"}, {"-width:"}, {"-width"}, {"-height:-3"}, {"-height:12x"},
        {"-forceapi:11"}, {"-forceapi:8"}, {"-quitafterframe:0"}, {"-quitafterframe:99999999999"},
        {"-constantframetime:fast"}, {"-constantframetime:0"}, {"-constantframetime:-1"}, {"-forcevsync:2"},
        {"-adapter:x"},
    };
    for (const auto& c : cases) {
        CommandLine line;
        std::string error;
        EXPECT_FALSE(line.Parse({c.arg}, error)) << c.arg;
        // For "-width:abc" the colon is at 6, so 5 characters from position 1 give "width".
        // Without a colon, find returns npos and substr stops at the end of the text, which gives
        // "width" for "-width" as well.
        const std::string name = std::string(c.arg).substr(1, std::string(c.arg).find(':') - 1);
        EXPECT_NE(error.find("-" + name), std::string::npos) << error;
    }
}
