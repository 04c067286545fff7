/*
 * Builds the list's parts, divides the width between the entry area and the scroll bar, and turns
 * the bar's value into an offset of the entry column. init creates the parts and connects the bar
 * to onScroll; layout places them at each size change and resets the scroll position. The range
 * always comes from how far the entry column is taller than the viewport.
 */
#include "gui/ListContainer.h"

#include "gui/Image.h"
#include "gui/ScrollBar.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

namespace {

const char* const kListFamily = "NewMenu.ListControl";
// The scroll bar's own width, GUI units.
constexpr float kBarWidth = 1.3f;

} // namespace

RefPtr<ListContainer> ListContainer::create()
{
    return adoptNew(new ListContainer);
}

ListContainer::~ListContainer() = default;

void ListContainer::init()
{
    GenericContainer::init();
    wheelDisabled = scrollDisabled = false;
    view = GenericContainer::create();
    frame = GenericContainer::create();
    background = Image::create();
    allEntries = GenericContainer::create();
    scrollStrip = GenericContainer::create();
    scrollBar = VScrollBar::create();
    // The frame lies over the entries and the strip shares its area with the scroll bar, so
    // neither may take the pointer from them.
    frame->switchPickable(false);
    scrollStrip->switchPickable(false);
    addChild(background.Get(), {0.0f, 0.0f}, 0.0f, false);
    addChild(frame.Get(), {0.0f, 0.0f}, 1000.0f, false);
    addChild(view.Get(), {0.0f, 0.0f}, 0.0f, false);
    view->addChild(allEntries.Get(), {0.0f, 0.0f}, 0.0f, false);
    addChild(scrollStrip.Get(), {0.0f, 0.0f}, 500.0f, false);
    addChild(scrollBar.Get(), {0.0f, 0.0f}, 0.0f, false);
    scrollBar->SignalScroll.connect(sigc::mem_fun(*this, &ListContainer::onScroll));
    fitRange(0.0f, 0.5f);
    strokeWidth = 0.4f;
    defaultEntryHeight = 0.0f;
    setFamily(StringA());
}

void ListContainer::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kListFamily) : name;
    frame->setStrokeFamily(family + ".Stroke", true);
    scrollStrip->setStrokeFamily(family + ".Stroke", true);
    background->setBitmap(family + ".BgImage", true);
    scrollBar->setFamily(family + ".ScrollBar");
    entryImage = family + ".Entry.BgImage";
    selectedImage = family + ".Entry.SelImage";
    highlightImage = family + ".Entry.HighlightImage";
}

void ListContainer::fitRange(float entriesHeight, float increment)
{
    // Entries 30 high in a view of 20 give a range of 0 to 10.001; entries that fit give 0 to
    // 0.001.
    const float reach = std::max(entriesHeight - view->size().y, 0.0f);
    scrollBar->setRange(0.0f, reach + kRangeSlack);
    scrollBar->setIncrement(increment);
    scrollBar->setScale(kFixedScale);
}

void ListContainer::onSizeChange()
{
    GenericContainer::onSizeChange();
    layout();
}

void ListContainer::layout()
{
    // The bar is the last part init creates, so once it exists the others do too; a size change
    // before that has nothing to place.
    if (!scrollBar)
        return;
    const float2 own = size();
    const float s = strokeWidth;
    const float b = scrollDisabled ? 0.0f : kBarWidth;
    // With a width of 20, a stroke of 0.4 and the bar shown, the client gets 17.9 and the strip
    // the other 2.1. The bar is 1.7 wide and starts at 18.1, leaving 0.2 on either side.
    const float client = own.x - (b + 2.0f * s);
    scrollBar->setSizeRequest(s + b, own.y);
    scrollStrip->setSizeRequest(b + 2.0f * s, own.y);
    background->setSizeRequest(client, own.y);
    frame->setSizeRequest(client, own.y);
    view->setSizeRequest(client, own.y);

    const float2 corner = topLeftChamberOffset();
    background->setPosition(corner);
    frame->setPosition(corner);
    view->setPosition(corner);
    scrollStrip->setPosition({corner.x + client, corner.y});
    scrollBar->setPosition({corner.x + client + s * 0.5f, corner.y});

    allEntries->setSizeRequest(client, -1.0f);
    allEntries->setPosition(view->topLeftChamberOffset());

    const float reach = std::max(allEntries->size().y - view->size().y, 0.0f);
    scrollBar->setRange(0.0f, reach + kRangeSlack);
    scrollBar->setValue(0.0f);
    // Replaces any height given to setDefaultEntryHeight earlier, so entries pushed with a
    // negative height after a layout are as tall as the list unless the default is set again.
    defaultEntryHeight = own.y;
}

void ListContainer::onScroll()
{
    // The column moves against the bar: a value of 3 puts it at -3, so what lies 3 units down
    // appears at the top.
    view->moveChild(allEntries.Get(), {0.0f, -scrollBar->getValue()});
}

void ListContainer::onMouseWheel(int32_t steps)
{
    if (wheelDisabled)
        return;
    // One step is half an increment, and positive steps move towards the end of the list.
    scrollBar->setValue(scrollBar->getValue() + scrollBar->getIncrement() * 0.5f * float(steps));
}

float ListContainer::getClientWidth() const
{
    return view->size().x;
}

float ListContainer::getClientHeight() const
{
    return view->size().y;
}

float ListContainer::getAllEntriesHeight() const
{
    return allEntries ? allEntries->size().y : 0.0f;
}

float ListContainer::getScrollDefWidth() const
{
    const float frameWidth = std::max(frame->size().x, 0.0f);
    return std::max(size().x - (2.0f * strokeWidth + frameWidth), 0.0f);
}

void ListContainer::resetEntriesBg(const StringA& sprite)
{
    // Lasts until the next setFamily, which puts the family's own picture back.
    background->setBitmap(sprite, true);
}

void ListContainer::resetEntriesFrame(const StringA& strokeFamily)
{
    setStrokeFamily(strokeFamily, true);
}

void ListContainer::showScrollBars(bool flag)
{
    frame->hide();
    background->hide();
    scrollBar->show(flag);
    scrollStrip->show(flag);
}

void ListContainer::disableScroll()
{
    scrollBar->hide();
    scrollStrip->hide();
    // Must be set before layout, which then gives the bar's width to the entries. showScrollBars
    // leaves this flag alone, so hiding the bar there keeps its space reserved.
    scrollDisabled = true;
    layout();
}

void ListContainer::scriptSignals(std::vector<sigc::signal_base*>& signals)
{
    GenericContainer::scriptSignals(signals);
    signals.push_back(&signalSelectEntry);
}

} // namespace Gui
