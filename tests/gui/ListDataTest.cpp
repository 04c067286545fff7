// List data sets: records appended at the tail and announced, the first
// column's widget handed out, Nil columns always empty, the references the
// records hold, and clearing.
#include "GuiTestSupport.h"

#include "gui/Label.h"
#include "gui/ListData.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {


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
    // A null widget still makes a record with an index of its own; only its column stays empty.
    EXPECT_EQ(data->addRecord(nullptr), 2u);
    EXPECT_EQ(added, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(data->getNumRecords(), 3u);
    EXPECT_EQ(data->getNumColumns(), 1u);
    EXPECT_EQ(a->GetRefCount(), 2) << "the record holds one reference";

    const Gui::IListRecord* pRecord = data->getRecord(1);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->getItem(0), RefPtr<Gui::Widget>(b));
    // This data set has a single column, so all the others are empty, whether below the eight a
    // record can have or past them.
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
        // The exchange lets the handler add just one record; without it each addition would call
        // the handler again without end.
        if (std::exchange(again, false))
            data->addRecord(label.Get());
    });
    // The outer call added record 0 but returns 1, since the handler had added another by the time
    // the index was read.
    EXPECT_EQ(data->addRecord(label.Get()), 1u);
    EXPECT_EQ(data->getRecord(0)->getItem(0), RefPtr<Gui::Widget>(label));
}

// A widget that notes its number when it goes.
class Probe : public Gui::Widget {
public:
    // The vector is held by reference and written to on destruction, so it must outlive every
    // probe. The tests declare it first for that reason.
    Probe(std::vector<int>& gone, int number) : m_gone(gone), m_number(number) {}
    ~Probe() override { m_gone.push_back(m_number); }

    static RefPtr<Probe> create(std::vector<int>& gone, int number)
    {
        return Gui::adoptNew(new Probe(gone, number));
    }

private:
    std::vector<int>& m_gone;
    int m_number;
};

TEST(ListData, AddingReturnsTheCountLessOneReadAfterTheHandlers)
{
    RefPtr<Gui::WidgetListData> data = Gui::WidgetListData::create();
    RefPtr<Gui::Widget> widget = Gui::Widget::create();
    for (uint32_t n = 0; n < 5; ++n)
        EXPECT_EQ(data->addRecord(widget.Get()), n);

    // Handlers that go on adding until there are eight records: every
    // caller, the outermost included, sees the index of the last one.
    std::vector<uint32_t> added;
    std::vector<uint32_t> returned;
    data->m_signalRecordAdded.connect([&](uint32_t index) {
        added.push_back(index);
        // The calls nest: the outer one adds record 5, its handler adds 6, the handler for that
        // adds 7, and there it stops. Both inner calls return only after record 7 exists, so each
        // gives 7, as the outer one does.
        if (index < 7)
            returned.push_back(data->addRecord(nullptr));
    });
    EXPECT_EQ(data->addRecord(widget.Get()), 7u);
    EXPECT_EQ(added, (std::vector<uint32_t>{5, 6, 7}));
    EXPECT_EQ(returned, (std::vector<uint32_t>{7, 7}));
    EXPECT_EQ(data->getNumRecords(), 8u);
    // The five from the loop and the outer call's; the handlers added null records.
    EXPECT_EQ(widget->GetRefCount(), 7) << "six records and the test";
}

