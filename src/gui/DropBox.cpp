/*
 * Implements a box that shows the selected entry in a header and opens a list of entries below it.
 * The list lives in a separate holder that covers the screen and is shown modally, so a press
 * outside the list can close it. Header and button presses both go to toggle, which places the
 * list under the box before showing it. Selecting an entry closes the list and then emits the
 * box's own signal. Most entry calls are handed to the list, and layout divides the box between
 * header and button.
 */
#include "gui/DropBox.h"

#include "gui/Button.h"
#include "gui/GuiSignals.h"
#include "gui/ListContainer.h"
#include "gui/ScrollBar.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

RefPtr<DropBox> DropBox::create()
{
    return adoptNew(new DropBox);
}

DropBox::~DropBox()
{
    // The holder may still lie open on the modal layer: it must not stay
    // there, covering the screen, after its box has gone.
    if (listHolder) {
        listHolder->hide();
        listHolder->unparent();
    }
}

void DropBox::init()
{
    GenericContainer::init();
    scrollDisabled = false;
    dropEnabled = true;
    strokeA = GenericContainer::create();
    header = GenericContainer::create();
    strokeB = GenericContainer::create();
    dropButton = Button::create();
    listHolder = GenericContainer::create();
    list = ListContainer::create();
    // The frames take no picks, so presses reach the header and the button they surround.
    strokeA->switchPickable(false);
    strokeB->switchPickable(false);
    addChild(strokeA.Get(), {0.0f, 0.0f}, kEntryFrameDepth, false);
    addChild(header.Get(), {0.0f, 0.0f}, kHeaderDepth, false);
    addChild(strokeB.Get(), {0.0f, 0.0f}, kButtonFrameDepth, false);
    addChild(dropButton.Get(), {0.0f, 0.0f}, kButtonDepth, false);
    // Covers the whole screen, so the holder receives presses anywhere, and global coordinates
    // serve as positions within it.
    listHolder->setSizeRequest(100.0f, 100.0f);
    listHolder->hide();
    listHolder->addChild(list.Get(), {0.0f, 0.0f}, 0.0f, false);

    list->signalSelectEntry.connect(sigc::mem_fun(*this, &DropBox::onListSelect));
    dropButton->signalLButtonPress.connect(sigc::mem_fun(*this, &DropBox::toggle));
    // Kept, unlike the other connections, because setDropEnabled blocks and unblocks it.
    headerConnection = header->signalLButtonPress.connect(sigc::mem_fun(*this, &DropBox::toggle));
    listHolder->signalLButtonPress.connect(sigc::mem_fun(*this, &DropBox::onHolderPress));

    listMinHeight = listMaxHeight = 0.0f;
    // Needs the parts made above, since it sets the family of four of them.
    setFamily(StringA());
}

void DropBox::Transfer(EdaxArchive& ar)
{
    Widget::Transfer(ar);
}

void DropBox::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kDefaultFamily) : name;
    strokeA->setStrokeFamily(family + ".Stroke", true);
    strokeB->setStrokeFamily(family + ".Stroke", true);
    dropButton->setFamily(family + ".DropButton");
    list->setFamily(family + ".ListControl");
}

void DropBox::toggle()
{
    if (listHolder->visibleFlag()) {
        listHolder->hide();
        return;
    }
    // Placed again at each opening, as the box may have moved or changed size since the last one.
    placeList();
    listHolder->showModal();
}

void DropBox::closeList()
{
    if (listHolder->visibleFlag())
        listHolder->hide();
}

void DropBox::placeList()
{
    if (!list)
        return;
    const Rect g = globalRect();
    // With limits of 8 and 20, a list of 30 is cut to 20 and one of 5 raised to 8.
    float h = list->size().y;
    // The maximum is tested first: it wins over a larger minimum.
    if (h > listMaxHeight)
        h = listMaxHeight;
    else if (h < listMinHeight)
        h = listMinHeight;
    list->setSizeRequest(size().x + kListOverhang, h);
    listHolder->moveChild(list.Get(), {g.left, g.bottom});
}

void DropBox::onHolderPress()
{
    // A press inside the list is the list's; one anywhere else closes it.
    if (!list->CheckPointIn(cursorPosition()))
        closeList();
}

void DropBox::onListSelect()
{
    // Closed first, so that handlers of the signal find the list already hidden.
    closeList();
    signalSelectEntry.emit();
}

int32_t DropBox::pushEntries(uint32_t count, float h)
{
    if (!list)
        return -1;
    if (h < 0.0f)
        h = header->size().y;
    // Sized for every entry it will hold, whether the screen pushes them
    // one at a time or all at once, up to the maximum (the list scrolls).
    const float n = float(list->getEntriesCount() + count);
    // With 3 entries held, 2 more pushed, an entry height of 4 and strokes of 1, this gives 5 * 4
    // + 2 = 22, which a maximum of 20 then limits to 20.
    float height = n * h + 2.0f * list->getStrokeWidth();
    if (height < listMinHeight)
        height = listMinHeight;
    else if (height >= listMaxHeight)
        height = listMaxHeight;
    list->setSizeRequest(list->size().x, height);
    return int32_t(list->pushEntries(count, h));
}

void DropBox::clearEntries()
{
    if (list)
        list->clearEntries();
}

