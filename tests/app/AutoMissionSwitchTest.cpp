/*
 * Runs ReadAutoMissionSwitch over a table of argument lists and checks its verdict, the mission
 * and the error text. Both prefixes and another letter case are accepted, the last of two switches
 * wins, and a list without the switch succeeds with an empty mission. A malformed value fails,
 * leaves the mission empty and names the switch in the error.
 */
#include "app/AutoMissionSwitch.h"

#include <gtest/gtest.h>

TEST(AutoMissionSwitch, NamesTheMissionOrRefusesAMalformedOneNamingTheSwitch) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        const char* mission;
    } cases[] = {
        {{"-windowed", "-automission:training/torpedo_run"}, true, "training/torpedo_run"},
        {{"/AutoMission:channel/convoy_escort", "-width:320"}, true, "channel/convoy_escort"},
        {{"-automission:menu", "-automission:empty"}, true, "empty"},
        {{"-windowed", "-automissions:x", "plainword"}, true, ""},
        {{"-automission"}, false, ""},
        {{"-automission:"}, false, ""},
        {{"-automission:../../etc/passwd"}, false, ""},
        {{"-automission:/tmp/mission"}, false, ""},
        {{"-automission:training/torpedo run"}, false, ""},
        {{"-automission:menu;rm"}, false, ""},
        {{"-automission:" + std::string(201, 'a')}, false, ""},
    };
    // The trace shows the last argument, so no list in the table may be empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::string mission, error;
        EXPECT_EQ(ReadAutoMissionSwitch(c.args, mission, error), c.ok);
        EXPECT_EQ(mission, c.mission);
        if (!c.ok) {
            EXPECT_NE(error.find("-automission"), std::string::npos) << error;
        }
    }
}
