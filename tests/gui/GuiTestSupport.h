/*
 * Lets widgets be tested without the running framework by answering the questions they ask through
 * process-wide signals. FocusHolder and CursorStub connect on construction and disconnect on
 * destruction, so focus requests and cursor queries are answered just while such an object lives;
 * RealTimeClock borrows the frame's clock in the same scoped way. Recording wraps a widget class
 * and writes its handler calls and signals into a log owned by the test, where their order can be
 * compared. A test therefore creates the log and these helpers before it sends events to widgets.
 */
#pragma once
#include "config/FrameValues.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Label.h"
#include "gui/TableBox.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace guitest {

using EventLog = std::vector<std::string>;

inline void ExpectRect(const Gui::Rect& actual, const Gui::Rect& expected)
{
    EXPECT_FLOAT_EQ(actual.left, expected.left);
    EXPECT_FLOAT_EQ(actual.top, expected.top);
    EXPECT_FLOAT_EQ(actual.right, expected.right);
    EXPECT_FLOAT_EQ(actual.bottom, expected.bottom);
}

// A plain widget with its size request.
inline RefPtr<Gui::Widget> SizedWidget(float width, float height)
{
    RefPtr<Gui::Widget> widget = Gui::Widget::create();
    widget->setSizeRequest(width, height);
    return widget;
}

// A widget class that writes every handler call into a log ("on:Name") and,
// connected by watch, every signal ("sig:Name"), so that tests see the order.
template <class Base>
class Recording : public Base {
public:
    // Used alone, this gives a nameless widget that logs handler calls but no signals; create adds
    // the name and the connections. The log is kept by reference and has to outlive the widget.
    explicit Recording(EventLog& log) : m_log(log) {}

    static RefPtr<Recording> create(EventLog& log, std::string name)
    {
        RefPtr<Recording> widget = Gui::adoptNew(new Recording(log));
        widget->m_name = std::move(name);
        widget->watch();
        return widget;
    }

    // Here and in the handlers below the note comes before the base call, so whatever the base
    // sets off is logged after the handler that caused it.
    void onShow() override { note("on:Show"); Base::onShow(); }
    void onHide() override { note("on:Hide"); Base::onHide(); }
    void onTakeFocus() override { note("on:TakeFocus"); Base::onTakeFocus(); }
    void onLooseFocus() override { note("on:LooseFocus"); Base::onLooseFocus(); }
    void onLButtonPress() override { note("on:LButtonPress"); Base::onLButtonPress(); }
    void onLButtonRelease() override { note("on:LButtonRelease"); Base::onLButtonRelease(); }
    void onDoubleClick() override { note("on:DoubleClick"); Base::onDoubleClick(); }
    void onMouseEnter() override { note("on:MouseEnter"); Base::onMouseEnter(); }
    void onMouseLeave() override { note("on:MouseLeave"); Base::onMouseLeave(); }
    void onMouseWheel(int32_t steps) override { note("on:Wheel" + std::to_string(steps)); Base::onMouseWheel(steps); }
    void onPositionChange() override { note("on:PositionChange"); Base::onPositionChange(); }
    void onSizeChange() override { note("on:SizeChange"); Base::onSizeChange(); }
    // Not logged. After setHalfHeight a width of 30 gives a height of 15, which makes a widget
    // whose height depends on its width.
    float optimalHeight(float width) override { return m_bHalfHeight ? width * 0.5f : Base::optimalHeight(width); }

    // The optimal height becomes half the width.
    void setHalfHeight() { m_bHalfHeight = true; }
    // A widget named "a" writes "a.on:Show", so several widgets can share one log.
    void note(const std::string& text) { m_log.push_back(m_name.empty() ? text : m_name + "." + text); }

private:
    void watch()
    {
        struct Row {
            Gui::WidgetEvent event;
            const char* name;
        };
        static const Row kRows[] = {
            {Gui::WidgetEvent::Show, "Show"},
            {Gui::WidgetEvent::Hide, "Hide"},
            {Gui::WidgetEvent::TakeFocus, "TakeFocus"},
            {Gui::WidgetEvent::LooseFocus, "LooseFocus"},
            {Gui::WidgetEvent::LButtonPress, "LButtonPress"},
            {Gui::WidgetEvent::LButtonRelease, "LButtonRelease"},
            {Gui::WidgetEvent::DoubleClick, "DoubleClick"},
            {Gui::WidgetEvent::MouseEnter, "MouseEnter"},
            {Gui::WidgetEvent::MouseLeave, "MouseLeave"},
            {Gui::WidgetEvent::PositionChange, "PositionChange"},
            {Gui::WidgetEvent::SizeChange, "SizeChange"},
        };
        for (const Row& row : kRows) {
            const std::string text = std::string("sig:") + row.name;
            // The text is captured by value because the string ends with this pass of the loop,
            // while the connection stays.
            Gui::signalOf(*this, row.event).connect([this, text] { note(text); });
        }
        // This signal carries the number of steps, so it does not fit the table of signals without
        // arguments.
        this->signalWheelScroll.connect([this](int32_t steps) { note("sig:Wheel" + std::to_string(steps)); });
    }