void DropBox::selEntry(uint32_t index)
{
    if (list)
        list->selEntry(index);
}

void DropBox::enableSelect(bool flag)
{
    if (list)
        list->enableSelect(flag);
}

GenericContainer* DropBox::getEntryCont(uint32_t index) const
{
    return list ? list->getEntryCont(index) : nullptr;
}

int32_t DropBox::getCurentEntryIdx() const
{
    return list ? list->getCurrentEntryIdx() : -1;
}

uint32_t DropBox::getEntriesCount() const
{
    return list ? list->getEntriesCount() : 0u;
}

void DropBox::setStrokeWidth(float width)
{
    if (list && width >= 0.0f)
        list->setStrokeWidth(width);
}

float DropBox::getStrokeWidth() const
{
    return list ? list->getStrokeWidth() : 0.0f;
}

// A negative height is ignored. The limit is only stored here and takes effect the next time
// placeList or pushEntries runs.
void DropBox::setLBMinHeight(float height)
{
    if (height >= 0.0f)
        listMinHeight = height;
}

void DropBox::setLBMaxHeight(float height)
{
    if (height >= 0.0f)
        listMaxHeight = height;
}

void DropBox::adjustListHeight()
{
    const float all = list ? list->getAllEntriesHeight() : 0.0f;
    // The height of all entries becomes the new minimum, or 0 without a list.
    listMinHeight = all >= 0.0f ? all : 0.0f;
}

void DropBox::disableScroll()
{
    if (scrollDisabled)
        return;
    scrollDisabled = true;
    if (list)
        list->disableScroll();
    layout();
}

void DropBox::setDropEnabled(bool flag)
{
    if (flag) {
        headerConnection.unblock();
        dropButton->show();
        strokeB->show();
    } else {
        // Blocked rather than disconnected, so the header can open the list again later.
        headerConnection.block();
        dropButton->hide();
        strokeB->hide();
    }
    dropEnabled = flag;
    // Must follow the change of dropEnabled, which layout reads to size the header.
    layout();
}

void DropBox::onMouseWheel(int32_t steps)
{
    const uint32_t count = getEntriesCount();
    if (count == 0)
        return;
    const int32_t current = list->getCurrentEntryIdx();
    // Steps stop at the ends instead of wrapping: entry 3 of 5 plus 4 steps gives 4, and with
    // nothing selected (-1) one step up gives 0. The sum is made in 64 bits so that it cannot
    // overflow.
    const int64_t wanted = std::clamp<int64_t>(int64_t(current) + steps, 0, int64_t(count) - 1);
    if (wanted != current)
        list->selEntry(uint32_t(wanted));
}

void DropBox::onSizeChange()
{
    GenericContainer::onSizeChange();
    layout();
}

void DropBox::layout()
{
    // A size change may arrive before init has made the parts.
    if (!dropButton)
        return;
    placeList();
    const float W = size().x;
    const float H = size().y;
    const float s = getStrokeWidth();
    if (H <= 0.0f) {
        // No height of its own: as tall as the button in its frame.
        dropButton->setSizeRequest(-1.0f, -1.0f);
        // Only asks for a height; the parts are divided by a later call, once the box has one.
        setSizeRequest(W, dropButton->size().y + 2.0f * s);
        return;
    }
    const float a = ScreenAspect();
    // The button is square on the screen; its frame holds it inside the strokes.
    dropButton->setSizeRequest(H / a, H);
    // With W 30, H 4, s 0.5 and a 2, the button is 2 wide, its frame (4 - 1) / 2 + 1 = 2.5, and e
    // is 27.5. Without dropping, x is 0.25 + 2, so the header becomes 29.75 wide.
    const float buttonArea = (H - 2.0f * s) / a + 2.0f * s;
    // In a box too narrow for both, the header still keeps the width of its two strokes.
    const float e = std::max(W - buttonArea, 2.0f * s);
    // Without dropping the header takes the button's place too.
    const float x = dropEnabled ? 0.0f : s * 0.5f + H / a;
    strokeA->setSizeRequest(e + x, H);
    header->setSizeRequest(e + x, H);
    strokeB->setSizeRequest(buttonArea, H);
    moveChild(strokeA.Get(), {0.0f, 0.0f});
    moveChild(header.Get(), {0.0f, 0.0f});
    moveChild(strokeB.Get(), {e, 0.0f});
    moveChild(dropButton.Get(), {e, 0.0f});
}

void DropBox::render(Renderer& renderer)
{
    if (!visibleFlag())
        return;
    // The selected entry's own widget, drawn a second time in the header.
    const int32_t current = getCurentEntryIdx();
    if (current >= 0) {
        // Drawn before the box's own children, so the frames and the button come out on top of it.
        if (const ListContainer::Entry* pEntry = list->entryAt(uint32_t(current)); pEntry && pEntry->holder) {
            const Rect area = header->globalRect();
            pEntry->holder->renderAt(area, area.topLeft(), renderer);
        }
    }
    GenericContainer::render(renderer);
}

void DropBox::scriptSignals(std::vector<sigc::signal_base*>& signals)
{
    GenericContainer::scriptSignals(signals);
    // Added after the base class's signals; the pointer is to a member and is good only while the
    // box lives.
    signals.push_back(&signalSelectEntry);
}

} // namespace Gui
