// The object editor over a record: double clicks open one property window
// per item and put a new one on the place of the last (unless separate
// windows are asked for), the focus follows once the tree has it back, and a
// right click carries out the chosen context command.
#include "FieldRecords.h"

#include "editors/CEdaxPopupDlg.h"
#include "editors/CObjectEditor.h"

#include "world/CAbstract3DObject.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace fieldtest;

namespace {

using Handle = dialogs::TreeCtrl::Handle;

// Works the object editor as a person would: finds an item's row on screen, moves the cursor there
// and sends the tree button presses. One fixture edits a plain record whose fields are children of
// the root; the other edits a small scene whose objects are released while the editor shows them.
// The tests then check which property windows exist, which has the focus and which records the
// item map still holds. Cursor, focus and menu handler belong to one shared desktop, so each step
// builds on what the last one left there.
class ObjectEditorTest : public FieldEditorTest {
protected:
    void SetUp() override {
        FieldEditorTest::SetUp();
        // A fatal failure here makes the framework skip the test body, so the tests can use the
        // tree without checking it again.
        ASSERT_TRUE(objectEditor.Create(nullptr, {40, 30}));
    }
    Handle Field(const char* pszCaption) {
        dialogs::TreeCtrl& tree = objectEditor.Tree();
        // Only the root's direct children are looked at, and the whole text has to match; a nested
        // field is not found and gives null.
        for (Handle h = tree.GetChildItem(tree.GetRootItem()); h; h = tree.GetNextSiblingItem(h))
            if (tree.GetItemText(h) == pszCaption)
                return h;
        return nullptr;
    }
    // Where a person would click on the item's row, in layer pixels.
    dialogs::Point At(Handle hItem) {
        dialogs::TreeCtrl& tree = objectEditor.Tree();
        // The first probe is 2 pixels into the top row and each step is one row height, so each
        // row in view is tried once. An item scrolled out of view is not found.
        for (int y = 2; y < tree.GetClientRect().bottom; y += dialogs::TreeCtrl::kRowHeight)
            if (tree.HitTest({60, y}) == hItem)
                return tree.ClientToScreen({60, y});
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and the caller goes on with the point 0, 0.
        ADD_FAILURE() << "no row shows the item";
        return {};
    }
    void DoubleClick(Handle hItem) {
        const dialogs::Point p = At(hItem);
        dialogs::Desktop::Instance().MoveCursor(p);
        // Two presses at the same point, with no release between them, make the double click. The
        // cursor was moved there first, so it agrees with the point handed over.
        objectEditor.Tree().OnLButtonDown(objectEditor.Tree().ScreenToClient(p));
        objectEditor.Tree().OnLButtonDown(objectEditor.Tree().ScreenToClient(p));
    }

