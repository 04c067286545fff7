// The file explorer and the open and save dialogs on a small folder tree:
// what each list shows, entering folders by a click, the masks, and what
// the dialogs' buttons and entry signal.
#include "GameDataFolder.h"
#include "GuiTestSupport.h"

#include "config/Dictionary.h"
#include "gui/Box.h"
#include "gui/Button.h"
#include "gui/Entry.h"
#include "gui/FileExplorer.h"
#include "gui/KeyCodes.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/ListData.h"
#include "gui/OpenFileDialog.h"
#include "gui/SaveFileDialog.h"
#include "gui/Skin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The first item of each record, read from the list's data and not from its drawn rows. A list
// without data gives no names. An item that is not a label becomes a placeholder, so a comparison
// fails with something readable instead of a crash. Each label's style is checked on the way.
Names Rows(const Gui::ListBox& list)
{
    Names names;
    const Gui::IListData* pData = list.getData();
    for (uint32_t i = 0; pData && i < pData->getNumRecords(); ++i) {
        const RefPtr<Gui::Widget> item = pData->getRecord(i)->getItem(0);
        const auto* pLabel = dynamic_cast<const Gui::Label*>(item.Get());
        names.push_back(pLabel ? std::string(pLabel->getText().View()) : "<not a label>");
        if (pLabel)
            EXPECT_EQ(pLabel->getStyle(), "FileDialog.Font");
    }
    return names;
}

// The first row with that name. A missing name is reported as a failure that does not stop the
// test, and the -1 returned is for the caller to catch.
int32_t RowOf(const Gui::ListBox& list, const std::string& name)
{
    const Names names = Rows(list);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return int32_t(i);
    ADD_FAILURE() << name << " is not listed";
    return -1;
}

// Each test gets its own tree: folders and files in mixed case for the sort order, dotted ones
// that must stay hidden, and a folder A with contents to enter.
class Explorer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skin and the dictionary are shared by the whole process. Whatever an earlier test
        // loaded has to go, or a dictionary written by this test would not be read.
        Gui::Skin::release();
        Gui::Dictionary::DestroyInstance();
        // create_directories makes missing parents too, and folder A exists before the file inside
        // it is written.
        for (const char* folder : {"b", "A", ".git", "A/deep"})
            std::filesystem::create_directories(m_data.GameData() / folder);
        for (const char* file : {"x.txt", "y.xml", "noext", ".hidden", "A/inner.txt"})
            m_data.Write(file, "");
    }
    void TearDown() override
    {
        // Dropped again so that nothing read from this test's folder reaches the next one.
        Gui::Skin::release();
        Gui::Dictionary::DestroyInstance();
    }

    // A press and release on the middle of a widget, through the tree of
    // the widget at the top.
    void Click(Gui::Widget& top, Gui::Widget& target)
    {
        // The size comes first, because the target's rectangle follows from the layout of the
        // whole tree.
        top.setSizeRequest(80.0f, 60.0f);
        const Gui::Rect area = target.globalRect();
        m_cursor.position = {(area.left + area.right) * 0.5f, (area.top + area.bottom) * 0.5f};
        // Press and release carry no position, so the move beforehand tells the tree which child
        // is under the pointer. The stub holds the same point for widgets that ask for it.
        top.sendMouseMove(m_cursor.position.x, m_cursor.position.y);
        top.send(Gui::WidgetEvent::LButtonPress);
        top.send(Gui::WidgetEvent::LButtonRelease);
    }
    // Presses the row of the list that shows the name, as the mouse routing
    // does: holding the row while it handles the press.
    static void ClickRow(Gui::ListBox& list, const std::string& name)
    {
        const int32_t row = RowOf(list, name);
        // The assertion leaves only this helper, so the calling test goes on after a failure here.
        ASSERT_GE(row, 0);
        // Entering a folder refills the list. Without this reference the row could be destroyed
        // while its own press handler is running, and the release below would go to a dead widget.
        const RefPtr<Gui::Widget> image(list.rowImage(uint32_t(row)));
        image->send(Gui::WidgetEvent::LButtonPress);
        image->send(Gui::WidgetEvent::LButtonRelease);
    }
    // Ends with a backslash, so names can be appended directly.
    std::string GameDataPath() const { return std::string(ProgramFolder.View()) + "GAMEDATA\\"; }

    testsupport::GameDataFolder m_data;
    guitest::CursorStub m_cursor;
    guitest::FocusHolder m_focus;
};

