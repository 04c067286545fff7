// The combo box: the list of fixed height dropping below the box on a modal
// layer, closed by every selection (also of the selected row) and by a
// press outside it; the entry field fitted to the selected row; the wheel
// selecting again at the ends.
#include "GuiTestSupport.h"
#include "ModalLayers.h"

#include "gui/Button.h"
#include "gui/ComboBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/ListBox.h"
#include "gui/ListData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Gui::ComboBox;

// A box 40 x 6 at (10, 10) on a screen, over three rows of heights 4, 5, 6.
class ComboBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_screen = Gui::GenericContainer::create();
        m_screen->setSizeRequest(100.0f, 100.0f);
        m_box = ComboBox::create();
        m_screen->addChild(m_box.Get(), {10.0f, 10.0f}, 0.0f, false);
        m_box->setSizeRequest(40.0f, 6.0f);
        for (float height : {4.0f, 5.0f, 6.0f}) {
            m_rows.push_back(guitest::SizedWidget(20.0f, height));
            m_data->addRecord(m_rows.back().Get());
        }
        m_box->setData(m_data.Get());
        m_box->getListBox()->signalSelect.connect([this] { ++m_selects; });
        m_box->signalSelectionChange.connect([this] { ++m_changes; });
    }

    void Press(float2 at)
    {
        m_cursor.position = at;
        RefPtr<Gui::Widget> root = m_modal.inputRoot(*m_screen);
        root->sendMouseMove(at.x, at.y);
        root->send(Gui::WidgetEvent::LButtonPress);
    }
    void Click(float2 at)
    {
        Press(at);
        RefPtr<Gui::Widget> root = m_modal.inputRoot(*m_screen);
        root->send(Gui::WidgetEvent::LButtonRelease);
    }
    float2 RowPoint(uint32_t row) const { return m_rows[row]->globalRect().center(); }
    float2 ButtonPoint() const { return m_box->getButton()->globalRect().center(); }

    guitest::CursorStub m_cursor;
    guitest::ModalLayers m_modal;
    RefPtr<Gui::GenericContainer> m_screen;
    RefPtr<ComboBox> m_box;
    RefPtr<Gui::WidgetListData> m_data = Gui::WidgetListData::create();
    std::vector<RefPtr<Gui::Widget>> m_rows;
    int m_selects = 0;
    int m_changes = 0;
};

TEST_F(ComboBoxes, TheListDropsBelowTheBoxAndEverySelectionOrOutsidePressClosesIt)
{
    EXPECT_EQ(m_box->getSelection(), 0) << "the data's first row";
    EXPECT_FLOAT_EQ(m_box->getDropListHeight(), 16.0f);
    EXPECT_FALSE(m_box->isOpen());

    Click(ButtonPoint());
    ASSERT_TRUE(m_box->isOpen());
    EXPECT_EQ(m_modal.shown(), 1u);
    guitest::ExpectRect(m_box->getListBox()->globalRect(), {10.0f, 16.0f, 50.0f, 32.0f});

    // A row picked closes the list.
    Click(RowPoint(2));
    EXPECT_FALSE(m_box->isOpen());
    EXPECT_EQ(m_box->getSelection(), 2);
    EXPECT_EQ(m_changes, 1);

    // So does the row already selected, with no change signalled.
    Click(ButtonPoint());
    ASSERT_TRUE(m_box->isOpen());
    Click(RowPoint(2));
    EXPECT_FALSE(m_box->isOpen());
    EXPECT_EQ(m_changes, 1);

    // A press in the list but on no row keeps it; one outside closes it.
    m_box->resetDropListHeight(30.0f);
    Press(m_box->getEntryBackground()->globalRect().center());
    ASSERT_TRUE(m_box->isOpen()) << "the entry field opens it too";
    EXPECT_FLOAT_EQ(m_box->getListBox()->size().y, 30.0f);
    const Gui::Rect list = m_box->getListBox()->globalRect();
    Click({list.left + 1.0f, list.bottom - 1.0f});
    EXPECT_TRUE(m_box->isOpen());
    Click({80.0f, 80.0f});
    EXPECT_FALSE(m_box->isOpen());
    EXPECT_EQ(m_modal.shown(), 0u);
    EXPECT_EQ(m_box->getSelection(), 2);
}

TEST_F(ComboBoxes, TheEntryFieldTakesTheSelectedRowsHeight)
{
    for (int32_t row : {1, 2, 0}) {
        m_box->setSelection(row);
        EXPECT_FLOAT_EQ(m_box->getEntryBackground()->getSizeRequest().y, m_rows[size_t(row)]->size().y) << row;
    }
}

TEST_F(ComboBoxes, TheWheelSelectsAgainAtTheEnds)
{
    struct Step {
        int32_t steps;
        int32_t selected;
        int changes; // running counts
        int selects;
    };
    const Step steps[] = {
        {-1, 0, 0, 1}, // at the first row: the same row again
        {1, 1, 1, 2},
        {5, 2, 2, 3},
        {1, 2, 2, 4}, // at the last row: again
        {-9, 0, 3, 5},
    };
    m_cursor.position = m_box->globalRect().center();
    for (const Step& step : steps) {
        m_screen->sendWheel(step.steps);
        EXPECT_EQ(m_box->getSelection(), step.selected) << step.steps;
        EXPECT_EQ(m_changes, step.changes) << step.steps;
        EXPECT_EQ(m_selects, step.selects) << step.steps;
    }
    // Without rows the wheel selects nothing.
    m_box->setData(nullptr);
    m_screen->sendWheel(1);
    EXPECT_EQ(m_box->getSelection(), -1);
}

TEST_F(ComboBoxes, ABoxGoneWhileOpenLeavesNoLayerBehind)
{
    Click(ButtonPoint());
    ASSERT_EQ(m_modal.shown(), 1u);
    m_box = nullptr;
    m_screen = nullptr;
    EXPECT_EQ(m_modal.shown(), 0u);
}

TEST(ComboBox, FamilyNamesItsParts)
{
    RefPtr<ComboBox> box = ComboBox::create();
    EXPECT_STREQ(box->getFamily().c_str(), "ComboBox");
    box->setFamily("Options.Combo");
    EXPECT_STREQ(box->getListBox()->getFamily().c_str(), "Options.Combo.ListBox");
    EXPECT_STREQ(box->getButton()->getFamily().c_str(), "Options.Combo.Button");
    EXPECT_STREQ(box->getIcon()->getBitmap().c_str(), "Options.Combo.Button.Icon");
    EXPECT_STREQ(box->getEntryBackground()->getBitmap().c_str(), "Options.Combo.EntryBackground");
    EXPECT_STREQ(box->getStrokeFamily().c_str(), "Options.Combo.Stroke");
}

} // namespace
