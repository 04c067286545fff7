#include "gui/LogDump.h"

#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/Window.h"
#include "gui/WidgetFactory.h"

#include <algorithm>
#include <cstring>

namespace Gui {

LogDump::~LogDump()
{
    holderWatch.disconnect();
}

RefPtr<LogDump> LogDump::create()
{
    return adoptNew(new LogDump);
}

void LogDump::init()
{
    Bin::init();
    buffer = StringA();
    textStale = false;
    // The label is bound to the page's own string before anything lays it out.
    label = Label::createWithText(&buffer);
    holder = GenericContainer::create();
    window = Window::create();
    window->setScrollPolicy(Window::IfNeeded, Window::IfNeeded);
    window->layoutClient();
    label->setStyle("Debugger.Log.Font");
    window->setChild(label.Get());
    holder->addChildAnchored(window.Get(), _PIVOT::TopLeft, 0.0f, false);
    setChild(holder.Get());
    // The holder is what the page stretches; the scroller follows it.
    holderWatch = holder->signalChamberSizeChange.connect(sigc::mem_fun(*this, &LogDump::fitScroller));
    fitScroller();
}

void LogDump::fitScroller()
{
    const float2 room = holder->size();
    window->setSizeRequest(std::max(room.x - 1.0f, 0.0f), std::max(room.y - 1.0f, 0.0f));
}

void LogDump::append(const StringA& text)
{
    append(text.View());
}

void LogDump::append(std::string_view text)
{
    if (text.empty())
        return;
    // Of a text longer than the page keeps, only its end can stay.
    if (text.size() > kKeptBytes) {
        buffer = StringA();
        text.remove_prefix(text.size() - kKeptBytes);
    }
    buffer.Append(text.data(), uint32_t(text.size()));
    if (buffer.GetLength() > kKeptBytes + kTrimSlack)
        trimFront();
    textStale = true;
}

void LogDump::trimFront() const noexcept
{
    const uint32_t length = buffer.GetLength();
    if (length <= kKeptBytes)
        return;
    const std::string_view whole = buffer.View();
    const size_t over = length - kKeptBytes;
    // The first line start at or after the cut; a single line longer than
    // the page keeps is cut where it must be.
    const size_t newline = whole.find('\n', over - 1);
    const size_t from = newline == std::string_view::npos || newline + 1 >= length ? over : newline + 1;
    const uint32_t kept = uint32_t(length - from);
    std::memmove(buffer.GetBuffer(), buffer.c_str() + from, kept);
    buffer.SetLength(kept, true);
}

void LogDump::clear()
{
    buffer = StringA();
    textStale = true;
}

void LogDump::layoutText()
{
    if (!textStale)
        return;
    textStale = false;
    trimFront();
    label->relayout();
}

void LogDump::render(Renderer& renderer)
{
    layoutText();
    Bin::render(renderer);
}

} // namespace Gui
