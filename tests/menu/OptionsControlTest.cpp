// The CONTROL page on the framework's options screen: the key table's rows,
// the capture by clicks, keys and mouse buttons, a key taken from the other
// commands, the unbound check that blocks ACCEPT, and ACCEPT writing only
// the rows changed and the mouse settings.
#include "OptionsPagesFixture.h"

#include "config/InputNames.h"
#include "gui/Checkbox.h"
#include "gui/ListContainer.h"
#include "gui/SliderBar.h"
#include "gui/ToggleButton.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace optionspages;
using Gui::COptionsMenu;

// Codes handed to PressKey. The tests look for the result under the key's name, so pressing 30 has
// to bind IK_A.
constexpr uint32_t kKeyA = 30, kKeyF = 33, kKeyR = 19, kKeyT = 20, kKeyY = 21, kKeyK = 37;
// Three keys that a waiting row must refuse.
constexpr uint32_t kEscape = 1, kLeftCtrl = 29, kRightCtrl = 157;

// A binding can be read in three places, and the helpers keep them apart: Keys() reads the
// screen's working list, Shown() the text in the table's cells, and Saved() the profile's file.
// Before ACCEPT the first two may differ from the third.
class OptionsControlTest : public OptionsPages {
public:
    Gui::TableBox& Table() { return *Menu().keyTable(); }
    // The keys a row holds, as key names.
    std::pair<std::string, std::string> Keys(int32_t row)
    {
        // Counts table rows as the screen lays them out: each group takes three header rows, then
        // one row per command. The first command of the first group is therefore on row 3.
        for (int32_t r = 0; const InputCommandGroup& group : Menu().commandList()) {
            r += 3;
            for (const InputCommandRow& command : group.m_aRows) {
                if (r == row)
                    return {command.m_sKey1.c_str(), command.m_sKey2.c_str()};
                ++r;
            }
        }
        ADD_FAILURE() << "no command on row " << row;
        // Reached for a header row or one past the end. The test has already failed by then, and
        // the empty pair only lets it finish.
        return {};
    }
    std::pair<std::string, std::string> Shown(int32_t row)
    {
        return {Menu().keyCellText(row, 0).c_str(), Menu().keyCellText(row, 1).c_str()};
    }
    static std::string Display(const char* pszKeyName) { return GetKeyDisplayName(pszKeyName).c_str(); }
    // Two clicks on a cell (table columns: name, first key, second key): the
    // row is selected, then waits for a key.
    void StartCapture(int32_t row, uint32_t column)
    {
        ClickCell(Table(), row, column);
        ClickCell(Table(), row, column);
        ASSERT_TRUE(Menu().isCapturing());
    }
    // The live bindings as read again from the profile's file.
    InputSettings Saved() { return InputSettings(Link::Folder()); }
};