    // Must stay declared before the editor, which is built on it and holds on to it: members are
    // destroyed in reverse order, so the editor goes first.
    AllKinds record;
    CObjectEditor objectEditor{record};
};

TEST_F(ObjectEditorTest, TheRecordIsTheTreesRoot) {
    dialogs::TreeCtrl& tree = objectEditor.Tree();
    ASSERT_NE(nullptr, tree.GetRootItem());
    EXPECT_EQ(record.GetEditorCaption().c_str(), tree.GetItemText(tree.GetRootItem()));
    // The tree's user data points at the editor's own map from item handles to records, so both
    // see the same entries.
    EXPECT_EQ(&objectEditor.Owners(), tree.GetUserData());
    EXPECT_EQ(&record, objectEditor.Owners().at(tree.GetRootItem()));
    EXPECT_EQ("Open each window in separate window", objectEditor.SeparateWindows().GetWindowText());
    EXPECT_NE(nullptr, objectEditor.GetDlgItem(CObjectEditor::kSaveId));
    EXPECT_NE(nullptr, objectEditor.GetDlgItem(CObjectEditor::kReloadId));
}

TEST_F(ObjectEditorTest, DoubleClickingOneItemTwiceOpensOneWindow) {
    const Handle speed = Field("speed");
    ASSERT_NE(nullptr, speed);
    DoubleClick(speed);
    CEdaxPopupDlg* pWindow = objectEditor.WindowOf(speed);
    ASSERT_NE(nullptr, pWindow);
    EXPECT_EQ("speed", pWindow->GetWindowText());
    // The focus goes to the new window when the tree next has it, once.
    objectEditor.Tree().OnSetFocus();
    EXPECT_EQ(pWindow, dialogs::Desktop::Instance().GetFocus());
    // The request to pass the focus on is used up by the first OnSetFocus. Were it still pending,
    // the tree could not keep the focus and would hand it to the window again.
    dialogs::Desktop::Instance().SetFocus(&objectEditor.Tree());
    EXPECT_EQ(&objectEditor.Tree(), dialogs::Desktop::Instance().GetFocus());

    // The window is hidden, not destroyed, so it still counts as the item's window. The next
    // double click shows the same one again instead of making a second.
    pWindow->ShowWindow(false);
    DoubleClick(speed);
    EXPECT_EQ(1u, objectEditor.WindowCount());
    EXPECT_EQ(pWindow, objectEditor.WindowOf(speed));
    EXPECT_TRUE(pWindow->IsVisible());
    EXPECT_EQ(pWindow, dialogs::Desktop::Instance().GetFocus());
    // A single click opens nothing.
    objectEditor.Tree().OnLButtonDown(objectEditor.Tree().ScreenToClient(At(Field("count"))));
    EXPECT_EQ(1u, objectEditor.WindowCount());
}

TEST_F(ObjectEditorTest, ASecondItemsWindowTakesTheFirstsPlaceUnlessSeparate) {
    DoubleClick(Field("speed"));
    CEdaxPopupDlg* pFirst = objectEditor.WindowOf(Field("speed"));
    ASSERT_NE(nullptr, pFirst);
    // A place chosen by the test, with the size kept, so the second window can hardly stand at
    // 300, 200 unless it took the place over.
    pFirst->MoveWindow({300, 200, 300 + pFirst->GetWindowRect().Width(), 200 + pFirst->GetWindowRect().Height()});
    DoubleClick(Field("count"));
    CEdaxPopupDlg* pSecond = objectEditor.WindowOf(Field("count"));
    ASSERT_NE(nullptr, pSecond);
    EXPECT_EQ(300, pSecond->GetWindowRect().left);
    EXPECT_EQ(200, pSecond->GetWindowRect().top);
    // The first window is only hidden; it is still among the three counted at the end.
    EXPECT_FALSE(pFirst->IsVisible());
    EXPECT_EQ(pSecond, objectEditor.CurrentWindow());

    objectEditor.SeparateWindows().Click();
    DoubleClick(Field("name"));
    CEdaxPopupDlg* pThird = objectEditor.WindowOf(Field("name"));
    ASSERT_NE(nullptr, pThird);
    EXPECT_TRUE(pSecond->IsVisible());
    EXPECT_NE(300, pThird->GetWindowRect().left);
    EXPECT_EQ(3u, objectEditor.WindowCount());
}

TEST_F(ObjectEditorTest, RightClickCarriesOutTheChosenCommand) {
    std::vector<std::string> shown;
    dialogs::Desktop::Instance().SetMenuHandler(
        [&shown](const std::vector<dialogs::MenuItem>& items, dialogs::Point, dialogs::Desktop::MenuAnswer answer) {
            // Two passes, so the whole menu is noted before a command is answered.
            for (const dialogs::MenuItem& item : items)
                shown.push_back(item.text);
            for (const dialogs::MenuItem& item : items)
                if (item.text == "Append list item")
                    answer(item.command);
        });
    Handle names = nullptr;
    dialogs::TreeCtrl& tree = objectEditor.Tree();
    // The list is looked up by its field id, not by its caption as Field does.
    for (Handle h = tree.GetChildItem(tree.GetRootItem()); h; h = tree.GetNextSiblingItem(h))
        if (tree.GetItemData(h) == Id("names"))
            names = h;
    ASSERT_NE(nullptr, names);
    const dialogs::Point p = At(names);
    dialogs::Desktop::Instance().MoveCursor(p);
    tree.OnRButtonDown(tree.ScreenToClient(p));
    EXPECT_EQ(names, tree.GetSelectedItem());
    EXPECT_EQ((std::vector<std::string>{"Save", "Append list item", "Clear list"}), shown);
    EXPECT_EQ(1u, record.m_names.GetSize());
    // Outside any item nothing is shown.
    shown.clear();
    // This point lies 2 pixels above the tree's lower edge, so the check needs the rows to end
    // before that.
    objectEditor.OnTreeRightClick(tree.ClientToScreen({5, tree.GetClientRect().bottom - 2}));
    EXPECT_TRUE(shown.empty());
}

// A scene in the editor: a torpedo (with its warhead) and a crate under the
// root. The torpedo explodes while its item is selected and its warhead's
// name's window is open; the crate is released through its own menu. Their
// rows stay in place, marked, and stand for nothing: their windows close and
// clicks on them open nothing.
class ReleasedObjectEditorTest : public FieldEditorTest {
protected:
    void SetUp() override {
        FieldEditorTest::SetUp();
        root->SetName("scene");
        // The names are set before the editor is built, since Find looks items up by their text.
        // The torpedo is attached first, so its row comes before the crate's.
        for (auto [pObject, pszName] : {std::pair{torpedo, "torpedo"}, {crate, "crate"}}) {
            pObject->SetName(pszName);
            root->AttachChild(pObject);
        }
        warhead->SetName("warhead");
        torpedo->AttachChild(warhead);
        editor = std::make_unique<CObjectEditor>(*root);
        ASSERT_TRUE(editor->Create(nullptr, {40, 30}));
    }
    void TearDown() override {
        // The editor goes before the scene, because it was built on the root and its map points
        // into the objects that the root's release takes along.
        editor.reset();
        root->Release();
        FieldEditorTest::TearDown();
    }
    // The first item, depth first, whose text starts with the text.
    Handle Find(const std::string& text) {
        dialogs::TreeCtrl& tree = editor->Tree();
        std::vector<Handle> pending{tree.GetRootItem()};
        while (!pending.empty()) {
            const Handle h = pending.back();
            pending.pop_back();
            if (!h)
                continue;
            // Tests for a prefix, not the whole text, so an item is still found when something
            // follows the name, such as the released mark.
            if (tree.GetItemText(h).rfind(text, 0) == 0)
                return h;
            std::vector<Handle> children;
            for (Handle c = tree.GetChildItem(h); c; c = tree.GetNextSiblingItem(c))
                children.push_back(c);
            // Children are pushed last to first so that the first is popped next. With torpedo and
            // crate under the root, the torpedo and all below it are visited before the crate.
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        return nullptr;
    }
    // Where a person would click on the item's row, in layer pixels.
    dialogs::Point At(Handle hItem) {
        dialogs::TreeCtrl& tree = editor->Tree();
        // This may scroll the tree, so a point from an earlier call holds only while the view has
        // not moved since.
        tree.EnsureVisible(hItem);
        for (int y = 2; y < tree.GetClientRect().bottom; y += dialogs::TreeCtrl::kRowHeight)
            if (tree.HitTest({60, y}) == hItem)
                return tree.ClientToScreen({60, y});
        ADD_FAILURE() << "no row shows the item";
        return {};
    }
    void DoubleClick(dialogs::Point p) {
        dialogs::Desktop::Instance().MoveCursor(p);
        editor->Tree().OnLButtonDown(editor->Tree().ScreenToClient(p));
        editor->Tree().OnLButtonDown(editor->Tree().ScreenToClient(p));
    }
    void RightClick(dialogs::Point p) {
        dialogs::Desktop::Instance().MoveCursor(p);
        editor->Tree().OnRButtonDown(editor->Tree().ScreenToClient(p));
    }
    // Whether any record the tree still maps is the object.
    bool Maps(const CAbstract3DObject* pObject) const {
        // Searches by record, not by handle, and compares addresses without following them, so it
        // can be asked about an object that is already gone.
        return std::any_of(editor->Owners().begin(), editor->Owners().end(),
                           [pObject](const auto& entry) { return entry.second == pObject; });
    }

    // The fixture does not delete these: releasing an object takes its children along, and the
    // root is released at the end. A test that releases one itself must not use the pointer
    // afterwards.
    CAbstract3DObject* root = new CAbstract3DObject();
    CAbstract3DObject* torpedo = new CAbstract3DObject();
    CAbstract3DObject* warhead = new CAbstract3DObject();
    CAbstract3DObject* crate = new CAbstract3DObject();
    std::unique_ptr<CObjectEditor> editor;
};

TEST_F(ReleasedObjectEditorTest, ReleasedObjectsTurnInertAndTheirWindowsClose) {
    std::vector<std::string> menus;
    // The handler reads this at the moment of the click, so the test can change which entry gets
    // chosen from one click to the next.
    std::string answer;
    dialogs::Desktop::Instance().SetMenuHandler(
        [&](const std::vector<dialogs::MenuItem>& items, dialogs::Point, dialogs::Desktop::MenuAnswer reply) {
            for (const dialogs::MenuItem& item : items) {
                menus.push_back(item.text);
                if (item.text == answer)
                    reply(item.command);
            }
        });
    const Handle hTorpedo = Find("torpedo");
    const Handle hWarhead = Find("warhead");
    const Handle hCrate = Find("crate");
    ASSERT_TRUE(hTorpedo && hWarhead && hCrate);
    // The warhead's name opened, then the torpedo selected.
    DoubleClick(At(editor->Tree().GetChildItem(hWarhead)));
    ASSERT_EQ(1u, editor->WindowCount());
    editor->Tree().SelectItem(hTorpedo);
    // Both points are kept as plain positions, to click on the same rows after the objects have
    // gone.
    const dialogs::Point torpedoRow = At(hTorpedo);
    const dialogs::Point crateRow = At(hCrate);

    torpedo->Release();
    torpedo = nullptr;
    EXPECT_EQ(0u, editor->WindowCount()) << "the warhead's window closed";
    EXPECT_EQ(nullptr, editor->CurrentWindow());
    EXPECT_FALSE(Maps(warhead));
    warhead = nullptr;
    // The record leaves the map but the row stays, so the handle can still be used to read the
    // item's text.
    EXPECT_FALSE(editor->Owners().contains(hTorpedo));
    EXPECT_EQ("torpedo", editor->Tree().GetItemText(hTorpedo).substr(0, 7));
    EXPECT_NE(std::string::npos, editor->Tree().GetItemText(hTorpedo).find(CObjectEditor::kReleasedMark));
    EXPECT_EQ(crateRow.y, At(hCrate).y) << "the rows below stay where they were";
    RightClick(torpedoRow);
    DoubleClick(torpedoRow);
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(0u, editor->WindowCount());

    answer = "Release";
    RightClick(crateRow);
    EXPECT_NE(std::find(menus.begin(), menus.end(), "Release"), menus.end());
    // The menu's command has run by the time the click returns, so the object is gone and the
    // pointer is dropped.
    crate = nullptr;
    EXPECT_EQ(0u, root->GetChildCount());
    EXPECT_FALSE(editor->Owners().contains(hCrate));
    // Clearing the choice matters for the last click: the scene's own menu offers Release as well,
    // and the root must live until TearDown. The noted texts are cleared so that an earlier menu
    // cannot pass for a new one.
    answer.clear();
    menus.clear();
    for (const dialogs::Point row : {torpedoRow, crateRow}) {
        RightClick(row);
        DoubleClick(row);
    }
    EXPECT_TRUE(menus.empty());
    EXPECT_EQ(0u, editor->WindowCount());
    // The scene itself still answers.
    RightClick(At(Find("scene")));
    EXPECT_NE(std::find(menus.begin(), menus.end(), "Release"), menus.end());
}

} // namespace
