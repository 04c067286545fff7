// The command list as the key table numbers it, and the rule that puts a key
// on one command at most.
#include "menu/CommandKeyRows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace rows = Gui::CommandKeyRows;
using KeyPair = std::pair<std::string, std::string>;

// Group "a" with commands A1 (F, G), A2 (H); group "b" with B1 (J, K), B2 (none).
ARRAY<InputCommandGroup> TwoGroups()
{
    ARRAY<InputCommandGroup> groups;
    auto add = [](InputCommandGroup& group, const char* command, const char* key1, const char* key2) {
        InputCommandRow row;
        row.m_sCommand = command;
        row.m_sKey1 = key1;
        row.m_sKey2 = key2;
        group.m_aRows.Add(row);
    };
    // Group a is filled completely before the second AddNew, so no reference into the array is
    // used after the array has grown.
    InputCommandGroup& a = *groups.AddNew();
    a.m_sBlockName = "a";
    add(a, "A1", "F", "G");
    add(a, "A2", "H", "");
    InputCommandGroup& b = *groups.AddNew();
    b.m_sBlockName = "b";
    add(b, "B1", "J", "K");
    add(b, "B2", "", "");
    return groups;
}

// Three header rows come before each group's commands. Group a has headers at 0 to 2 and commands
// at 3 and 4; group b has headers at 5 to 7 and commands at 8 and 9. Adding a command to TwoGroups
// shifts the rows after it, and these numbers must follow.
constexpr int32_t kA1 = 3, kA2 = 4, kB1 = 8, kB2 = 9;

// A row without a command gives a pair of dashes, which keeps it apart from a command that has no
// keys and gives two empty strings.
KeyPair KeysAt(ARRAY<InputCommandGroup>& groups, int32_t row)
{
    const InputCommandRow* pRow = rows::CommandAt(groups, row);
    return pRow ? KeyPair{pRow->m_sKey1.c_str(), pRow->m_sKey2.c_str()} : KeyPair{"-", "-"};
}

TEST(CommandKeyRowsTest, EveryGroupTakesThreeHeaderRowsBeforeItsCommands)
{
    ARRAY<InputCommandGroup> groups = TwoGroups();
    EXPECT_EQ(rows::RowCount(groups), 10u);
    // The rows are picked at the borders: one before the table, the first and last header of group
    // a, both headers' ends of group b, and row 10, one past the last command.
    const struct {
        int32_t row;
        const char* command;
    } expected[] = {{-1, nullptr}, {0, nullptr}, {2, nullptr}, {kA1, "A1"}, {kA2, "A2"}, {5, nullptr},
                    {7, nullptr},  {kB1, "B1"},  {kB2, "B2"},  {10, nullptr}};
    for (const auto& e : expected) {
        const InputCommandRow* pRow = rows::CommandAt(groups, e.row);
        EXPECT_EQ(pRow ? std::string(pRow->m_sCommand.c_str()) : "(none)", e.command ? e.command : "(none)")
            << "row " << e.row;
    }
}

