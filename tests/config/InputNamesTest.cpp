// Symbolic names of the bindings file and the display names of keys.
#include "config/InputCodes.h"
#include "config/InputNames.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// EXPECT_STREQ tells a null pointer from an empty string, so the expected "" also requires the
// functions to return a real empty string for values without a name.
TEST(InputNames, ValuesWriteTheirFirstNameAndUnsetOrUnnamedValuesWriteNothing) {
    // Names belong to whole values, not to single flags: IB_STICKY has a name and so has
    // IB_NOTIFY|IB_KPOGRESSIVE, but IB_NOTIFY|IB_STICKY gives nothing because that pair has no
    // entry. IB_NOTIFY alone is also written as nothing, which matches the empty name reading back
    // as IB_NOTIFY.
    const struct { const char* written; const char* expected; } cases[] = {
        {InputKeyName(14), "IK_BACK"},               // not its alias IK_BACKSPACE
        {InputKeyName(0xC8), "IK_UP"},
        {InputKeyName(1000), "IK_LBUTTON"},
        {InputKeyName(1003), ""},                    // a mouse button without a name
        {InputKeyName(2000), ""},
        {InputKeyName(INPUT_NONE), ""},
        {InputCommandName(12004), "IUK_WEAPON_LAUNCH_TORPEDO"},
        {InputCommandName(12025), "IUD_NAVAL_TURNING"},
        {InputCommandName(5000), ""},
        {InputCommandName(0xFFFFFFFFu), ""},
        {InputBehaviourName(IB_NOTIFY), ""},
        {InputBehaviourName(IB_STICKY), "IB_STICKY"},
        {InputBehaviourName(IB_NOTIFY | IB_STICKY), ""},
        {InputBehaviourName(IB_NOTIFY | IB_KPOGRESSIVE), "IB_NOTIFY|IB_KPOGRESSIVE"},
        {InputBehaviourName(IB_COMMMON), "IB_COMMMON"},
        {InputSourceName(IJOYSTICK_SLIDER0), "IJOYSTICK_SLIDER0"},
        {InputSourceName(IJOYSTICK_SLIDER0 + 1), ""},
        {InputSourceName(IMOUSE_AXISZ), "IMOUSE_AXISZ"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.written, c.expected);
}

// The readers return true and store a value for a known or empty name. For an unknown one they
// return false and leave the output as it was, so a caller can preset its default.
TEST(InputNames, NamesReadAsValuesEmptyAsUnsetAndUnknownKeepTheDefault) {
    int32_t key = 5;
    EXPECT_TRUE(ReadInputKeyName("IK_BACKSPACE", key));
    EXPECT_EQ(key, 14);
    EXPECT_TRUE(ReadInputKeyName("IK_BACK", key));
    EXPECT_EQ(key, 14);
    EXPECT_TRUE(ReadInputKeyName("", key));
    EXPECT_EQ(key, INPUT_NONE);
    // A fresh marker value, so that the check after the failed read can tell an untouched output
    // from the INPUT_NONE stored just before.
    key = 7;
    EXPECT_FALSE(ReadInputKeyName("IK_NOSUCHKEY", key));
    EXPECT_EQ(key, 7);
    EXPECT_FALSE(ReadInputKeyName("ik_space", key)) << "names are case-sensitive";

    uint32_t behaviour = 0;
    EXPECT_TRUE(ReadInputBehaviourName("", behaviour));
    EXPECT_EQ(behaviour, IB_NOTIFY);
    // Cleared again because the previous read left IB_NOTIFY here, which would hide a partial
    // result from the refused combination.
    behaviour = 0;
    EXPECT_FALSE(ReadInputBehaviourName("IB_NOTIFY|IB_STICKY", behaviour));
    EXPECT_EQ(behaviour, 0u);
    EXPECT_TRUE(ReadInputBehaviourName("IB_NOTIFY|IB_JREVERSED", behaviour));
    EXPECT_EQ(behaviour, IB_NOTIFY | IB_JREVERSED);

    uint32_t command = 0xFFFFFFFFu;
    EXPECT_FALSE(ReadInputCommandName("IUK_NOTHING", command));
    EXPECT_EQ(command, 0xFFFFFFFFu);
    EXPECT_TRUE(ReadInputCommandName("IUK_DELETE_ALL_WAYPOINTS", command));
    EXPECT_EQ(command, 12065u);

    int32_t source = 0;
    EXPECT_TRUE(ReadInputSourceName("IJOYSTICK_AXISRZ", source));
    EXPECT_EQ(source, IJOYSTICK_AXISRZ);

    // Unlike the readers, InputKeyCode has no separate success result: an empty name gives -1 and
    // an unknown one gives 0, so callers must keep the two apart.
    EXPECT_EQ(InputKeyCode("IK_D"), 32);
    EXPECT_EQ(InputKeyCode(""), -1);
    EXPECT_EQ(InputKeyCode("IK_NOSUCHKEY"), 0);
}

// The range takes in the keyboard codes and the mouse buttons, which start at 1000. Aliases cannot
// upset the round trip: 14 writes IK_BACK, and that reads as 14 again.
TEST(InputNames, EveryKeyNameReadsBackToAValueWhoseFirstNameIsKnown) {
    for (int32_t code = 0; code < 1010; ++code) {
        const std::string name = InputKeyName(code);
        if (name.empty())
            continue;
        // -5 lies outside the loop's range, so a reader that reported success without storing
        // anything would fail the comparison.
        int32_t back = -5;
        ASSERT_TRUE(ReadInputKeyName(name, back)) << name;
        EXPECT_EQ(back, code) << name;
    }
}

// Stands in for the dictionary. It is asked with the display name "Mouse_1", not with IK_LBUTTON,
// and the string is static because the returned pointer must stay valid after the call.
const StringA* Translate(const StringA& key) {
    static const StringA s_left("Left button");
    return key == "Mouse_1" ? &s_left : nullptr;
}

const StringA* Untranslated(const StringA&) {
    return nullptr;
}

TEST(InputNames, DisplayNamesAreTranslatedOnlyWhereFlagged) {
    // Without a dictionary entry a key shows its display name as it stands.
    SetKeyNameTranslator(&Untranslated);
    EXPECT_EQ(GetKeyDisplayName("IK_Q"), "Q");
    EXPECT_EQ(GetKeyDisplayName("IK_BACKSLASH"), "\\");
    EXPECT_EQ(GetKeyDisplayName("IK_LBUTTON"), "Mouse_1");
    EXPECT_TRUE(GetKeyDisplayName("IK_NOSUCHKEY").IsEmpty());
    EXPECT_TRUE(GetKeyDisplayName("").IsEmpty());
    SetKeyNameTranslator(&Translate);
    EXPECT_EQ(GetKeyDisplayName("IK_LBUTTON"), "Left button");
    EXPECT_EQ(GetKeyDisplayName("IK_RBUTTON"), "Mouse_2") << "no entry: the name itself";
    // The translator set here would outlast the test, so it is taken out again for those that
    // follow.
    SetKeyNameTranslator(nullptr);
}

// The shipped bindings name only known commands, keys and behaviours, and
// bind the boat's steering, engine and torpedo launch.
TEST(InputNames, DefaultBindingsFileUsesOnlyKnownNames) {
    // The variable must be set and its path must contain "/tests/". Cutting at the last such part
    // turns /work/tests/data into /work; without it, erase would throw std::out_of_range.
    std::string root = std::getenv("KORVANE_TEST_DATA");
    root.erase(root.rfind("/tests/"));
    std::ifstream file(root + "/gamedata/settings_input.xml");
    ASSERT_TRUE(file) << "gamedata/settings_input.xml";
    std::stringstream text;
    text << file.rdbuf();
    const std::string xml = text.str();
    // Captures the tag and its text. The text may be empty, and elements that carry their value in
    // an attribute do not match.
    const std::regex element("<(id|behaviour|key_[12](?:_[lh])?|shortcut|mouse|joystick)>([^<]*)</");
    int checked = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
        const std::string tag = (*it)[1], name = (*it)[2];
        uint32_t u = 0;
        int32_t i = 0;
        // The tag picks the reader; key_ elements and shortcut both fall through to the key names.
        // An empty key or behaviour counts as known, as these readers accept it.
        const bool known = tag == "id" ? ReadInputCommandName(name, u)
                           : tag == "behaviour" ? ReadInputBehaviourName(name, u)
                           : (tag == "mouse" || tag == "joystick") ? ReadInputSourceName(name, i)
                                                                   : ReadInputKeyName(name, i);
        EXPECT_TRUE(known) << tag << ": " << name;
        ++checked;
    }
    // Without this the test would pass on a file in which the pattern matched nothing.
    EXPECT_GT(checked, 0);
    for (const char* command : {"IUD_NAVAL_TURNING", "IUK_NAVAL_UP_ENGINE_POWER", "IUK_NAVAL_DOWN_ENGINE_POWER",
                                "IUK_WEAPON_LAUNCH_TORPEDO"})
        EXPECT_NE(xml.find(std::string("<id>") + command + "</id>"), std::string::npos) << command;
}

} // namespace
