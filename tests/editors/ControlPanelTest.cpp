// The property panel's rows: where a label and its control go, how tall the
// panel grows, and every change a control reports stored into its variable
// and announced, with unknown controls and rows without a variable refused.
#include "EditorFixture.h"

#include "editors/CBehaviourCtrl.h"
#include "editors/CControlDlg.h"
#include "editors/CIntEdit.h"
#include "editors/CListCtrlEx.h"
#include "editors/CStaticText.h"
#include "editors/EditableAbstractProperty.h"
#include "editors/EditorManagedStruct.h"

#include <memory>
#include <string>

#include <vector>

namespace {

// A control beside its label starts at a multiple of 40 at least two pixels after the text: 38
// goes to 40, but 39 would leave one pixel and goes to 80. The lower of the two is centred on the
// other, (20 - 14) / 2 = 3 for a label and (30 - 20) / 2 = 5 for a control. Without the flag the
// control starts at the left edge, one pixel below the label.
TEST(ControlPanelLayout, SameLineControlsStartAtTheNextMultipleOfForty) {
    struct Case {
        int textWidth, textHeight, controlHeight;
        uint32_t flags;
        dialogs::Rect label, control;
    };
    const Case cases[] = {
        {38, 14, 20, PROPERTY_ROW::kSameLine, {0, 3, 38, 17}, {40, 0, 199, 20}},
        {39, 14, 20, PROPERTY_ROW::kSameLine, {0, 3, 39, 17}, {80, 0, 199, 20}},
        {10, 30, 20, PROPERTY_ROW::kSameLine, {0, 0, 10, 30}, {40, 5, 199, 25}},
        {38, 14, 20, 0, {0, 0, 38, 14}, {0, 15, 199, 35}},
    };
    for (const Case& c : cases) {
        const CControlDlg::RowLayout layout = CControlDlg::LayoutRow(c.textWidth, c.textHeight, c.controlHeight, 200, c.flags);
        EXPECT_EQ(c.label, layout.label) << c.textWidth << "x" << c.textHeight;
        EXPECT_EQ(c.control, layout.control) << c.textWidth << "x" << c.textHeight;
    }
}

class ControlPanelTest : public EditorTest {
protected:
    // The row keeps pValue as a pointer to the test's own variable, and a change is written
    // through it. Null is allowed and makes a row that stores nothing.
    PROPERTY_ROW Row(const char* pszName, int32_t type, void* pValue, uint32_t flags = 0, const char* pszItems = nullptr) {
        PROPERTY_ROW row;
        row.name = pszName;
        row.type = type;
        row.value = pValue;
        row.flags = flags;
        row.items = pszItems;
        return row;
    }
    CControlDlg panel{170, 120, 100};
};

TEST_F(ControlPanelTest, RowsStackFromTenAndThePanelFitsThem) {
    int count = 0;
    uint32_t flags = 0;
    // 77 is no known type: creation still succeeds and keeps the row, but without a control. The
    // last row has a known type and an empty item list, which is a different case.
    ASSERT_EQ(1, panel.Create({Row("count", PROPERTY_ROW::kInt, &count, PROPERTY_ROW::kSameLine),
                               Row("none", 77, nullptr), Row("flags", PROPERTY_ROW::kBehaviour, &flags, 0, "a:1;b:2;"),
                               Row("empty", PROPERTY_ROW::kBehaviour, &flags, 0, "")},
                              &parent));
    ASSERT_EQ(4u, panel.Rows().size());
    auto row = panel.Rows().begin();
    EXPECT_EQ(10, row->control->GetWindowRect().top);
    // Either the label or the control may reach lower, so the next row is placed below the larger
    // of the two.
    const int firstBottom = std::max(row->control->GetWindowRect().bottom, row->label->GetWindowRect().bottom);
    ++row;
    EXPECT_EQ(nullptr, row->control);
    ++row;
    // One gap of 10, not two: the row without a control takes no height.
    EXPECT_EQ(firstBottom + 10, row->label->GetWindowRect().top);
    // Two boxes of 18 each.
    EXPECT_EQ(36, row->control->GetWindowRect().Height());
    EXPECT_EQ(2, static_cast<CBehaviourCtrl*>(row->control)->BoxCount());
    ++row;
    // No entries: a row of height 0 without boxes.
    EXPECT_EQ(0, row->control->GetWindowRect().Height());
    EXPECT_EQ(0, static_cast<CBehaviourCtrl*>(row->control)->BoxCount());
    // The panel ends 10 + 2 below its last row, here a row whose control has no height, so its
    // label decides.
    EXPECT_EQ(std::max(row->control->GetWindowRect().bottom, row->label->GetWindowRect().bottom) + 10 + 2,
              panel.GetWindowRect().Height());
}

TEST_F(ControlPanelTest, ChangesAreStoredAndAnnounced) {
    int count = 0;
    uint32_t flags = 0;
    ASSERT_EQ(1, panel.Create({Row("count", PROPERTY_ROW::kInt, &count), Row("unstored", PROPERTY_ROW::kInt, nullptr),
                               Row("flags", PROPERTY_ROW::kBehaviour, &flags, 0, "a:1;b:2;")},
                              &parent));
    auto row = panel.Rows().begin();
    dialogs::Wnd* pCount = row->control;
    // Setting the text does not announce anything; the message is sent by hand with the edit as
    // sender. The count of 1 below would be 2 if SetText had told the panel as well.
    static_cast<CIntEdit*>(pCount)->SetText("42");
    EXPECT_EQ(0, panel.SendMessage(CIntEdit::s_uMsgValueChanged, pCount, 0));
    EXPECT_EQ(42, count);
    ASSERT_EQ(1, parent.Count(CControlDlg::MSG_PROPERTYCHANGED));
    // The listener receives the address of the panel's own row, which is good until the panel
    // clears its rows.
    EXPECT_EQ(reinterpret_cast<intptr_t>(&*row), parent.received.back().param);
    ++row;
    // This row has no variable to store into, and the parent on the next line is not one of the
    // panel's controls. Both are refused without a message, as the count of 2 further down
    // confirms.
    EXPECT_EQ(CControlDlg::kFail, panel.OnControlChanged(row->control));
    EXPECT_EQ(CControlDlg::kFail, panel.OnControlChanged(&parent));
    ++row;
    // The click takes the whole path: the box changes the flag word to 2, the control tells the
    // panel, and the panel stores and announces it.
    static_cast<CBehaviourCtrl*>(row->control)->Box(1).Click();
    EXPECT_EQ(2u, flags);
    EXPECT_EQ(2, parent.Count(CControlDlg::MSG_PROPERTYCHANGED));
    // Clears the rows too, so the row iterator must not be used after this.
    panel.DestroyWindow();
    EXPECT_TRUE(panel.Rows().empty());
    EXPECT_TRUE(panel.Children().empty());
}

// Elements named in a list, each with one text property shown on the panel.
struct NamedElements : EditorManagedStruct {
    struct Name : EditableAbstractProperty {
        // Holding a reference to the owner works because the owner keeps its Names in properties
        // and they go when it goes.
        explicit Name(NamedElements& owner) : EditableAbstractProperty("name"), owner(owner) {}
        void CreateControls(dialogs::Wnd& panel, int y) override {
            auto pLabel = std::make_unique<CStaticText>();
            // The label is created while the local pointer still has it; the move below hands it
            // to the property and leaves the local one null.
            pLabel->Create(GetName().c_str(), {0, y, 40, y + 14}, &panel, 0xFFFF);
            m_pLabel = std::move(pLabel);
            ++owner.created;
        }
        void UpdateControls() override { ++owner.updated; }
        NamedElements& owner;
    };
    int GetPropertyCount() const override { return static_cast<int>(properties.size()); }
    // The index is not checked, so callers have to stay within 0 and GetPropertyCount() - 1.
    EditableAbstractProperty* GetProperty(int n) override { return properties[static_cast<size_t>(n)].get(); }
    void AddElement() override { properties.push_back(std::make_unique<Name>(*this)); }
    // Notes the index and keeps the element, so after a removal the list has fewer rows than
    // properties has entries. The -1 sent when nothing is selected is therefore harmless here.
    void DeleteElement(int n) override { deleted.push_back(n); }
    void OnPropertyChanged() override { ++changed; }
    std::vector<std::unique_ptr<EditableAbstractProperty>> properties;
    std::vector<int> deleted;
    int created = 0;
    int updated = 0;
    int changed = 0;
};

class ListCtrlTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(list.Create({0, 0, 400, 300}, &parent, 9));
        // The link is made in both directions: the panel needs the structure to show its
        // properties, and the structure needs the list it belongs to.
        list.Panel().SetStruct(&elements);
        elements.SetListCtrl(&list);
    }
    void TearDown() override {
        // The list's window is closed before the fixture's own teardown, and while elements, which
        // is destroyed ahead of list, is still alive.
        list.DestroyWindow();
        EditorTest::TearDown();
    }
    CListCtrlEx list;
    NamedElements elements;
};