TEST_F(Explorer, StartsInTheGameDataFolderWithFoldersAndEveryFileSortedByBytes)
{
    RefPtr<Gui::FileExplorer> explorer = Gui::FileExplorer::create();
    EXPECT_EQ(explorer->getPath(), GameDataPath().c_str());
    EXPECT_EQ(explorer->getMask(), "*.*");
    // Capitals sort before small letters; dotted names but ".." stay away.
    EXPECT_EQ(Rows(*explorer->getFolderList()), (Names{"..", "A", "b"}));
    EXPECT_EQ(Rows(*explorer->getFileList()), (Names{"noext", "x.txt", "y.xml"}));
    EXPECT_EQ(explorer->selectedFile(), "");
}

// Semicolons separate the pieces. Each piece is matched by itself, and the results are joined and
// then sorted, without removing duplicates. Reading stops at the first empty piece: "*.txt;;*.xml"
// never gets to the xml part, and ";*.txt" lists nothing. Case is ignored, and "*.*" also takes a
// name without a dot.
TEST_F(Explorer, MaskPiecesAreReadUpToTheFirstEmptyOne)
{
    struct Case {
        const char* mask;
        Names files;
    };
    const Case cases[] = {
        {"*.txt;*.xml", {"x.txt", "y.xml"}},
        {"*.xml;*.txt", {"x.txt", "y.xml"}},  // sorted together
        {"*.txt;;*.xml", {"x.txt"}},
        {";*.txt", {}},
        {"", {}},
        {"*.TXT", {"x.txt"}},
        {"*.txt;x.*", {"x.txt", "x.txt"}},    // a file two pieces take, twice
        {"A\\*.txt", {"inner.txt"}},          // a piece may name a folder below
        {"*.*", {"noext", "x.txt", "y.xml"}},
    };
    RefPtr<Gui::FileExplorer> explorer = Gui::FileExplorer::create();
    for (const Case& c : cases) {
        // One explorer serves all the cases, so each new mask also has to clear away the rows of
        // the one before.
        explorer->setMask(c.mask);
        EXPECT_EQ(Rows(*explorer->getFileList()), c.files) << c.mask;
    }
}

TEST_F(Explorer, ClickingAFolderEntersItAndSignalsOnlyAfterwards)
{
    RefPtr<Gui::FileExplorer> explorer = Gui::FileExplorer::create();
    std::vector<std::string> pathsSignalled;
    // The path is read while the signal is being handled, which shows whether the explorer had
    // already moved by then.
    explorer->signalSelectionChange.connect(
        [&] { pathsSignalled.emplace_back(explorer->getPath().View()); });

    ClickRow(*explorer->getFolderList(), "A");
    EXPECT_EQ(explorer->getPath(), (GameDataPath() + "A\\").c_str());
    EXPECT_EQ(Rows(*explorer->getFolderList()), (Names{"..", "deep"}));
    EXPECT_EQ(Rows(*explorer->getFileList()), (Names{"inner.txt"}));
    // The clicked row belonged to the old list, so no selection may carry over into the new one.
    EXPECT_EQ(explorer->getFolderList()->getSelection(), -1);
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // signalled.
    ASSERT_FALSE(pathsSignalled.empty());
    // Only the last path counts here, since entering a folder may signal more than once. The file
    // click further down is held to exactly one signal.
    EXPECT_EQ(pathsSignalled.back(), GameDataPath() + "A\\");

    ClickRow(*explorer->getFolderList(), "..");
    // parentFolder turns forward slashes into backslashes, so the way back may be spelled
    // differently from GameDataPath(). Passing the expected value through the same function allows
    // for that.
    EXPECT_EQ(explorer->getPath(), Gui::FileExplorer::parentFolder((GameDataPath() + "A\\").c_str()));
    EXPECT_EQ(Rows(*explorer->getFolderList()), (Names{"..", "A", "b"}));

    // A file click selects it and signals, and the path stays.
    pathsSignalled.clear();
    ClickRow(*explorer->getFileList(), "y.xml");
    EXPECT_EQ(explorer->selectedFile(), "y.xml");
    EXPECT_EQ(pathsSignalled.size(), 1u);
}