    EventLog& m_log;
    std::string m_name;
    bool m_bHalfHeight = false;
};

// The focus holder's protocol, as the framework keeps it: one counted
// reference; the old widget loses the focus before the new one takes it.
class FocusHolder {
public:
    FocusHolder()
    {
        m_request = Gui::focusRequest().connect([this](Gui::Widget* pWidget) { request(pWidget); });
        // The null check matters: with nothing focused, a null widget would otherwise compare
        // equal and count as focused.
        m_query = Gui::focusQuery().connect([this](Gui::Widget* pWidget) { return pWidget && focused == pWidget; });
    }
    ~FocusHolder()
    {
        // The connected functions hold this object's address, and the signals outlive it. Copying
        // is deleted for the same reason.
        m_request.disconnect();
        m_query.disconnect();
    }
    FocusHolder(const FocusHolder&) = delete;
    FocusHolder& operator=(const FocusHolder&) = delete;

    RefPtr<Gui::Widget> focused;

private:
    void request(Gui::Widget* pWidget)
    {
        if (focused == pWidget)
            return;
        // The extra reference keeps the old widget alive through its own handler, even if that
        // handler moves the focus. Until it returns, the query still names the old widget; by the
        // time of TakeFocus it names the new one. A null request only takes the focus away.
        if (RefPtr<Gui::Widget> old = focused)
            old->send(Gui::WidgetEvent::LooseFocus);
        focused = pWidget;
        if (pWidget)
            pWidget->send(Gui::WidgetEvent::TakeFocus);
    }

    sigc::connection m_request;
    sigc::connection m_query;
};

// The cursor as the cursor widget answers for it.
class CursorStub {
public:
    CursorStub()
    {
        m_connection = Gui::cursorPositionQuery().connect([this] { return position; });
    }
    ~CursorStub() { m_connection.disconnect(); }
    CursorStub(const CursorStub&) = delete;
    CursorStub& operator=(const CursorStub&) = delete;

    // Read anew for each query, so a test can move the pointer just by assigning here before it
    // sends an event.
    float2 position{0.0f, 0.0f};

private:
    sigc::connection m_connection;
};

// The texts of the labels in a table's column, row by row.
inline std::vector<std::string> ColumnTexts(Gui::TableBox& table, uint32_t nColumn)
{
    std::vector<std::string> texts;
    for (uint32_t nRow = 0; nRow < table.getRowCount(); ++nRow) {
        Gui::GenericContainer* pCell = table.getEntryCont(nRow, nColumn);
        // A cell without a container adds nothing, and one with several labels adds several texts,
        // so an index into the result equals the row only when each cell holds one label.
        for (uint32_t i = 0; pCell && i < pCell->getNumChilds(); ++i)
            if (auto* pLabel = dynamic_cast<Gui::Label*>(pCell->getChild(i)))
                texts.push_back(pLabel->getText().c_str());
    }
    return texts;
}

// The frame's real-time clock, set by the test and put back afterwards.
class RealTimeClock {
public:
    // Remembers the shared frame's time, so that later tests in the process do not inherit the one
    // set here.
    RealTimeClock() : m_fSaved(CurrentFrame().fRealTime) {}
    ~RealTimeClock() { CurrentFrame().fRealTime = m_fSaved; }
    RealTimeClock(const RealTimeClock&) = delete;
    RealTimeClock& operator=(const RealTimeClock&) = delete;

    void set(float seconds) { CurrentFrame().fRealTime = seconds; }

private:
    float m_fSaved;
};

} // namespace guitest
