/*
 * Shows one of several pages under a row of tabs. setTabCount builds for each tab a holder with
 * image, label and button, plus a page that stays outside the body until chosen; a click runs
 * selectTab, which swaps the pages and settles which button is down. onSizeChange does the
 * placing, working from the tab height to the frame, background and body. The methods share tabs
 * and currentTab, and init must run first because it creates the widgets the others use.
 */
#include "gui/TabContainer.h"

#include "core/Logger.h"
#include "gui/Box.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ToggleButton.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {

namespace {

constexpr const char* kTabLog = "gui\\tabs";
const char* const kDefaultFamily = "NewMenu.TabControl";

} // namespace

TabContainer::~TabContainer() = default;

RefPtr<TabContainer> TabContainer::create()
{
    return adoptNew(new TabContainer);
}

void TabContainer::init()
{
    GenericContainer::init();
    bgImage = Image::create();
    tabRow = HBox::create();
    body = GenericContainer::create();
    frame = GenericContainer::create();
    addChild(bgImage.Get(), {0.0f, 0.0f}, 0.0f, false);
    addChild(frame.Get(), {0.0f, 0.0f}, 0.0f, false);
    addChild(body.Get(), {0.0f, 0.0f}, 0.0f, false);
    addChildAnchored(tabRow.Get(), _PIVOT::TopCenter, 0.0f, false);
    strokeWidth = 0.3f;
    // The negative height stands for natural height, which onSizeChange and setTabLabel both test
    // for.
    tabButtonSize = {12.0f, -1.0f};
    tabButtonPad = 0.2f;
}

// The picture names are derived anew here, so names given earlier to resetBgImage or
// resetTabBgImage are lost. Call those after setFamily, and after setTabCount, which comes through
// here for any count above zero.
void TabContainer::setFamily(const StringA& name)
{
    family = name.IsEmpty() ? StringA(kDefaultFamily) : name;
    tabBgImage = family + ".TabButton.BgImage";
    tabBgDownImage = family + ".TabButton.Down.BgImage";
    bgImage->setBitmap(family + ".BgImage", true);
    frame->setStrokeFamily(family + ".Stroke", true);
    for (const Tab& tab : tabs) {
        tab.button->setFamily(family + ".TabButton");
        tab.label->setStyle(family + ".TabButton.LabelFont");
        showTabImage(tab);
    }
}

void TabContainer::showTabImage(const Tab& tab) const
{
    tab.image->setBitmap(tab.button->isDown() ? tabBgDownImage : tabBgImage, true);
}

void TabContainer::setTabCount(uint32_t count)
{
    tabRow->clear();
    // The shown page goes with its record.
    body->clear();
    tabs.clear();
    if (count == 0)
        return;
    currentTab = 0;
    tabs.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        Tab& tab = tabs[i];
        tab.button = ToggleButton::create();
        // The bound index stays right because tabs are only replaced as a whole, never inserted or
        // removed singly.
        tab.button->signalClick.connect(sigc::bind(sigc::mem_fun(*this, &TabContainer::selectTab), i));
        tab.image = Image::create();
        tab.label = Label::create();
        tab.label->setText("");
        tab.holder = GenericContainer::create();
        tab.page = GenericContainer::create();
        tab.holder->addChild(tab.image.Get(), {0.0f, 0.0f}, 0.0f, false);
        tab.holder->addChildAnchored(tab.label.Get(), _PIVOT::Center, 0.0f, false);
        tab.holder->addChild(tab.button.Get(), {0.0f, 0.0f}, 0.0f, false);
        tabRow->packEnd(tab.holder.Get(), false, Box::Expand, 0.0f, 0.0f);
    }
    setFamily(family);
    // The click flips the first button down and shows its page.
    RefPtr<ToggleButton> first = tabs[0].button;
    // The local reference keeps the button alive while the handlers run, even if one of them calls
    // setTabCount and drops the tabs.
    first->signalClick.emit();
}

void TabContainer::selectTab(uint32_t index)
{
    if (index >= tabs.size() || !tabs[index].page || !body)
        return;
    // The outgoing page leaves before the new one goes in. When the shown tab is clicked again
    // both are the same page, so it is hidden here and shown again below.
    if (currentTab >= 0 && uint32_t(currentTab) < tabs.size()) {
        GenericContainer& shown = *tabs[uint32_t(currentTab)].page;
        shown.unparent();
        shown.hide();
    }
    Tab& chosen = tabs[index];
    if (!chosen.page->visibleFlag())
        chosen.page->show();
    body->addChildAnchored(chosen.page.Get(), _PIVOT::TopLeft, 0.0f, false);
    currentTab = int32_t(index);
    // Down now means it was up before the click: the others let go.
    if (chosen.button->isDown()) {
        for (const Tab& tab : tabs) {
            if (&tab == &chosen)
                continue;
            tab.button->setDown(false);
            tab.image->setBitmap(tabBgImage, true);
        }
        chosen.image->setBitmap(tabBgDownImage, true);
    }
    // A click on the shown tab flipped it up: it stays down.
    chosen.button->setDown(true);
}