TEST_F(Explorer, ParentOfAFolderPath)
{
    struct Case {
        const char* path;
        const char* parent;
    };
    const Case cases[] = {
        {"C:\\games\\data\\", "C:\\games\\"},
        {"C:\\games\\data", "C:\\games\\"},
        {"C:\\games\\data\\ \t\\", "C:\\games\\"},
        {"/home/user/data/", "\\home\\user\\"},
        {"/home/", "\\"},
        {"/", "\\"},              // a tree hung from "/" ends at the root
        {"\\", "\\"},
        {"C:\\", "C:"},           // a drive: its first three characters
        {"data\\", "dat"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gui::FileExplorer::parentFolder(c.path), c.parent) << '"' << c.path << '"';
}

TEST_F(Explorer, AtTheRootNothingLeadsHigher)
{
    RefPtr<Gui::FileExplorer> explorer = Gui::FileExplorer::create();
    explorer->setPath("/");
    const Names folders = Rows(*explorer->getFolderList());
    // Keeps the next check from passing on an empty list. It relies on the machine's root having
    // at least one folder that is listed.
    EXPECT_FALSE(folders.empty());
    EXPECT_EQ(std::count(folders.begin(), folders.end(), ".."), 0);
    // A missing folder lists nothing, silently.
    explorer->setPath((GameDataPath() + "missing\\").c_str());
    // Not even ".." is shown for a missing folder.
    EXPECT_TRUE(Rows(*explorer->getFolderList()).empty());
    EXPECT_TRUE(Rows(*explorer->getFileList()).empty());
}

TEST_F(Explorer, SaveDialogAcceptsOnlyANameAndCopiesTheChosenFile)
{
    RefPtr<Gui::SaveFileDialog> dialog = Gui::SaveFileDialog::create();
    int accepted = 0;
    int cancelled = 0;
    dialog->signalAccepted.connect([&] { ++accepted; });
    dialog->signalCancelled.connect([&] { ++cancelled; });
    // A reference into the dialog, valid as long as the dialog lives.
    Gui::FileExplorer& explorer = *dialog->getExplorer();

    Click(*dialog, *dialog->getOkButton());
    EXPECT_EQ(accepted, 0) << "no name, no save";

    ClickRow(*explorer.getFileList(), "x.txt");
    EXPECT_EQ(dialog->fileName(), "x.txt");
    // The name is committed by the click on the file alone, without Enter in the entry.
    EXPECT_EQ(dialog->getNameEntry()->getCommittedText(), "x.txt");
    Click(*dialog, *dialog->getOkButton());
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(dialog->visibleFlag()) << "the dialog does not close itself";

    // Enter in the entry saves as well.
    dialog->getNameEntry()->setFocus();
    // The entry takes keys only with the focus, which m_focus grants when asked.
    dialog->getNameEntry()->sendKeyPress(Gui::keys::kEnter);
    EXPECT_EQ(accepted, 2);

    // Cancel signals and changes nothing else.
    Click(*dialog, *dialog->getCancelButton());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(dialog->fileName(), "x.txt");
    EXPECT_EQ(explorer.getPath(), GameDataPath().c_str());

    // Entering a folder empties the name: the new list has no selection.
    ClickRow(*explorer.getFolderList(), "b");
    EXPECT_EQ(dialog->fileName(), "");
    Click(*dialog, *dialog->getOkButton());
    // With the name emptied OK is refused again, so the count stays where Enter left it.
    EXPECT_EQ(accepted, 2);
}

TEST_F(Explorer, OpenDialogNeedsASelectedFileAndShowsItsMask)
{
    RefPtr<Gui::OpenFileDialog> dialog = Gui::OpenFileDialog::create();
    int accepted = 0;
    int cancelled = 0;
    dialog->signalAccepted.connect([&] { ++accepted; });
    dialog->signalCancelled.connect([&] { ++cancelled; });
    Gui::FileExplorer& explorer = *dialog->getExplorer();
    // The line stays empty until setMask is called, although the explorer itself starts with
    // "*.*".
    EXPECT_EQ(dialog->getMaskLabel()->getText(), "");

    Click(*dialog, *dialog->getOkButton());
    EXPECT_EQ(accepted, 0);

    dialog->setMask("*.xml");
    EXPECT_EQ(dialog->getMaskLabel()->getText(), "*.xml");
    EXPECT_EQ(Rows(*explorer.getFileList()), (Names{"y.xml"}));
    dialog->setMask("*.txt", false);
    EXPECT_EQ(dialog->getMaskLabel()->getText(), "*.xml") << "the quiet form leaves the line";
    EXPECT_EQ(Rows(*explorer.getFileList()), (Names{"x.txt"}));

    ClickRow(*explorer.getFileList(), "x.txt");
    EXPECT_EQ(dialog->fileName(), "x.txt");
    Click(*dialog, *dialog->getOkButton());
    EXPECT_EQ(accepted, 1);
    Click(*dialog, *dialog->getCancelButton());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(dialog->fileName(), "x.txt");
}

TEST_F(Explorer, DialogCaptionsComeFromTheDictionaryAndTheButtonsSitAtTheRightEnd)
{
    // Written before the dialogs exist, and SetUp has dropped the old dictionary, so the captions
    // come from this file. Only Open and Mask have records; Save and Cancel are left out to show
    // the fallback to the key.
    m_data.Write("locale/en/dictionary.xml", "<dictionary><record><id>Open</id><value>Open it</value></record>"
                                             "<record><id>Mask</id><value>Filter</value></record></dictionary>");
    RefPtr<Gui::OpenFileDialog> open = Gui::OpenFileDialog::create();
    RefPtr<Gui::SaveFileDialog> save = Gui::SaveFileDialog::create();
    // A function that returns a value cannot use the ASSERT macros, so a child that is not a label
    // is reported and an empty caption returned.
    auto caption = [](Gui::Button& button) {
        const auto* pLabel = dynamic_cast<const Gui::Label*>(button.getChild());
        EXPECT_TRUE(pLabel);
        if (pLabel)
            EXPECT_EQ(pLabel->getStyle(), "FileDialog.ButtonFont");
        return pLabel ? std::string(pLabel->getText().View()) : std::string();
    };
    EXPECT_EQ(caption(*open->getOkButton()), "Open it");
    EXPECT_EQ(caption(*save->getOkButton()), "Save") << "a missing key stands for itself";
    EXPECT_EQ(caption(*open->getCancelButton()), "Cancel");
    // The caption is reached through the row it shares with the mask label, as that row's first
    // child.
    const auto* pMaskRow = dynamic_cast<Gui::Container*>(open->getMaskLabel()->parentContainer());
    ASSERT_TRUE(pMaskRow);
    const auto* pMaskCaption = dynamic_cast<const Gui::Label*>(const_cast<Gui::Container*>(pMaskRow)->getChild(0));
    ASSERT_TRUE(pMaskCaption);
    // The colon and the space are added to the dictionary's "Filter".
    EXPECT_EQ(pMaskCaption->getText(), "Filter: ");

    // Lays the dialog out, so that the rectangles read next have their real places.
    open->setSizeRequest(80.0f, 60.0f);
    const Gui::Rect ok = open->getOkButton()->globalRect();
    const Gui::Rect cancel = open->getCancelButton()->globalRect();
    const Gui::Rect row = open->getOkButton()->parentContainer()->globalRect();
    // The small tolerance allows the two buttons to touch, with rounding in the summed positions.
    EXPECT_LT(ok.right, cancel.left + 1e-3f) << "OK before Cancel";
    EXPECT_NEAR(cancel.right, row.right, 1e-3f) << "both at the right end";
    EXPECT_GT(ok.left, row.left + 1.0f) << "the spacer takes the left";
}

} // namespace