TEST_F(OptionsControlTest, TableShowsEachGroupUnderThreeHeaderRowsAndNoSystemBlock)
{
    COptionsMenu& menu = Open(COptionsMenu::kControlTab);
    ASSERT_EQ(menu.commandList().GetSize(), 2u) << "the system block is left out";
    // Two groups with three header rows each, holding three and two commands: 3 + 3 + 3 + 2 = 11.
    EXPECT_EQ(Table().getRowCount(), 11u);
    const Gui::ListContainer& list = *Table().getList();
    const struct {
        int32_t row;
        bool disabled;
        std::string first, second;
    } rows[] = {
        {1, true, "", ""},  // the group's name cannot be selected
        {kFireRow, false, Display("IK_F"), Display("IK_SPACE")},
        {kReloadRow, false, Display("IK_R"), ""},
        {7, true, "", ""},
        {kForwardRow, false, Display("IK_I"), Display("IK_U")},
        {kBackRow, false, Display("IK_K"), ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(list.entryAt(uint32_t(r.row))->disabled, r.disabled) << "row " << r.row;
        EXPECT_EQ(Shown(r.row), std::make_pair(r.first, r.second)) << "row " << r.row;
    }
    // Guards the comparisons above: if display names came back empty, a blank table would pass
    // them.
    EXPECT_FALSE(Display("IK_F").empty());
    // Thin stripes and rows alike, each row starts where the one above ends.
    for (uint32_t r = 1; r < Table().getRowCount(); ++r)
        EXPECT_NEAR(list.entryAt(r)->holder->windowRect().top, list.entryAt(r - 1)->holder->windowRect().bottom, 1e-4f)
            << "row " << r;
}

TEST_F(OptionsControlTest, FirstClickSelectsSecondWaitsAndAKeyBindsAndEndsTheWait)
{
    Open(COptionsMenu::kControlTab);
    ClickCell(Table(), kReloadRow, 2);
    EXPECT_EQ(Menu().editRow(), kReloadRow);
    // One click is not enough to wait, so a player can select a row without a stray key rebinding
    // it.
    EXPECT_FALSE(Menu().isCapturing());
    EXPECT_EQ(Shown(kReloadRow).first, Display("IK_R")) << "a selected row shows no prompt";
    EXPECT_FALSE(Fw().isFocused(&Table()));

    ClickCell(Table(), kReloadRow, 2);
    EXPECT_TRUE(Menu().isCapturing());
    // The table takes the focus while it waits, and gives it back once a key is bound, as checked
    // below.
    EXPECT_TRUE(Fw().isFocused(&Table()));
    // The row has a first key, so the second cell waits.
    EXPECT_EQ(Shown(kReloadRow), std::make_pair(Display("IK_R"), std::string("???")));

    PressKey(kKeyA);
    EXPECT_EQ(Keys(kReloadRow), std::make_pair(std::string("IK_R"), std::string("IK_A")));
    EXPECT_EQ(Shown(kReloadRow), std::make_pair(Display("IK_R"), Display("IK_A")));
    EXPECT_FALSE(Menu().isCapturing());
    EXPECT_FALSE(Fw().isFocused(&Table()));
    EXPECT_EQ(Menu().editRow(), kReloadRow) << "the row stays selected";
}

TEST_F(OptionsControlTest, FirstKeyCellWaitsWithTheOldFirstKeyShownWhereItMoves)
{
    Open(COptionsMenu::kControlTab);
    StartCapture(kFireRow, 1);
    // The row holds F and Space. Waiting on the first cell moves F to the second, where Space
    // stood, so binding A gives A and F.
    EXPECT_EQ(Shown(kFireRow), std::make_pair(std::string("???"), Display("IK_F")));
    PressKey(kKeyA);
    EXPECT_EQ(Keys(kFireRow), std::make_pair(std::string("IK_A"), std::string("IK_F")))
        << "the old second key is dropped";
}

TEST_F(OptionsControlTest, UnbindableAndHeldKeysLeaveTheRowWaitingForTheNext)
{
    const struct {
        const char* name;
        uint32_t code;
    } presses[] = {{"Escape", kEscape},
                   {"left Ctrl", kLeftCtrl},
                   {"right Ctrl", kRightCtrl},
                   {"the row's own first key", kKeyT},
                   {"the row's own second key", kKeyY},
                   {"a code without a name", 0x8000001Bu}};
    for (const auto& press : presses) {
        // Opening the screen again drops the key bound in the round before, so each case starts
        // from T and Y.
        Open(COptionsMenu::kControlTab);
        StartCapture(kTorpedoRow, 2);
        PressKey(press.code);
        EXPECT_EQ(Keys(kTorpedoRow), std::make_pair(std::string("IK_T"), std::string("IK_Y"))) << press.name;
        EXPECT_TRUE(Menu().isCapturing()) << press.name;
        EXPECT_TRUE(Fw().isFocused(&Table())) << press.name;
        // A usable key straight after the refused one proves that the row really was still
        // waiting, and that its first key was left alone.
        PressKey(kKeyA);
        EXPECT_EQ(Keys(kTorpedoRow), std::make_pair(std::string("IK_T"), std::string("IK_A")))
            << "after " << press.name << " the next key binds";
    }
}

TEST_F(OptionsControlTest, MouseButtonsBindOnlyWhileARowWaits)
{
    // The left button's case is a click on the waiting row's own cell: the first click selects,
    // the second starts the wait and the third is taken as the key.
    const struct {
        const char* name;
        std::function<void(OptionsControlTest&)> press;
        const char* key;
    } buttons[] = {
        {"right", [](OptionsControlTest&) { Fw().onRButtonPress(); Fw().onRButtonRelease(); }, "IK_RBUTTON"},
        {"middle", [](OptionsControlTest&) { Fw().onMButtonPress(); Fw().onMButtonRelease(); }, "IK_MBUTTON"},
        {"third left click", [](OptionsControlTest& t) { t.ClickCell(t.Table(), kBackRow, 2); }, "IK_LBUTTON"},
    };
    for (const auto& button : buttons) {
        Open(COptionsMenu::kControlTab);
        // Selected only: the button binds nothing.
        ClickCell(Table(), kBackRow, 2);
        // Left out for the left button, whose extra click on a selected row would start the wait
        // and so test something else.
        if (std::string(button.name) != "third left click") {
            button.press(*this);
            EXPECT_EQ(Keys(kBackRow), std::make_pair(std::string("IK_K"), std::string())) << button.name;
        }
        // Clicks only if the row is not waiting yet, since a click on a waiting row would bind the
        // left button.
        if (!Menu().isCapturing())
            ClickCell(Table(), kBackRow, 2);
        ASSERT_TRUE(Menu().isCapturing()) << button.name;
        button.press(*this);
        EXPECT_EQ(Keys(kBackRow), std::make_pair(std::string("IK_K"), std::string(button.key))) << button.name;
        EXPECT_FALSE(Menu().isCapturing()) << button.name;
    }
}

TEST_F(OptionsControlTest, ClickingAnotherRowReturnsTheWaitingRowToItsKeys)
{
    Open(COptionsMenu::kControlTab);
    // Column 0 is the command's name, so a wait can be started from there as well as from the key
    // cells.
    StartCapture(kFireRow, 0);
    ClickCell(Table(), kBackRow, 0);
    // The prompt is gone and both keys are back. The click on the other row was not bound as a
    // mouse button, unlike a click on the waiting row itself.
    EXPECT_EQ(Shown(kFireRow), std::make_pair(Display("IK_F"), Display("IK_SPACE")));
    EXPECT_FALSE(Menu().isCapturing());
    EXPECT_EQ(Menu().editRow(), kBackRow);
}

TEST_F(OptionsControlTest, TakenKeyLeavesEveryOtherCommand)
{
    // In the first case F goes to the back row. The fire row held F and Space, so Space moves up
    // to be its first key and the second cell becomes empty.
    const struct {
        const char* name;
        int32_t row;
        uint32_t column;
        uint32_t code;
        int32_t otherRow;
        std::pair<std::string, std::string> other;
    } cases[] = {
        {"another's first key: its second moves up", kBackRow, 2, kKeyF, kFireRow, {"IK_SPACE", ""}},
        {"another's only key: it is left unbound", kFireRow, 0, kKeyR, kReloadRow, {"", ""}},
        {"another's second key: it loses it", kReloadRow, 2, kKeyY, kTorpedoRow, {"IK_T", ""}},
        {"a first key in another group", kFireRow, 2, kKeyK, kBackRow, {"", ""}},
    };
    for (const auto& c : cases) {
        Open(COptionsMenu::kControlTab);
        StartCapture(c.row, c.column);
        PressKey(c.code);
        EXPECT_EQ(Keys(c.otherRow), c.other) << c.name;
        // An empty key name stands for an empty cell and is not looked up as a display name.
        EXPECT_EQ(Shown(c.otherRow), std::make_pair(c.other.first.empty() ? "" : Display(c.other.first.c_str()),
                                                    c.other.second.empty() ? "" : Display(c.other.second.c_str())))
            << c.name;
        // Looking at the first key is enough: a remaining second key moves up, so an empty first
        // one means that the command has no key at all.
        EXPECT_EQ(Table().getList()->entryAt(uint32_t(c.otherRow))->highlighted, c.other.first.empty())
            << c.name << ": an unbound row stands out";
    }
}

TEST_F(OptionsControlTest, AcceptWithAnUnboundCommandAppliesNothingOnAnyTab)
{
    COptionsMenu& menu = Open(COptionsMenu::kControlTab);
    // A copy on purpose. "after" below is a reference to the profile's data, and comparing two
    // references to the same options would prove nothing.
    const CGameOptions before = CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions;
    const std::string userInfo = (m_dir.path() / "user/Korvane/PROFILE_DEFAULT/userinfo.xml").string();
    const std::string savedBefore = ReadFile(userInfo);
    StartCapture(kFireRow, 0);
    PressKey(kKeyR);  // reload's only key
    // R went to the fire row and was reload's only key. Without an unbound command ACCEPT would
    // not be blocked, so the test stops here if there is none.
    ASSERT_TRUE(menu.hasUnboundCommand());
    // Working values of the other pages changed too.
    menu.gameRuleBox(4)->getToggleButton()->signalClick.emit();
    // Now a binding, a game rule and a mouse setting all wait for ACCEPT, and the blocked ACCEPT
    // must hold back all three.
    menu.sensitivitySlider()->setValue(0.9f);

    Click(*menu.acceptButton());
    EXPECT_TRUE(MessageShown());
    EXPECT_EQ(MessageText(), "There are unbound commands in list.");
    EXPECT_EQ(Fw().getRoot(), &menu) << "the screen stays";
    EXPECT_EQ(ReadFile(userInfo), savedBefore) << "the profile is not saved";
    const CGameOptions& after = CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions;
    EXPECT_EQ(after.dwComplexity, before.dwComplexity);
    EXPECT_EQ(after.fSensitivity, before.fSensitivity);
    EXPECT_EQ(m_options.input->GetCommandKeys(InputSettings::IUK_WEAPON_RELOAD).first, int32_t(kKeyR))
        << "the live bindings are untouched";
    // The file still has F for the fire command, although the working list already shows R there.
    EXPECT_EQ(Saved().GetCommandKeys(InputSettings::IUK_WEAPON_FIRE).first, int32_t(kKeyF));

    ClickMessage(COptionsMenu::kOk);
    EXPECT_FALSE(MessageShown());
    // Closing the message keeps the edits, so the player can give reload a key and try again.
    EXPECT_EQ(Keys(kFireRow).first, "IK_R") << "the working list is kept";
}

TEST_F(OptionsControlTest, AcceptWritesOnlyTheChangedRowsAndSavesThemWithTheMouseSettings)
{
    COptionsMenu& menu = Open(COptionsMenu::kControlTab);
    StartCapture(kReloadRow, 2);
    PressKey(kKeyA);
    // Meanwhile another command is rebound elsewhere: ACCEPT must not put
    // the screen's older copy of it back.
    m_options.input->SetCommandKeys("IUK_CAMERA_FORWARD", "IK_O", "");
    menu.sensitivitySlider()->setValue(0.8f);
    menu.invertMouseBox()->getToggleButton()->signalClick.emit();

    Click(*menu.acceptButton());
    EXPECT_FALSE(MessageShown());
    // Read from the profile's file, so the checks below cover saving as well as the live bindings.
    const InputSettings saved = Saved();
    EXPECT_EQ(saved.GetCommandKeys(InputSettings::IUK_WEAPON_RELOAD), std::make_pair(int32_t(kKeyR), int32_t(kKeyA)));
    EXPECT_EQ(saved.GetCommandKeys(InputSettings::IUK_CAMERA_FORWARD).first, InputKeyCode("IK_O"));
    // A row nobody touched keeps both its keys.
    EXPECT_EQ(saved.GetCommandKeys(InputSettings::IUK_WEAPON_FIRE), std::make_pair(int32_t(kKeyF), InputKeyCode("IK_SPACE")));
    const CGameOptions& stored = CProfileManager::Instance()->GetCurrentProfile()->GetData().userOptions;
    // The option is not the slider's own figure: 0.8 on the slider is stored as 0.3.
    EXPECT_NEAR(stored.fSensitivity, 0.3f, 1e-5f);
    EXPECT_TRUE(stored.bInvertMouse);
}

TEST_F(OptionsControlTest, ShowingTheScreenAgainForgetsUnacceptedBindings)
{
    Open(COptionsMenu::kControlTab);
    StartCapture(kReloadRow, 2);
    PressKey(kKeyA);
    // Leaves without ACCEPT while the working list still holds A as reload's second key.
    Click(*Menu().backButton());
    Open(COptionsMenu::kControlTab);
    EXPECT_EQ(Keys(kReloadRow), std::make_pair(std::string("IK_R"), std::string()));
    // ACCEPT writes the rows in this list, so an entry left from the last visit would be written
    // without the player having changed anything.
    EXPECT_EQ(Menu().changedRows().GetSize(), 0u);
    // -1 means that no row is selected, so the next click on a row selects it instead of starting
    // a wait.
    EXPECT_EQ(Menu().editRow(), -1);
}

} // namespace
