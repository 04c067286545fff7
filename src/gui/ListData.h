#pragma once
// The data sets that list boxes and combo boxes show: records of up to eight
// widgets, of which the program uses only the first column. Records are only
// ever appended and are dropped all together.

#include "core/List.h"
#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "gui/Widget.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <type_traits>

namespace Gui {

class Label;

// The type of a column that carries nothing. No Nil is ever made, so a
// column of it is always empty; the counting calls exist only so that a
// holder of one compiles.
class Nil final {
public:
    Nil() = delete;
    void AddRef() noexcept {}
    void Release() noexcept {}
};

class IListRecord {
public:
    // The widget of a column; empty for a Nil column or past the last.
    virtual RefPtr<Widget> getItem(uint32_t index) const = 0;

protected:
    // Records are values destroyed by their owner, never through this base.
    ~IListRecord() = default;
};

class IListData : public RefClass<0> {
public:
    ~IListData() override = default;
    // Null for an index at or past the count; the list keeps the record.
    virtual const IListRecord* getRecord(uint32_t index) const = 0;
    virtual uint32_t getNumRecords() const = 0;
    // The columns a list widget shows of each record: 1 for every data set
    // the program makes.
    virtual uint32_t getNumColumns() const = 0;
};

// A value: each copy holds its own reference to every element it has, and
// lets them go from the last column to the first.
template <class T0, class T1, class T2, class T3, class T4, class T5, class T6, class T7>
class ListRecord final : public IListRecord {
public:
    ListRecord(T0* p0, T1* p1, T2* p2, T3* p3, T4* p4, T5* p5, T6* p6, T7* p7)
        : m_item0(p0), m_item1(p1), m_item2(p2), m_item3(p3), m_item4(p4), m_item5(p5), m_item6(p6), m_item7(p7)
    {
    }
    ListRecord(const ListRecord&) = default;
    ListRecord& operator=(const ListRecord&) = default;

    RefPtr<Widget> getItem(uint32_t index) const override
    {
        switch (index) {
        case 0: return widgetOf(m_item0);
        case 1: return widgetOf(m_item1);
        case 2: return widgetOf(m_item2);
        case 3: return widgetOf(m_item3);
        case 4: return widgetOf(m_item4);
        case 5: return widgetOf(m_item5);
        case 6: return widgetOf(m_item6);
        case 7: return widgetOf(m_item7);
        default: return {};
        }
    }

private:
    template <class T>
    static RefPtr<Widget> widgetOf(const RefPtr<T>& item)
    {
        if constexpr (std::is_same_v<T, Nil>)
            return {};
        else
            return RefPtr<Widget>(item.Get());
    }

    // Declared first to last, so released last to first.
    RefPtr<T0> m_item0;
    RefPtr<T1> m_item1;
    RefPtr<T2> m_item2;
    RefPtr<T3> m_item3;
    RefPtr<T4> m_item4;
    RefPtr<T5> m_item5;
    RefPtr<T6> m_item6;
    RefPtr<T7> m_item7;
};

template <class T0, class T1, class T2, class T3, class T4, class T5, class T6, class T7>
class ListData final : public IListData {
public:
    using Record = ListRecord<T0, T1, T2, T3, T4, T5, T6, T7>;

    // The index of the record just added.
    sigc::signal<void(uint32_t)> m_signalRecordAdded;
    // Emitted by every clear, of an empty list too.
    sigc::signal<void()> m_signalCleared;

    static RefPtr<ListData> create() { return RefPtr<ListData>(new ListData); }

    // Appends a record and announces its index; handlers may add more, so
    // the index returned is read after them.
    uint32_t addRecord(T0* p0, T1* p1 = nullptr, T2* p2 = nullptr, T3* p3 = nullptr, T4* p4 = nullptr,
                       T5* p5 = nullptr, T6* p6 = nullptr, T7* p7 = nullptr)
    {
        // A handler may let go of the last other reference to the list.
        const RefPtr<ListData> keepAlive(this);
        m_records.AddTail(Record(p0, p1, p2, p3, p4, p5, p6, p7));
        m_signalRecordAdded.emit(m_records.GetSize() - 1);
        return m_records.GetSize() - 1;
    }

    void clear()
    {
        const RefPtr<ListData> keepAlive(this);
        // Detached first: whatever goes with a record finds the list already
        // empty rather than half freed.
        LIST<Record> dropped(std::move(m_records));
        dropped.Clear();
        m_signalCleared.emit();
    }

    // Steps from the head on every call: lists are short and read in order
    // by the widgets that show them.
    const IListRecord* getRecord(uint32_t index) const override
    {
        if (index >= m_records.GetSize())
            return nullptr;
        const auto* pNode = m_records.GetHead();
        for (uint32_t i = 0; i < index; ++i)
            pNode = pNode->pNext;
        return &pNode->value;
    }
    uint32_t getNumRecords() const override { return m_records.GetSize(); }
    uint32_t getNumColumns() const override { return 1; }

private:
    ListData() = default;

    // Dropped before the signals, and silently.
    LIST<Record> m_records;
};

// The set scripts build, and the one of labels the toolkit's own code uses.
using WidgetListData = ListData<Widget, Nil, Nil, Nil, Nil, Nil, Nil, Nil>;
using LabelListData = ListData<Label, Nil, Nil, Nil, Nil, Nil, Nil, Nil>;

extern template class ListData<Widget, Nil, Nil, Nil, Nil, Nil, Nil, Nil>;
extern template class ListData<Label, Nil, Nil, Nil, Nil, Nil, Nil, Nil>;

} // namespace Gui