TEST(CommandKeyRowsTest, BindingPutsTheKeyOnOneCommandOnly)
{
    // Here bound is what the asked row holds afterwards, and others lists the commands that lose
    // the key. Binding J to B2 takes it from B1, whose K moves up to give K and nothing, and
    // reports row 8. Binding Q to A1 drops its own G, which is not reported, since taken names
    // other commands.
    const struct {
        const char* name;
        int32_t row;
        bool second;
        const char* key;
        KeyPair bound;
        std::vector<std::pair<int32_t, KeyPair>> others;
    } cases[] = {
        {"first place: the old first moves second, the old second goes", kA1, false, "Q", {"Q", "F"}, {}},
        {"second place beside a first key", kA2, true, "Q", {"H", "Q"}, {}},
        {"second place asked on an unbound row takes the first", kB2, true, "Q", {"Q", ""}, {}},
        {"another's first key: its second moves up", kB2, false, "J", {"J", ""}, {{kB1, {"K", ""}}}},
        {"another's only key: it is left unbound", kA1, true, "H", {"F", "H"}, {{kA2, {"", ""}}}},
        {"another's second key", kA2, true, "G", {"H", "G"}, {{kA1, {"F", ""}}}},
        {"a key of another group", kA2, true, "K", {"H", "K"}, {{kB1, {"J", ""}}}},
    };
    for (const auto& c : cases) {
        // Each case starts from fresh groups, because a binding changes the list it is given.
        ARRAY<InputCommandGroup> groups = TwoGroups();
        std::vector<int32_t> taken;
        EXPECT_TRUE(rows::BindKey(groups, c.row, c.second, StringA(c.key), taken)) << c.name;
        EXPECT_EQ(KeysAt(groups, c.row), c.bound) << c.name;
        std::vector<int32_t> expectedTaken;
        // The same list serves two checks: the keys left on each losing command, and the exact
        // rows in taken. Rows in a case must therefore stand in the order BindKey reports them.
        for (const auto& [row, keys] : c.others) {
            EXPECT_EQ(KeysAt(groups, row), keys) << c.name;
            expectedTaken.push_back(row);
        }
        EXPECT_EQ(taken, expectedTaken) << c.name;
        // Nobody else holds the key.
        for (int32_t row = 0; row < int32_t(rows::RowCount(groups)); ++row)
            if (row != c.row && rows::CommandAt(groups, row)) {
                // The pair holds std::string, so these comparisons look at the text of the keys
                // and not at pointers.
                EXPECT_TRUE(KeysAt(groups, row).first != c.key && KeysAt(groups, row).second != c.key)
                    << c.name << " row " << row;
            }
    }
}

TEST(CommandKeyRowsTest, NothingChangesForAHeldKeyAHeaderRowOrNoKey)
{
    // Each of these requests must be refused with false and an empty taken list. Row 1 is a header
    // of group a, while -1 and 10 lie just outside the table.
    const struct {
        const char* name;
        int32_t row;
        bool second;
        const char* key;
    } cases[] = {
        {"the row's first key", kA1, false, "F"},  {"the row's second key", kA1, true, "G"},
        {"a header row", 1, false, "Q"},           {"past the table", 10, false, "Q"},
        {"no row", -1, false, "Q"},                {"an empty key", kA2, false, ""},
    };
    for (const auto& c : cases) {
        ARRAY<InputCommandGroup> groups = TwoGroups();
        std::vector<int32_t> taken;
        EXPECT_FALSE(rows::BindKey(groups, c.row, c.second, StringA(c.key), taken)) << c.name;
        EXPECT_TRUE(taken.empty()) << c.name;
        const ARRAY<InputCommandGroup> untouched = TwoGroups();
        for (int32_t row = 0; row < 10; ++row)
            if (const InputCommandRow* pRow = rows::CommandAt(untouched, row)) {
                // KeysAt takes a list it may modify, which the const reference copy cannot be, so
                // the expected pair is built here from the const row.
                EXPECT_EQ(KeysAt(groups, row), KeyPair(pRow->m_sKey1.c_str(), pRow->m_sKey2.c_str())) << c.name;
            }
    }
}

TEST(CommandKeyRowsTest, UnboundMeansSomeCommandWithoutAFirstKey)
{
    ARRAY<InputCommandGroup> groups = TwoGroups();
    EXPECT_TRUE(rows::HasUnbound(groups));
    // CommandAt points into the list itself, so this write binds B2, the one command TwoGroups
    // leaves without a first key, and skips the rules of BindKey.
    rows::CommandAt(groups, kB2)->m_sKey1 = "Q";
    EXPECT_FALSE(rows::HasUnbound(groups));
    // A1 keeps G as its second key, a state BindKey avoids by moving a second key up.
    rows::CommandAt(groups, kA1)->m_sKey1 = StringA();
    EXPECT_TRUE(rows::HasUnbound(groups)) << "a second key alone does not bind a command";
    EXPECT_FALSE(rows::HasUnbound(ARRAY<InputCommandGroup>()));
}

} // namespace