TEST_F(ListCtrlTest, AddRemoveAndReselect) {
    list.AddButton().Click();
    list.AddButton().Click();
    list.AddButton().Click();
    ASSERT_EQ(3, list.List().GetCount());
    EXPECT_EQ("Rename me", list.List().GetText(2));
    // Each click adds one row and one element, so a row number also serves as the element's index.
    EXPECT_EQ(3u, elements.properties.size());

    // Nothing selected: nothing removed, -1 told, nothing selected after.
    list.RemoveButton().Click();
    EXPECT_EQ(3, list.List().GetCount());
    EXPECT_EQ(std::vector<int>{-1}, elements.deleted);
    EXPECT_EQ(dialogs::ListBox::kNone, list.List().GetCurSel());

    list.List().ClickRow(2);
    // Three elements exist, but one is counted: controls are built for the selected element and
    // then updated once.
    EXPECT_EQ(1, elements.created);
    EXPECT_EQ(1, elements.updated);
    list.RemoveButton().Click();
    EXPECT_EQ(2, list.List().GetCount());
    // The structure is told the row that was selected, 2, counted before the removal.
    EXPECT_EQ((std::vector<int>{-1, 2}), elements.deleted);
    // The last went: the new last is selected.
    EXPECT_EQ(1, list.List().GetCurSel());
}

TEST_F(ListCtrlTest, PanelForwardsChangesOnlyWithAStructure) {
    RecordingParent owner;
    owner.CreateWnd(nullptr, {0, 0, 10, 10}, 0);
    CControlDialog panel;
    ASSERT_TRUE(panel.Create(&owner));
    // Refused because no structure is set; the single announcement counted below shows that the
    // owner heard nothing of it.
    EXPECT_EQ(CControlDialog::kFail, panel.SendMessage(CIntEdit::s_uMsgValueChanged, nullptr, 0));
    panel.SetStruct(&elements);
    EXPECT_EQ(0, panel.SendMessage(CIntEdit::s_uMsgValueChanged, nullptr, 0));
    EXPECT_EQ(1, elements.changed);
    ASSERT_EQ(1, owner.Count(CControlDialog::MSG_PROPERTYCHANGED));
    // The parameter is the structure's data, where the other panel sends the address of a row.
    EXPECT_EQ(reinterpret_cast<intptr_t>(elements.GetData()), owner.received.back().param);
}

} // namespace
