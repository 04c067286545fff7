// List data sets: records appended at the tail and announced, the first
// column's widget handed out, Nil columns always empty, and clearing.
#include "GuiTestSupport.h"

#include "gui/Label.h"
#include "gui/ListData.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ListData, RecordsAreAppendedAnnouncedAndHandedOutByIndex)
{
    RefPtr<Gui::WidgetListData> data = Gui::WidgetListData::create();
    std::vector<uint32_t> added;
    int cleared = 0;
    data->m_signalRecordAdded.connect([&](uint32_t index) { added.push_back(index); });
    data->m_signalCleared.connect([&] { ++cleared; });

    RefPtr<Gui::Widget> a = Gui::Widget::create();
    RefPtr<Gui::Widget> b = Gui::Widget::create();
    EXPECT_EQ(data->addRecord(a.Get()), 0u);
    EXPECT_EQ(data->addRecord(b.Get()), 1u);
    EXPECT_EQ(data->addRecord(nullptr), 2u);
    EXPECT_EQ(added, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(data->getNumRecords(), 3u);
    EXPECT_EQ(data->getNumColumns(), 1u);
    EXPECT_EQ(a->GetRefCount(), 2) << "the record holds one reference";

    const Gui::IListRecord* pRecord = data->getRecord(1);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->getItem(0), RefPtr<Gui::Widget>(b));
    for (uint32_t column : {1u, 7u, 8u, 100u})
        EXPECT_FALSE(pRecord->getItem(column)) << column;
    EXPECT_FALSE(data->getRecord(2)->getItem(0));
    EXPECT_EQ(data->getRecord(3), nullptr);

    data->clear();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(data->getNumRecords(), 0u);
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST(ListData, AHandlerThatAddsMoreIsCountedInTheIndexReturned)
{
    RefPtr<Gui::LabelListData> data = Gui::LabelListData::create();
    RefPtr<Gui::Label> label = Gui::Label::create();
    bool again = true;
    data->m_signalRecordAdded.connect([&](uint32_t) {
        if (std::exchange(again, false))
            data->addRecord(label.Get());
    });
    EXPECT_EQ(data->addRecord(label.Get()), 1u);
    EXPECT_EQ(data->getRecord(0)->getItem(0), RefPtr<Gui::Widget>(label));
}
