// The property tree of reflected records, without a window: the items each
// field makes, the map from items to records, the list menus and commands.
#include "FieldRecords.h"

#include "platform/dialogs/Desktop.h"
#include "platform/dialogs/TreeCtrl.h"

#include <string>
#include <vector>

using namespace fieldtest;
using Handle = dialogs::TreeCtrl::Handle;

namespace {

// Holds a tree control without a window and the map that InsertIntoTree fills. The helpers read
// the tree back through handles, so the tests check what the control stores and not what it draws.
class FieldTreeTest : public FieldEditorTest {
protected:
    void SetUp() override {
        FieldEditorTest::SetUp();
        // The map travels as the tree's user data, so it has to be attached before the first
        // record is inserted.
        tree.SetUserData(&map);
    }
    // Takes the first child and follows its siblings until a null handle, so the result is in
    // display order and empty for an item without children.
    std::vector<Handle> Children(Handle h) const {
        std::vector<Handle> items;
        for (Handle c = tree.GetChildItem(h); c; c = tree.GetNextSiblingItem(c))
            items.push_back(c);
        return items;
    }
    // Joins text and command number, so one comparison covers wording, command and order. The
    // append entry, for example, reads "Append list item=65536".
    std::vector<std::string> Menu(EdaxStruct& record, uint32_t dwItem) {
        std::vector<dialogs::MenuItem> menu;
        record.BuildContextMenu(dwItem, &menu);
        std::vector<std::string> texts;
        for (const dialogs::MenuItem& item : menu)
            texts.push_back(item.text + "=" + std::to_string(item.command));
        return texts;
    }
    // The command gets the item data and the tree but no handle, so the item is selected first for
    // the handler to find it.
    void Command(EdaxStruct& record, Handle selected, uint32_t nCommand) {
        tree.SelectItem(selected);
        record.OnContextCommand(static_cast<uint32_t>(tree.GetItemData(selected)), nCommand, &tree);
    }
    // Element data holds the position counted from 1 in the high word and the field id below it,
    // so the second element carries 0x20000 | dwId. A wrong count ends only this helper, before
    // the loop could read past either vector; the calling test goes on.
    void ExpectElements(Handle list, uint32_t dwId, const std::vector<std::string>& captions) {
        const std::vector<Handle> items = Children(list);
        ASSERT_EQ(captions.size(), items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(captions[i], tree.GetItemText(items[i]));
            EXPECT_EQ(((i + 1) << 16) | dwId, tree.GetItemData(items[i])) << i;
        }
    }

