/*
 * Shows one entry container at a time out of a list, with two buttons and the mouse wheel to step
 * through it. pushEntries makes the containers; the buttons, the wheel and selEntry all meet in
 * showEntry, which swaps the child of the shown container and emits the signal. current is the
 * index of the attached entry, or -1 for none, and must stay valid for entries because it is used
 * to detach the old one.
 */
#include "gui/UpDownBox.h"

#include "core/Logger.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

namespace {

constexpr const char* kUpDownLog = "gui\\updown";
const char* const kUpDownFamily = "NewMenu.UpDownBox";

} // namespace

RefPtr<UpDownBox> UpDownBox::create()
{
    return adoptNew(new UpDownBox);
}

UpDownBox::~UpDownBox() = default;

void UpDownBox::init()
{
    GenericContainer::init();
    shownFrame = GenericContainer::create();
    shown = GenericContainer::create();
    buttonsFrame = GenericContainer::create();
    background = Image::create();
    down = Button::create();
    up = Button::create();
    for (Widget* pPart : {static_cast<Widget*>(background.Get()), static_cast<Widget*>(shownFrame.Get()),
                          static_cast<Widget*>(shown.Get()), static_cast<Widget*>(buttonsFrame.Get()),
                          static_cast<Widget*>(up.Get()), static_cast<Widget*>(down.Get())})
        addChild(pPart, {0.0f, 0.0f}, 0.0f, false);
    up->signalClick.connect(sigc::mem_fun(*this, &UpDownBox::previousEntry));
    down->signalClick.connect(sigc::mem_fun(*this, &UpDownBox::nextEntry));
    setFamily(StringA());
}

void UpDownBox::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kUpDownFamily) : name;
    down->setFamily(family + ".DownButton");
    up->setFamily(family + ".UpButton");
    shownFrame->setStrokeFamily(family + ".Stroke", true);
    buttonsFrame->setStrokeFamily(family + ".Stroke", true);
    background->setBitmap(family + ".BgImage", true);
}

// Replaces the container's own handling: the parts are placed here, and no
// chamber-size signal goes out.
void UpDownBox::onSizeChange()
{
    // The parts exist only after init; a size change before that has nothing to place.
    if (!down)
        return;
    const float2 own = size();
    const float w = own.x, h = own.y, s = strokeWidth;
    background->setSizeRequest(w, h);
    // The size request is lifted so that the up button's own width can be measured; both buttons
    // then take that width.
    up->setSizeRequest(-1.0f, -1.0f);
    const float bw = up->size().x;
    up->setSizeRequest(bw, h - 2.0f * s);
    down->setSizeRequest(bw, h - 2.0f * s);
    // With w 100, bw 5 and s 1, the buttons start at 89 and 94 and end at 99, one stroke short of
    // the edge. The shown frame is 88 wide and the buttons' frame starts at 88, so the two meet.
    moveChild(up.Get(), {w - 2.0f * bw - s, s});
    moveChild(down.Get(), {w - bw - s, s});
    shownFrame->setSizeRequest(w - 2.0f * bw - 2.0f * s, h);
    moveChild(shownFrame.Get(), {0.0f, 0.0f});
    shown->setSizeRequest(w - 2.0f * bw - 4.0f * s, h - 2.0f * s);
    moveChild(shown.Get(), {s, s});
    buttonsFrame->setSizeRequest(2.0f * bw + 2.0f * s, h);
    moveChild(buttonsFrame.Get(), {w - 2.0f * bw - 2.0f * s, 0.0f});
}

uint32_t UpDownBox::pushEntries(uint32_t n)
{
    const uint32_t old = uint32_t(entries.size());
    // New entries take the room there is at this moment, so the box should have its size before
    // they are pushed.
    const float2 room = shown->size();
    entries.reserve(old + n);
    for (uint32_t k = 0; k < n; ++k) {
        RefPtr<GenericContainer> entry = GenericContainer::create();
        entry->setSizeRequest(room);
        entries.push_back(std::move(entry));
    }
    // The index of the first new entry: pushing 2 onto 3 gives 3, for entries 3 and 4.
    return old;
}

void UpDownBox::clearEntries()
{
    // The attached entry must leave its parent while current still finds it in the list. No
    // selection signal goes out.
    if (current >= 0)
        shown->removeChild(entries[size_t(current)].Get());
    current = -1;
    entries.clear();
}

GenericContainer* UpDownBox::getEntryCont(uint32_t index) const
{
    if (index < entries.size())
        return entries[index].Get();
    Logger::Instance().Log(Logger::Error, kUpDownLog, __LINE__, "No up-down entry %u of %u", index,
                           uint32_t(entries.size()));
    return nullptr;
}

bool UpDownBox::selEntry(uint32_t index)
{
    if (index >= entries.size()) {
        Logger::Instance().Log(Logger::Error, kUpDownLog, __LINE__, "Up-down entry %u refused: the box has %u", index,
                               uint32_t(entries.size()));
        return false;
    }
    // The result only tells that the index exists: with selecting disabled, showEntry changes
    // nothing.
    showEntry(index);
    return true;
}

void UpDownBox::showEntry(uint32_t index)
{
    if (!selectEnabled || entries.empty())
        return;
    if (current >= 0)
        shown->removeChild(entries[size_t(current)].Get());
    current = int32_t(index);
    shown->addChildAnchored(entries[index].Get(), _PIVOT::TopLeft, 0.0f, false);
    // Emitted last, so handlers find the new entry attached and current. Choosing the present
    // entry again emits too.
    signalSelectEntry.emit();
}

void UpDownBox::nextEntry()
{
    if (current < 0) {
        if (!entries.empty())
            showEntry(0);
    } else if (size_t(current) + 1 < entries.size()) {
        showEntry(uint32_t(current) + 1);
    }
}

void UpDownBox::previousEntry()
{
    // With nothing selected, going back also starts at the first entry, not the last.
    if (current < 0) {
        if (!entries.empty())
            showEntry(0);
    } else if (current > 0) {
        showEntry(uint32_t(current) - 1);
    }
}

void UpDownBox::onMouseWheel(int32_t steps)
{
    if (entries.empty())
        return;
    if (current < 0) {
        showEntry(0);
        return;
    }
    const int64_t last = int64_t(entries.size()) - 1;
    // The sum is taken in 64 bits so that a large step count cannot overflow. In a box of 5, 4
    // steps from entry 3 stop at 4.
    const int64_t target = std::clamp(int64_t(current) + int64_t(steps), int64_t(0), last);
    // Turning the wheel further at either end emits no signal.
    if (target != current)
        showEntry(uint32_t(target));
}

void UpDownBox::scriptSignals(std::vector<sigc::signal_base*>& signals)
{
    GenericContainer::scriptSignals(signals);
    signals.push_back(&signalSelectEntry);
}

} // namespace Gui