TEST(ListData, IndexesAtOrPastTheEndNeverReachARecord)
{
    RefPtr<Gui::LabelListData> data = Gui::LabelListData::create();
    for (uint32_t index : {0u, 1u, 0xFFFFFFFFu})
        EXPECT_EQ(data->getRecord(index), nullptr) << "empty, " << index;
    RefPtr<Gui::Label> label = Gui::Label::create();
    data->addRecord(label.Get());
    EXPECT_EQ(data->getRecord(0)->getItem(0), RefPtr<Gui::Widget>(label));
    // The large values would be negative as signed numbers, and adding one to the last wraps to
    // zero, so a careless range check would let them through.
    for (uint32_t index : {1u, 2u, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(data->getRecord(index), nullptr) << "one record, " << index;
}

TEST(ListData, ARecordKeepsItsWidgetUntilTheListIsClearedOrGoes)
{
    std::vector<int> gone;
    int cleared = 0;
    RefPtr<Gui::WidgetListData> data = Gui::WidgetListData::create();
    data->m_signalCleared.connect([&] { ++cleared; });

    data->clear();
    EXPECT_EQ(cleared, 1) << "an empty list announces its clearing too";

    // The only other reference is a temporary that ends with this statement, so the record alone
    // keeps the probe alive.
    data->addRecord(Probe::create(gone, 1).Get());
    RefPtr<Probe> kept = Probe::create(gone, 2);
    data->addRecord(kept.Get());
    EXPECT_EQ(kept->GetRefCount(), 2);
    EXPECT_TRUE(gone.empty()) << "the record keeps a widget the caller dropped";
    EXPECT_EQ(data->getRecord(0)->getItem(0)->GetRefCount(), 2) << "one for the record, one for the getter";

    data->clear();
    EXPECT_EQ(cleared, 2);
    // Probe 1 went with its record, while probe 2 lives on through the test's own reference.
    EXPECT_EQ(gone, (std::vector<int>{1}));
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(data->getRecord(0), nullptr);

    data->addRecord(kept.Get());
    data->addRecord(Probe::create(gone, 3).Get());
    // The test holds the only reference, so this destroys the list and releases its records
    // without the cleared signal.
    data.Reset();
    EXPECT_EQ(cleared, 2) << "the list's end announces nothing";
    EXPECT_EQ(gone, (std::vector<int>{1, 3}));
    EXPECT_EQ(kept->GetRefCount(), 1);
}

TEST(ListData, AHandlerMayLetGoOfTheLastOtherReferenceToTheList)
{
    RefPtr<Gui::WidgetListData> data = Gui::WidgetListData::create();
    // The handler empties data in the middle of the call, so the call is made through a plain
    // pointer. The list has to last until the call has read its index. Afterwards the pointer must
    // not be used again.
    Gui::WidgetListData* pData = data.Get();
    data->m_signalRecordAdded.connect([&](uint32_t) { data.Reset(); });
    EXPECT_EQ(pData->addRecord(nullptr), 0u);
    EXPECT_FALSE(data);

    data = Gui::WidgetListData::create();
    pData = data.Get();
    data->m_signalCleared.connect([&] { data.Reset(); });
    pData->clear();
    EXPECT_FALSE(data);
}

// Every column a widget, to see the order in which a record lets them go.
using Full = Gui::ListRecord<Probe, Probe, Probe, Probe, Probe, Probe, Probe, Probe>;

TEST(ListRecord, CopiesHoldTheirOwnReferencesAndReleaseFromTheLastColumn)
{
    std::vector<int> gone;
    std::vector<RefPtr<Probe>> probes;
    // Seven probes for eight columns; the last column is given null.
    for (int i = 0; i < 7; ++i)
        probes.push_back(Probe::create(gone, i));
    auto record = std::make_unique<Full>(probes[0].Get(), probes[1].Get(), probes[2].Get(), probes[3].Get(),
                                         probes[4].Get(), probes[5].Get(), probes[6].Get(), nullptr);
    {
        const Full copy(*record);
        // One reference each for the vector, the record and the copy. The copy's goes at the end
        // of the block, which leaves two.
        EXPECT_EQ(probes[0]->GetRefCount(), 3);
        EXPECT_FALSE(copy.getItem(7)) << "a null element stays empty";
        EXPECT_EQ(copy.getItem(3), RefPtr<Gui::Widget>(probes[3]));
    }
    EXPECT_EQ(probes[6]->GetRefCount(), 2);

    // With the vector emptied the record is the last owner, so the probes go exactly when it
    // releases them, and their numbers give the order: from column 6 down to 0.
    probes.clear();
    EXPECT_TRUE(gone.empty());
    record.reset();
    EXPECT_EQ(gone, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
}

} // namespace