// The sign is tested before the cast, since -1 as unsigned would be a huge number. The result
// points into tabs and is valid only until the next setTabCount.
const TabContainer::Tab* TabContainer::tabAt(int32_t index, const char* pszOperation) const
{
    if (index >= 0 && uint32_t(index) < tabs.size())
        return &tabs[uint32_t(index)];
    Logger::Instance().Log(Logger::Error, kTabLog, __LINE__, "%s: tab %d asked of a tab container with %u tabs",
                           pszOperation, index, getTabCount());
    return nullptr;
}

ToggleButton* TabContainer::getTabButton(int32_t index) const
{
    const Tab* pTab = tabAt(index, "getTabButton");
    return pTab ? pTab->button.Get() : nullptr;
}

GenericContainer* TabContainer::getTabBody(int32_t index) const
{
    const Tab* pTab = tabAt(index, "getTabBody");
    return pTab ? pTab->page.Get() : nullptr;
}

StringA TabContainer::getTabLabel(int32_t index) const
{
    const Tab* pTab = tabAt(index, "getTabLabel");
    return pTab ? pTab->label->getText() : StringA();
}

// Where heights follow labels the layout runs at once, but only if the container already has a
// height; otherwise the next onSizeChange measures the new text.
void TabContainer::setTabLabel(int32_t index, const char* pszText)
{
    const Tab* pTab = tabAt(index, "setTabLabel");
    if (!pTab)
        return;
    pTab->label->setText(pszText ? pszText : "");
    // Tabs of natural height follow their labels.
    if (tabButtonSize.y < 0.0f && size().y > 0.0f)
        onSizeChange();
}

void TabContainer::setHeaderShift(float x)
{
    // The pivot set in init centres the row, so it is replaced before the move for x to count from
    // the left edge.
    tabRow->setPivot(_PIVOT::TopLeft);
    moveChild(tabRow.Get(), {x, 0.0f});
}

void TabContainer::resetBgImage(const StringA& name)
{
    if (bgImage && !name.IsEmpty())
        bgImage->setBitmap(name, true);
}

void TabContainer::resetTabBgImage(const StringA& normal, const StringA& down)
{
    if (!normal.IsEmpty())
        tabBgImage = normal;
    if (!down.IsEmpty())
        tabBgDownImage = down;
    for (const Tab& tab : tabs)
        showTabImage(tab);
}

void TabContainer::onSizeChange()
{
    signalChamberSizeChange.emit();
    const float2 extent = size();
    const float s = strokeWidth;
    float tabHeight = 0.0f;
    for (const Tab& tab : tabs) {
        // The plain size is requested first so that size() below gives the button's natural
        // height; the larger of button and label then wins: 2.0 and 2.6 give 2.6.
        tab.button->setSizeRequest(tabButtonSize);
        // A tab of natural height is at least as tall as its label: the
        // whole tab a player sees takes the click, and the page starts
        // under it.
        if (tabButtonSize.y < 0.0f)
            tab.button->setSizeRequest(tabButtonSize.x, std::max(tab.button->size().y, tab.label->getDesiredSize().y));
        tab.holder->moveChild(tab.image.Get(), {0.0f, 0.0f});
        tab.holder->moveChild(tab.button.Get(), {0.0f, 0.0f});
        const float2 tabSize = tab.button->size();
        tabHeight = tabSize.y;
        tab.holder->setSizeRequest(tabSize);
        tab.image->setSizeRequest(tabSize);
        // With an extent of 60 by 40, a stroke of 0.3 and tabs 3 high, a page is 59.4 by 36.7,
        // which leaves one stroke free at the left, right and bottom.
        tab.page->setSizeRequest(extent.x - 2.0f * s, extent.y - (tabHeight + s));
        // Packed again, so a new padding takes effect.
        tab.holder->cancelFocus();
        tab.holder->unparent();
        tabRow->packEnd(tab.holder.Get(), false, Box::Expand, 0.0f, tabButtonPad);
    }
    // A row that kept its size placed the holders while they were being
    // packed again, out of tab order.
    tabRow->allocateChildren();
    // The frame overlaps the tabs by one stroke: in the same example it is 37.3 high, starts at
    // 2.7 and ends at 40.
    frame->setSizeRequest(extent.x, extent.y - tabHeight + s);
    if (currentTab >= 0 && uint32_t(currentTab) < tabs.size()) {
        body->setSizeRequest(tabs[uint32_t(currentTab)].page->size());
    }
    bgImage->setSizeRequest(frame->size());
    moveChild(bgImage.Get(), {0.0f, tabHeight - s});
    moveChild(frame.Get(), {0.0f, tabHeight - s});
    moveChild(body.Get(), {s, tabHeight});
}

} // namespace Gui