    dialogs::TreeCtrl tree;
    // Leads from an item handle to the record that owns the item.
    EdaxTreeMap map;
};

TEST_F(FieldTreeTest, RecordWithAFloatAndAListShowsItsFieldsAndElements) {
    PointsRecord record;
    record.m_points.AddTail(1.0f);
    record.m_points.AddTail(2.0f);
    // The last two arguments are the item data and the image of the record's own item, checked
    // just below. The null handle puts it at the root.
    Handle top = static_cast<Handle>(record.InsertIntoTree(&tree, nullptr, 77, 3));
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(record.GetEditorCaption().c_str(), tree.GetItemText(top));
    EXPECT_EQ(3, tree.GetItemImage(top));
    EXPECT_EQ(77u, tree.GetItemData(top));

    const std::vector<Handle> fields = Children(top);
    ASSERT_EQ(2u, fields.size());
    EXPECT_EQ("speed", tree.GetItemText(fields[0]));
    // Image 2 marks a plain field and also a list element, while the list itself gets 4.
    EXPECT_EQ(2, tree.GetItemImage(fields[0]));
    EXPECT_EQ(Id("speed"), tree.GetItemData(fields[0]));
    EXPECT_EQ("list<points>", tree.GetItemText(fields[1]));
    EXPECT_EQ(4, tree.GetItemImage(fields[1]));
    EXPECT_EQ(Id("points"), tree.GetItemData(fields[1]));
    ExpectElements(fields[1], Id("points"), {"[ 1] points", "[ 2] points"});
    EXPECT_EQ(2, tree.GetItemImage(Children(fields[1])[0]));
    // Every item stands for the record.
    EXPECT_EQ(5u, map.size());
    for (const auto& [item, pRecord] : map)
        EXPECT_EQ(&record, pRecord);
}

TEST_F(FieldTreeTest, ListAndElementOfferTheirMenus) {
    PointsRecord record;
    record.m_points.AddTail(1.0f);
    record.m_points.AddTail(2.0f);
    const uint32_t id = Id("points");
    // With nothing in the high word the id means the list as a whole, which offers append and
    // clear. The numbers are 0x10000 for append and 0x20000 for clear.
    EXPECT_EQ((std::vector<std::string>{"Save=251658241", "Append list item=65536", "Clear list=131072"}),
              Menu(record, id));
    // The high word 2 names the second element, so delete (196608, or 0x30000) takes the place of
    // append and clear.
    EXPECT_EQ((std::vector<std::string>{"Save=251658241", "Delete list item=196608"}), Menu(record, 0x20000 | id));
    EXPECT_EQ((std::vector<std::string>{"Save=251658241"}), Menu(record, Id("speed")));
}

TEST_F(FieldTreeTest, DeleteRenumbersAppendAddsClearEmpties) {
    PointsRecord record;
    for (float f : {1.0f, 2.0f, 3.0f})
        record.m_points.AddTail(f);
    Handle top = static_cast<Handle>(record.InsertIntoTree(&tree, nullptr, 0, 1));
    // This handle is used through all the commands below, so they must change the item's children
    // and leave the list item itself in place.
    Handle list = Children(top)[1];
    const uint32_t id = Id("points");

    // Removing the first of 1, 2, 3 leaves 2, 3. The remaining items must be renumbered from 1, in
    // caption and in data, or a later delete would name the wrong element.
    Command(record, Children(list)[0], CEdaxFieldEditor::kCommandDelete);
    ASSERT_EQ(2u, record.m_points.GetSize());
    EXPECT_EQ(2.0f, record.m_points.At(0));
    EXPECT_EQ(3.0f, record.m_points.At(1));
    ExpectElements(list, id, {"[ 1] points", "[ 2] points"});

    Command(record, list, CEdaxFieldEditor::kCommandAppend);
    ASSERT_EQ(3u, record.m_points.GetSize());
    // An appended element starts with the type's zero value.
    EXPECT_EQ(0.0f, record.m_points.At(2));
    ExpectElements(list, id, {"[ 1] points", "[ 2] points", "[ 3] points"});
    // An item made by a command has to enter the map just like those from the first insertion.
    EXPECT_EQ(&record, map.at(Children(list)[2]));

    // Deleting past the end removes nothing but still renumbers the tree.
    Command(record, Children(list)[2], CEdaxFieldEditor::kCommandDelete);
    // The third of three elements was selected, so the size goes from 3 to 2.
    EXPECT_EQ(2u, record.m_points.GetSize());

    Command(record, list, CEdaxFieldEditor::kCommandClear);
    EXPECT_EQ(0u, record.m_points.GetSize());
    EXPECT_TRUE(Children(list).empty());
}

// A null tree is a valid argument for OnContextCommand: the container changes and no items are
// touched.
TEST_F(FieldTreeTest, HostWithoutTreeOnlyChangesTheContainer) {
    PointsRecord record;
    record.m_points.AddTail(4.0f);
    record.OnContextCommand(Id("points"), CEdaxFieldEditor::kCommandAppend, nullptr);
    EXPECT_EQ(2u, record.m_points.GetSize());
    // 0x10000 names the first element, the 4, so the zero appended before it is what remains.
    record.OnContextCommand(Id("points") | 0x10000, CEdaxFieldEditor::kCommandDelete, nullptr);
    ASSERT_EQ(1u, record.m_points.GetSize());
    EXPECT_EQ(0.0f, record.m_points.At(0));
    // Without a map the items are inserted all the same.
    dialogs::TreeCtrl bare;
    record.InsertIntoTree(&bare, nullptr, 0, 1);
    // Four items: the record, two fields and one element. No user data was set on this tree.
    EXPECT_EQ(4, bare.GetCount());
}

TEST_F(FieldTreeTest, NestedRecordsAndPointersMakeRecordItems) {
    FleetRecord fleet;
    fleet.m_crews.AddTail(Crew{});
    fleet.m_crews.AddTail(Crew{});
    // The null comes first on purpose, so that a skipped entry shows in the numbering of the one
    // after it.
    fleet.m_reserve.Add(nullptr);
    fleet.m_reserve.Add(new Crew);
    Handle top = static_cast<Handle>(fleet.InsertIntoTree(&tree, nullptr, 0, 1));
    const std::vector<Handle> fields = Children(top);
    ASSERT_EQ(3u, fields.size());
    EXPECT_EQ("flagship", tree.GetItemText(fields[0]));
    EXPECT_EQ(1, tree.GetItemImage(fields[0]));
    // The item of a nested record carries 0xFFFF in place of a field id. The map, not the data,
    // tells which record it stands for.
    EXPECT_EQ(0xFFFFu, tree.GetItemData(fields[0]));
    EXPECT_EQ(&fleet.m_flagship, map.at(fields[0]));
    ASSERT_EQ(1u, Children(fields[0]).size());
    EXPECT_EQ("sailors", tree.GetItemText(Children(fields[0])[0]));
    // A field below a nested record maps to that nested record and not to the fleet, so a command
    // on it reaches the object that owns the field.
    EXPECT_EQ(&fleet.m_flagship, map.at(Children(fields[0])[0]));

    EXPECT_EQ("list<crews>", tree.GetItemText(fields[1]));
    const std::vector<Handle> crews = Children(fields[1]);
    ASSERT_EQ(2u, crews.size());
    EXPECT_EQ("[ 2] crews", tree.GetItemText(crews[1]));
    // Elements that are records carry the same 0xFFFF without a position, unlike the elements of a
    // list of plain values.
    EXPECT_EQ(0xFFFFu, tree.GetItemData(crews[1]));
    EXPECT_EQ(&fleet.m_crews.At(1), map.at(crews[1]));

    // The null pointer makes no item and leaves the other its position.
    const std::vector<Handle> reserve = Children(fields[2]);
    ASSERT_EQ(1u, reserve.size());
    // An element held by pointer adds the record's own caption after its position and field name.
    // The position is 2 because the null entry still counts.
    EXPECT_EQ(std::string("[ 2] reserve ") + fleet.m_reserve[1]->GetEditorCaption().c_str(),
              tree.GetItemText(reserve[0]));
    EXPECT_EQ(fleet.m_reserve[1], map.at(reserve[0]));

    // Appending to the records list makes a record item with its fields.
    Command(fleet, fields[1], CEdaxFieldEditor::kCommandAppend);
    ASSERT_EQ(3u, fleet.m_crews.GetSize());
    ASSERT_EQ(3u, Children(fields[1]).size());
    Handle added = Children(fields[1])[2];
    EXPECT_EQ("[ 3] crews", tree.GetItemText(added));
    EXPECT_EQ(&fleet.m_crews.At(2), map.at(added));
    // The new crew's single field, sailors, must already hang below its item.
    EXPECT_EQ(1u, Children(added).size());
}

TEST_F(FieldTreeTest, ClickingARowSelectsItAndARightClickTellsTheParent) {
    // Messages from before this point are dropped, so the count at the end covers only the clicks
    // made here.
    parent.received.clear();
    tree.CreateWnd(&parent, {0, 0, 300, 200}, 5);
    PointsRecord record;
    record.m_points.AddTail(1.0f);
    Handle top = static_cast<Handle>(record.InsertIntoTree(&tree, nullptr, 0, 1));
    // Row 0 is the record itself, so one row height down falls on speed and two fall on points.
    // The small offsets put the point inside the row.
    tree.OnLButtonDown({100, 1 + dialogs::TreeCtrl::kRowHeight + 5});
    EXPECT_EQ(Children(top)[0], tree.GetSelectedItem());
    tree.OnRButtonDown({100, 1 + 2 * dialogs::TreeCtrl::kRowHeight + 5});
    EXPECT_EQ(Children(top)[1], tree.GetSelectedItem());
    int rightClicks = 0;
    // Only right-click notifications count, so others sent along the way do not disturb the
    // result.
    for (const ReceivedMessage& m : parent.received)
        rightClicks += m.msg == dialogs::kWmNotify && m.param == dialogs::kNmRClick ? 1 : 0;
    EXPECT_EQ(1, rightClicks);
    // The tree is a fixture member and outlives the test body, so its window is closed here, ahead
    // of TearDown.
    tree.DestroyWindow();
}

} // namespace
