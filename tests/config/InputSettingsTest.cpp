// The bindings record: names in settings_input.xml, loading with the
// default file as fallback, lookups, rebinding, the command list and saving.
#include "config/InputSettings.h"
#include "core/ObjectIdCounter.h"

#include "FilePermissions.h"
#include "LogCapture.h"
#include "StartupFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

// Numeric codes of IUK_WEAPON_LAUNCH_TORPEDO, IUD_NAVAL_TURNING and IUK_WEAPON_FIRE, in that
// order. Lookups take these numbers, while SetCommandKeys takes the names.
constexpr uint32_t kTorpedo = 12004, kTurning = 12025, kFire = 12000;

// Reads the bindings from the source tree, found by cutting the test data path at its last
// "/tests/". A file that cannot be opened gives an empty string here, and the failure shows only
// in the checks of the calling test.
std::string ShippedBindings() {
    std::string root = std::getenv("KORVANE_TEST_DATA");
    root.erase(root.rfind("/tests/"));
    std::ifstream file(root + "/gamedata/settings_input.xml");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Wraps input_block elements in the two outer levels of a bindings file, so the tests need to
// spell out only the blocks.
std::string Document(const std::string& blocks) {
    return "<?xml version=\"1.0\"?>\n<root><input_setting>" + blocks + "</input_setting></root>\n";
}

// Places a default file and a profile file side by side in the fixture's temporary directory. A
// test chooses which of them exist before it constructs InputSettings, because the constructor
// does the loading.
class InputSettingsTest : public StartupFixture {
protected:
    // Only names the folder, with a trailing slash, and does not create it. Tests that never call
    // WriteProfile therefore start with a profile that has no file.
    StringA ProfileFolder() const { return StringA((m_dir.str() + "/profile/").c_str()); }
    std::filesystem::path ProfileFile() const { return m_dir.path() / "profile" / InputSettings::kFileName; }
    void WriteDefault(const std::string& blocks) const { Write("gamedata/settings_input.xml", Document(blocks)); }
    void WriteProfile(const std::string& blocks) const { Write("profile/settings_input.xml", Document(blocks)); }
};

// Two blocks binding the torpedo launch, one turning axis in each.
const std::string kTwoBlocks =
    "<input_block><name>naval</name>"
    "<key><id>IUK_WEAPON_LAUNCH_TORPEDO</id><key_1>IK_T</key_1><key_2>IK_RBUTTON</key_2></key>"
    "<key><id>IUK_WEAPON_FIRE</id><key_1>IK_SPACE</key_1><shortcut>IK_F</shortcut></key>"
    "<deflection><id>IUD_NAVAL_TURNING</id><key_1_l>IK_A</key_1_l><key_1_h>IK_RIGHT</key_1_h></deflection>"
    "</input_block>"
    "<input_block><name>System</name>"
    "<key><id>IUK_WEAPON_LAUNCH_TORPEDO</id><key_1>IK_Y</key_1></key>"
    "<deflection><id>IUD_NAVAL_TURNING</id><key_1_h>IK_L</key_1_h><key_2_h>IK_K</key_2_h></deflection>"
    "</input_block>"
    "<input_block><name>system</name><key><id>IUK_SYS_ESCAPE</id><key_1>IK_ESCAPE</key_1></key></input_block>";

// Each case changes a key and an axis binding, saves both to text and loads that text into new
// objects. Checking the text as well as the reloaded fields separates a value that was never
// written from one that was written but not read.
TEST_F(InputSettingsTest, BindingFieldsAreWrittenByNameAndReadBack) {
    // The set function receives the objects to be saved, the check function the ones loaded back.
    // A null in written or notWritten skips that search.
    struct Case {
        const char* name;
        std::function<void(INPUT_KEY&, INPUT_DEFLECTION&)> set;
        const char* written;      // expected in the file, or null
        const char* notWritten;   // must not be in the file, or null
        std::function<void(const INPUT_KEY&, const INPUT_DEFLECTION&)> check;
    };
    const std::vector<Case> cases = {
        {"notify alone writes no behaviour", [](INPUT_KEY&, INPUT_DEFLECTION&) {},
         nullptr, "<behaviour>", [](const INPUT_KEY& k, const INPUT_DEFLECTION&) { EXPECT_EQ(k.m_dwBehaviour, IB_NOTIFY); }},
        {"no flag at all has a name", [](INPUT_KEY& k, INPUT_DEFLECTION&) { k.m_dwBehaviour = IB_COMMMON; },
         "<behaviour>IB_COMMMON</behaviour>", nullptr,
         [](const INPUT_KEY& k, const INPUT_DEFLECTION&) { EXPECT_EQ(k.m_dwBehaviour, IB_COMMMON); }},
        {"sticky alone", [](INPUT_KEY& k, INPUT_DEFLECTION&) { k.m_dwBehaviour = IB_STICKY; },
         "<behaviour>IB_STICKY</behaviour>", nullptr,
         [](const INPUT_KEY& k, const INPUT_DEFLECTION&) { EXPECT_EQ(k.m_dwBehaviour, IB_STICKY); }},
        {"an unnamed combination reads as notify",
         [](INPUT_KEY& k, INPUT_DEFLECTION&) { k.m_dwBehaviour = IB_NOTIFY | IB_STICKY; }, nullptr, "<behaviour>",
         [](const INPUT_KEY& k, const INPUT_DEFLECTION&) { EXPECT_EQ(k.m_dwBehaviour, IB_NOTIFY); }},
        {"a named combination", [](INPUT_KEY&, INPUT_DEFLECTION& d) { d.m_dwBehaviour = IB_NOTIFY | IB_JREVERSED; },
         "<behaviour>IB_NOTIFY|IB_JREVERSED</behaviour>", nullptr,
         [](const INPUT_KEY&, const INPUT_DEFLECTION& d) { EXPECT_EQ(d.m_dwBehaviour, IB_NOTIFY | IB_JREVERSED); }},
        {"a shared key value writes its first name", [](INPUT_KEY& k, INPUT_DEFLECTION&) { k.m_nKey1 = 14; },
         "<key_1>IK_BACK</key_1>", "IK_BACKSPACE",
         [](const INPUT_KEY& k, const INPUT_DEFLECTION&) { EXPECT_EQ(k.m_nKey1, 14); }},
        {"a key without a name is dropped",
         [](INPUT_KEY& k, INPUT_DEFLECTION&) {
             // Neither 1003 nor 2000 has a name, so there is nothing to write for them. The file
             // says nothing about the two fields and they come back as INPUT_NONE, which means
             // such a binding is lost by saving.
             k.m_nKey2 = 1003;
             k.m_nShortcut = 2000;
         },
         nullptr, "<key_2>",
         [](const INPUT_KEY& k, const INPUT_DEFLECTION&) {
             EXPECT_EQ(k.m_nKey2, INPUT_NONE);
             EXPECT_EQ(k.m_nShortcut, INPUT_NONE);
         }},
        {"command and shortcut",
         [](INPUT_KEY& k, INPUT_DEFLECTION&) {
             k.m_dwCommand = kTorpedo;
             k.m_nShortcut = 1000;
         },
         "<id>IUK_WEAPON_LAUNCH_TORPEDO</id>", nullptr,
         [](const INPUT_KEY& k, const INPUT_DEFLECTION&) {
             EXPECT_EQ(k.m_dwCommand, kTorpedo);
             EXPECT_EQ(k.m_nShortcut, 1000);
         }},
        {"a zero value and down flags are not written", [](INPUT_KEY&, INPUT_DEFLECTION&) {}, nullptr, "<value",
         [](const INPUT_KEY&, const INPUT_DEFLECTION& d) {
             // The search text "<value" is left open at the end so that it finds the element
             // whatever attributes follow.
             EXPECT_EQ(d.m_fValue, 0.0f);
             EXPECT_EQ(d.m_nDownL, 0);
         }},
        {"value and down flag",
         [](INPUT_KEY&, INPUT_DEFLECTION& d) {
             // -0.5 has an exact binary form, so the comparison after the trip through text can be
             // exact. Only the low flag is set, which shows that the two down flags are stored
             // independently.
             d.m_fValue = -0.5f;
             d.m_nDownL = 1;
         },
         "<down_l val=\"1\"", nullptr,
         [](const INPUT_KEY&, const INPUT_DEFLECTION& d) {
             EXPECT_EQ(d.m_fValue, -0.5f);
             EXPECT_EQ(d.m_nDownL, 1);
             EXPECT_EQ(d.m_nDownH, 0);
         }},
        {"sources: the second slider has no name",
         [](INPUT_KEY&, INPUT_DEFLECTION& d) {
             // An axis source with a name survives, while the slider one past IJOYSTICK_SLIDER0 is
             // dropped and reads back as INPUT_NONE, just like a key without a name.
             d.m_nMouse = IMOUSE_AXISZ;
             d.m_nJoystick = IJOYSTICK_SLIDER0 + 1;
         },
         "<mouse>IMOUSE_AXISZ</mouse>", "<joystick>",
         [](const INPUT_KEY&, const INPUT_DEFLECTION& d) {
             EXPECT_EQ(d.m_nMouse, IMOUSE_AXISZ);
             EXPECT_EQ(d.m_nJoystick, INPUT_NONE);
         }},
        {"four keys of an axis",
         [](INPUT_KEY&, INPUT_DEFLECTION& d) {
             // Four different codes are used, so that a mix-up between the first and second pair
             // or between the low and high side would show. 205 is the one looked for in the text,
             // as IK_RIGHT.
             d.m_dwCommand = kTurning;
             d.m_nKey1L = 30;
             d.m_nKey1H = 32;
             d.m_nKey2L = 203;
             d.m_nKey2H = 205;
         },
         "<key_2_h>IK_RIGHT</key_2_h>", nullptr,
         [](const INPUT_KEY&, const INPUT_DEFLECTION& d) {
             EXPECT_EQ(d.m_dwCommand, kTurning);
             EXPECT_EQ(d.m_nKey1L, 30);
             EXPECT_EQ(d.m_nKey1H, 32);
             EXPECT_EQ(d.m_nKey2L, 203);
             EXPECT_EQ(d.m_nKey2H, 205);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As bindings read from a file start: notify, unless the case says.
        INPUT_KEY key;
        INPUT_DEFLECTION deflection;
        key.m_dwBehaviour = deflection.m_dwBehaviour = IB_NOTIFY;
        c.set(key, deflection);
        // Both texts are joined for searching, so a notWritten pattern must be absent from the key
        // and from the axis. The cases that forbid "<behaviour>" rely on the untouched axis being
        // at IB_NOTIFY, which writes none.
        const std::string text = std::string(key.SaveToString().c_str()) + deflection.SaveToString().c_str();
        if (c.written) {
            EXPECT_NE(text.find(c.written), std::string::npos) << text;
        }
        if (c.notWritten) {
            EXPECT_EQ(text.find(c.notWritten), std::string::npos) << text;
        }
        INPUT_KEY keyBack;
        INPUT_DEFLECTION deflectionBack;
        // Each object is loaded from its own saved text, because the joined string holds two
        // documents.
        keyBack.LoadFromString(key.SaveToString().c_str());
        deflectionBack.LoadFromString(deflection.SaveToString().c_str());
        c.check(keyBack, deflectionBack);
    }
}

// A name that cannot be resolved costs only its own field. It is reported in the log with its text
// in quotes, and the remaining fields are still read.
TEST_F(InputSettingsTest, UnknownNamesKeepTheDefaultsAndAreLogged) {
    // Has to exist before the load, since the messages checked below are produced while loading.
    testsupport::LogCapture log;
    INPUT_KEY key;
    key.LoadFromString("<root><id>IUK_NO_SUCH</id><behaviour>IB_NOTIFY|IB_STICKY</behaviour>"
                       "<key_1>ik_space</key_1><key_2>IK_SPACE</key_2></root>");
    EXPECT_EQ(key.m_dwCommand, 0xFFFFFFFFu);
    // An unknown behaviour and a missing one end differently: the refused combination leaves
    // IB_COMMMON, while an absent element reads as IB_NOTIFY, as the axis below shows.
    EXPECT_EQ(key.m_dwBehaviour, IB_COMMMON);
    EXPECT_EQ(key.m_nKey1, INPUT_NONE) << "names are case-sensitive";
    // The valid name comes after three bad ones, which proves that loading did not stop at the
    // first of them.
    EXPECT_EQ(key.m_nKey2, 57);
    EXPECT_TRUE(log.Contains("'IUK_NO_SUCH'"));
    EXPECT_TRUE(log.Contains("'ik_space'"));

    INPUT_DEFLECTION deflection;
    // Set beforehand to show what "default" means here: the unknown name resets the source to
    // INPUT_NONE and does not keep the value the object held before the load.
    deflection.m_nMouse = IMOUSE_AXISX;
    deflection.LoadFromString("<root><mouse>IMOUSE_AXISW</mouse></root>");
    EXPECT_EQ(deflection.m_nMouse, INPUT_NONE);
    EXPECT_EQ(deflection.m_dwBehaviour, IB_NOTIFY) << "a missing behaviour reads as notify";
}

// The same default file stays in place while the profile and the constructor arguments change, so
// the name of the first block tells which file was used.
TEST_F(InputSettingsTest, ProfileFileIsPreferredAndTheDefaultFileIsTheFallback) {
    WriteDefault("<input_block><name>shipped</name></input_block>");
    // Returns a copied std::string, so the result remains valid after the temporary InputSettings
    // passed in by the checks below is destroyed. An empty block list gives an empty name instead
    // of an access to element 0.
    const auto firstName = [](const InputSettings& s) {
        return s.input_setting.input_block.IsEmpty() ? std::string() : s.input_setting.input_block[0].m_sName.c_str();
    };
    EXPECT_EQ(firstName(InputSettings(ProfileFolder())), "shipped") << "the profile has no file";
    EXPECT_EQ(firstName(InputSettings(StringA())), "shipped") << "no profile";
    WriteProfile("<input_block><name>player</name></input_block>");
    EXPECT_EQ(firstName(InputSettings(ProfileFolder())), "player");
    // The second argument asks for the default bindings even though the profile file now exists.
    EXPECT_EQ(firstName(InputSettings(ProfileFolder(), true)), "shipped") << "defaults asked for";

    std::filesystem::remove(m_dir.path() / "gamedata" / "settings_input.xml");
    // With the default file gone too there is nothing left to fall back to, and the result is an
    // empty block list, not an exception.
    EXPECT_TRUE(InputSettings(StringA(), true).input_setting.input_block.IsEmpty());
}

// Three kinds of failure are told apart. A file that does not parse is kept under a .damaged name,
// one that parses but holds no blocks is merely passed over, and one that may not be read is left
// alone and also blocks saving.
TEST_F(InputSettingsTest, UnusableProfileFileFallsBackToTheDefaultBindings) {
    namespace fs = std::filesystem;
    WriteDefault("<input_block><name>shipped</name></input_block>");
    // keptAside says whether the .damaged copy must exist afterwards. The case without blocks has
    // it false, because that file is well formed and only lacks content.
    const struct {
        const char* name;
        const char* text;
        bool unreadable;
        const char* logged;
        bool keptAside;
    } cases[] = {
        {"cut short", "<root><input_setting><input_block><name>cut", false, "could not be read; it was kept as", true},
        {"empty", "", false, "could not be read; it was kept as", true},
        {"no blocks", "<root><input_setting/></root>", false, "hold no binding blocks", false},
        {"not readable", "<root><input_setting><input_block><name>mine</name></input_block></input_setting></root>",
         true, "cannot be read (Permission denied)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left. Otherwise an older .damaged file would still be
        // there for the cases that expect none.
        fs::remove_all(m_dir.path() / "profile");
        Write("profile/settings_input.xml", c.text);
        testsupport::LogCapture log;
        testsupport::ScopedFilePermissions permissions;
        if (c.unreadable) {
            // Some processes can read a file whatever its permission bits say, and then this case
            // cannot be produced. Only this pass of the loop is skipped; GTEST_SKIP would leave
            // the whole test.
            if (!permissions.Active()) {
                std::cout << "[ SKIPPED  ] " << c.name << ": file permissions cannot apply to this process\n";
                continue;
            }
            // Must follow the Write above and come before the constructor, which is what tries to
            // open the file.
            fs::permissions(ProfileFile(), fs::perms::none);
        }
        InputSettings settings(ProfileFolder());
        ASSERT_EQ(settings.input_setting.input_block.GetSize(), 1u);
        EXPECT_STREQ(settings.input_setting.input_block[0].m_sName.c_str(), "shipped");
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(fs::exists(m_dir.path() / "profile/settings_input.xml.damaged"), c.keptAside);
        // The copy must hold the player's original text unchanged, so that it can still be
        // repaired by hand.
        if (c.keptAside)
            EXPECT_EQ(testsupport::readFile(m_dir.path() / "profile/settings_input.xml.damaged"), c.text);
        // A file the player may not read is never replaced; the others are.
        EXPECT_EQ(settings.Save(), !c.unreadable);
        if (c.unreadable) {
            // The test needs read access again to confirm that the refused Save left the content
            // alone.
            fs::permissions(ProfileFile(), fs::perms::owner_all);
            EXPECT_EQ(testsupport::readFile(ProfileFile()), c.text);
        }
    }
}

// Channels are not taken from the file: each loaded block draws the next id from the shared
// counter, in file order.
TEST_F(InputSettingsTest, LoadedBlocksTakeFreshChannelsAndTheFileDeviceMask) {
    WriteDefault(kTwoBlocks);
    // Restarted before the constructor runs so that the ids are predictable. The three blocks get
    // 5000, 5001 and 5002.
    ObjectIdCounter::Restart(5000);
    InputSettings settings(StringA(), true);
    const ARRAY<INPUT_BLOCK>& blocks = settings.input_setting.input_block;
    ASSERT_EQ(blocks.GetSize(), 3u);
    for (uint32_t i = 0; i < blocks.GetSize(); ++i) {
        EXPECT_EQ(blocks[i].m_dwChannel, 5000 + i);
        EXPECT_EQ(blocks[i].m_dwDeviceMask, INPUT_BLOCK::kLoadedDeviceMask);
    }
    EXPECT_EQ(blocks[0].m_aKey.GetSize(), 2u);
    // The second key binding of the first block is the fire command, whose shortcut IK_F has the
    // code 33.
    EXPECT_EQ(blocks[0].m_aKey[1].m_nShortcut, 33);
    EXPECT_EQ(blocks[0].m_aDeflection.GetSize(), 1u);
    // The counter is shared state, so it is set back for the tests that run later.
    ObjectIdCounter::Restart();
}

// Copies the real bindings into the temporary game data and leaves the profile empty, so the
// fallback path loads them. A change to the shipped torpedo keys or to the steering axis has to be
// repeated in these expectations.
TEST_F(InputSettingsTest, ShippedBindingsLoadWithTheTorpedoLaunchBound) {
    Write("gamedata/settings_input.xml", ShippedBindings());
    InputSettings settings(ProfileFolder());
    const InputSettings::KeyPair keys = settings.GetCommandKeys(kTorpedo);
    EXPECT_NE(keys.first, INPUT_NONE);
    EXPECT_EQ(keys, InputSettings::KeyPair(20, 1001)) << "IK_T and the right mouse button";
    const INPUT_BLOCK* pNaval = settings.FindBlock("naval");
    ASSERT_NE(pNaval, nullptr);
    ASSERT_EQ(pNaval->m_aDeflection.GetSize(), 1u);
    EXPECT_EQ(pNaval->m_aDeflection[0].m_dwCommand, kTurning);
    EXPECT_EQ(pNaval->m_aDeflection[0].m_dwBehaviour, IB_NOTIFY | IB_KPOGRESSIVE);
}

// Two of the blocks differ only in case, "System" and "system", so a lookup that ignored case
// would return the wrong one. The remaining names cover a prefix, a trailing space and the empty
// string.
TEST_F(InputSettingsTest, FindBlockMatchesTheWholeNameExactly) {
    WriteDefault(kTwoBlocks);
    InputSettings settings(StringA(), true);
    const struct {
        const char* name;
        int index;   // -1: none
    } cases[] = {{"naval", 0}, {"System", 1}, {"system", 2}, {"SYSTEM", -1}, {"nav", -1}, {"naval ", -1}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Addresses are compared, which requires FindBlock to return the element inside the array
        // and not a copy. The index is converted to unsigned only after the negative marker has
        // been ruled out.
        const INPUT_BLOCK* pExpected = c.index < 0 ? nullptr : &settings.input_setting.input_block[uint32_t(c.index)];
        EXPECT_EQ(settings.FindBlock(c.name), pExpected);
    }
}

// The torpedo command is bound in the first two blocks, to IK_T with the right button and to IK_Y.
// The lookup returns the first binding, 20 and 1001, and remembers it.
TEST_F(InputSettingsTest, CommandKeysComeFromTheFirstBindingAndStayUntilARebinding) {
    WriteDefault(kTwoBlocks);
    InputSettings settings(StringA(), true);
    EXPECT_EQ(settings.GetCommandKeys(kTorpedo), InputSettings::KeyPair(20, 1001));
    EXPECT_EQ(settings.GetCommandKeys(kTurning), InputSettings::KeyPair(-1, -1)) << "axis bindings are not searched";
    EXPECT_EQ(settings.GetCommandKeys(12345), InputSettings::KeyPair(-1, -1));

    // Changed behind its back, the remembered pair stands...
    settings.input_setting.input_block[0].m_aKey[0].m_nKey1 = 44;
    EXPECT_EQ(settings.GetCommandKeys(kTorpedo), InputSettings::KeyPair(20, 1001));
    // ...until a rebinding empties the cache.
    settings.SetCommandKeys("IUK_WEAPON_FIRE", "IK_G", "");
    // The rebinding concerned the fire command, yet the torpedo pair is refreshed as well: the
    // whole cache is dropped, not just the entry of the changed command. Code that edits the
    // fields directly gets no such refresh.
    EXPECT_EQ(settings.GetCommandKeys(kTorpedo), InputSettings::KeyPair(44, 1001));
    EXPECT_EQ(settings.GetCommandKeys(kFire), InputSettings::KeyPair(34, -1));
}

// Command names carry an optional sign for axis bindings: "+" addresses the high side and "-" the
// low side, and the two key arguments fill the first and second key of that side.
TEST_F(InputSettingsTest, RebindingSetsTheFirstMatchingBindingOfEveryBlock) {
    WriteDefault(kTwoBlocks);
    InputSettings settings(StringA(), true);
    ARRAY<INPUT_BLOCK>& blocks = settings.input_setting.input_block;

    settings.SetCommandKeys("+IUD_NAVAL_TURNING", "IK_D", "");
    // The third block has no axis, so only the first two are looked at. In the second one the high
    // side held IK_L and IK_K; IK_L becomes 32, and the empty second argument clears IK_K.
    for (const uint32_t i : {0u, 1u}) {
        const INPUT_DEFLECTION& d = blocks[i].m_aDeflection[0];
        EXPECT_EQ(d.m_nKey1H, 32);
        EXPECT_EQ(d.m_nKey2H, INPUT_NONE);
    }
    EXPECT_EQ(blocks[0].m_aDeflection[0].m_nKey1L, 30) << "the lowering side is untouched";

    settings.SetCommandKeys("-IUD_NAVAL_TURNING", "IK_NOSUCHKEY", "IK_LEFT");
    // The 0 comes from the key code lookup, which reserves -1 for an empty name. A misspelt key
    // therefore replaces the old binding and does not leave it in place.
    EXPECT_EQ(blocks[1].m_aDeflection[0].m_nKey1L, 0) << "an unknown key name gives 0";
    EXPECT_EQ(blocks[1].m_aDeflection[0].m_nKey2L, 203);

    settings.SetCommandKeys("IUK_WEAPON_LAUNCH_TORPEDO", "IK_Q", "IK_E");
    // IK_Q is 16 and IK_E is 18. Checking one key in each block is enough to show that the
    // rebinding did not stop at the first block with the command.
    EXPECT_EQ(blocks[0].m_aKey[0].m_nKey1, 16);
    EXPECT_EQ(blocks[1].m_aKey[0].m_nKey2, 18);
    settings.SetCommandKeys("IUK_WEAPON_FIRE", "IK_Z", "");
    EXPECT_EQ(blocks[0].m_aKey[1].m_nShortcut, 33) << "the shortcut is never changed";

    settings.SetCommandKeys("IUK_NO_SUCH", "IK_X", "IK_X");
    // A sign with no command after it is treated like an unknown command.
    settings.SetCommandKeys("+", "IK_X", "IK_X");
    // The values expected here are those of the earlier rebindings, 16 from IK_Q and 32 from IK_D.
    EXPECT_EQ(blocks[0].m_aKey[0].m_nKey1, 16) << "unknown commands bind nothing";
    EXPECT_EQ(blocks[0].m_aDeflection[0].m_nKey1H, 32);
}

// The exclusion goes by the exact name "system". The block called "System" stays in the list, so
// two groups come out of three blocks.
TEST_F(InputSettingsTest, CommandListLeavesOutTheSystemBlock) {
    WriteDefault(kTwoBlocks);
    InputSettings settings(StringA(), true);
    ARRAY<InputCommandGroup> groups;
    // An entry left from earlier use must disappear, so the list is emptied before it is filled.
    groups.AddNew()->m_sBlockName = "stale";
    settings.BuildCommandList(groups, false);
    ASSERT_EQ(groups.GetSize(), 2u);
    EXPECT_EQ(groups[0].m_sBlockName, "naval");
    EXPECT_EQ(groups[1].m_sBlockName, "System");

    // This reference points into the groups array and is not used after the second
    // BuildCommandList call, which fills that array anew.
    const ARRAY<InputCommandRow>& rows = groups[0].m_aRows;
    // Axis bindings come before key bindings, although the file lists the keys first. An axis
    // takes two rows, the low side with "-" and then the high side with "+", in the same notation
    // that SetCommandKeys accepts.
    const struct {
        const char* command;
        const char* key1;
        const char* key2;
        const char* shortcut;
    } expected[] = {
        {"-IUD_NAVAL_TURNING", "IK_A", "", ""},
        {"+IUD_NAVAL_TURNING", "IK_RIGHT", "", ""},
        {"IUK_WEAPON_LAUNCH_TORPEDO", "IK_T", "IK_RBUTTON", ""},
        {"IUK_WEAPON_FIRE", "IK_SPACE", "", "IK_F"},
    };
    // Fatal on purpose, because the loop below indexes expected by the row count.
    ASSERT_EQ(rows.GetSize(), std::size(expected));
    for (uint32_t i = 0; i < rows.GetSize(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rows[i].m_sCaption.IsEmpty());
        EXPECT_EQ(rows[i].m_sCommand, expected[i].command);
        EXPECT_EQ(rows[i].m_sKey1, expected[i].key1);
        EXPECT_EQ(rows[i].m_sKey2, expected[i].key2);
        EXPECT_EQ(rows[i].m_sShortcut, expected[i].shortcut);
    }

    settings.BuildCommandList(groups, true);
    ASSERT_EQ(groups.GetSize(), 2u);
    // Of the four rows only the fire command has a shortcut, so three remain.
    EXPECT_EQ(groups[0].m_aRows.GetSize(), 3u) << "the binding with a shortcut is hidden";
}

// Loads the defaults, changes them both through SetCommandKeys and directly in the fields, then
// saves, loads and saves again. Equal bytes at the end show that nothing drifts when a player's
// file is rewritten.
TEST_F(InputSettingsTest, SavedFileLoadsBackAndSavesAgainByteForByte) {
    WriteDefault(kTwoBlocks);
    InputSettings settings(ProfileFolder());
    // IK_BACKSPACE is an alias of IK_BACK. Both stand for 14, so the file gets the first name and
    // the alias is not preserved.
    settings.SetCommandKeys("IUK_WEAPON_LAUNCH_TORPEDO", "IK_BACKSPACE", "IK_MBUTTON");
    settings.input_setting.input_block[0].m_aKey[1].m_dwBehaviour = IB_STICKY;
    settings.input_setting.input_block[0].m_aDeflection[0].m_nDownH = 1;
    // Only the gamedata folder has been written so far, so Save has to create the profile folder
    // before it can write.
    ASSERT_TRUE(settings.Save()) << "the profile folder is created";
    const std::string first = testsupport::readFile(ProfileFile());
    EXPECT_NE(first.find("<key_1>IK_BACK</key_1>"), std::string::npos) << first;

    // The same arguments as before now find the saved profile file, so the defaults are no longer
    // used.
    InputSettings loaded(ProfileFolder());
    EXPECT_EQ(loaded.GetCommandKeys(kTorpedo), InputSettings::KeyPair(14, 1002));
    EXPECT_EQ(loaded.input_setting.input_block[0].m_aKey[1].m_dwBehaviour, IB_STICKY);
    EXPECT_EQ(loaded.input_setting.input_block[0].m_aDeflection[0].m_nDownH, 1);
    EXPECT_EQ(loaded.input_setting.input_block.GetSize(), 3u);
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(testsupport::readFile(ProfileFile()), first);
}

// Save returns false in both situations, with no folder to write to and with a folder that cannot
// be created.
TEST_F(InputSettingsTest, SaveFailuresAreReportedAndLeaveTheFiles) {
    WriteDefault(kTwoBlocks);
    // Taken before the attempt, to prove that a record loaded from the default file does not write
    // back over it when there is no profile.
    const std::string shipped = testsupport::readFile(m_dir.path() / "gamedata" / "settings_input.xml");
    testsupport::LogCapture log;
    InputSettings noProfile(StringA(), true);
    EXPECT_FALSE(noProfile.Save());
    EXPECT_EQ(testsupport::readFile(m_dir.path() / "gamedata" / "settings_input.xml"), shipped);

    // A file where the profile folder should be.
    Write("blocked", "x");
    // Constructing still works, since the bindings fall back to the default file. The path runs
    // through a regular file, so no folder can be made there and Save must fail.
    InputSettings blocked(StringA((m_dir.str() + "/blocked/").c_str()));
    EXPECT_FALSE(blocked.Save());
    EXPECT_TRUE(log.Contains("settings_input.xml"));
}

} // namespace
