/*
 * Builds and runs a panel of tabbed pages whose appendices cling to the page edges. init lays out
 * a table with the page area in the middle and a strip on each side; addPage and addAppendix then
 * fill it. A tab click and a direct call both end in selectPage, which sets the tabs, shows one
 * page with its appendices and hides the rest. Each appendix is split in two: a clip on a layer
 * over the pages and a jut on the strip beside them, and placeAppendix keeps the two aligned after
 * every layout.
 */
#include "gui/DocumentFiling.h"

#include "core/Logger.h"
#include "gui/Box.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Skin.h"
#include "gui/StretchingContainer.h"
#include "gui/Table.h"
#include "gui/ToggleButton.h"
#include "gui/WidgetFactory.h"

#include <algorithm>

namespace Gui {
namespace {

constexpr const char* kFilingLog = "gui\\document_filing";
// Clips and juts lie over everything else in their containers.
constexpr float kOnTop = 100.0f;

const char* const kSideNames[] = {"Left", "Top", "Right", "Bottom"};

// Must pass before a side is used as an index into kSideNames or the anchor table.
bool ValidSide(int32_t side)
{
    return side >= DocumentFiling::Left && side <= DocumentFiling::Bottom;
}

bool AlongHeight(int32_t side)
{
    return side == DocumentFiling::Left || side == DocumentFiling::Right;
}

StringA SidePrefix(int32_t side)
{
    return StringA("DocumentFiling.Appendix.") + kSideNames[side];
}

} // namespace

DocumentFiling::~DocumentFiling()
{
    // The slots call into this panel, so they are cut in case a tab button is still held elsewhere
    // and outlives it.
    for (Page& page : pages)
        page.tabConnection.disconnect();
}

RefPtr<DocumentFiling> DocumentFiling::create()
{
    return adoptNew(new DocumentFiling);
}

void DocumentFiling::init()
{
    Container::init();
    RefPtr<Table> table = Table::create();
    leftStrip = GenericContainer::create();
    topStrip = GenericContainer::create();
    rightStrip = GenericContainer::create();
    bottomStrip = GenericContainer::create();
    pageArea = StretchingContainer::create();
    clipLayer = GenericContainer::create();
    tabRow = HBox::create();
    // A grid of three by three cells: the strips take the middle cell of each side, the page area
    // the centre, and the corners stay empty. The strips are fixed across their edge and fill
    // along it.
    table->attach(leftStrip.Get(), 0, 1, 1, 2, Table::Fixed, Table::Fill);
    table->attach(topStrip.Get(), 1, 0, 2, 1, Table::Fill, Table::Fixed);
    table->attach(rightStrip.Get(), 2, 1, 3, 2, Table::Fixed, Table::Fill);
    table->attach(bottomStrip.Get(), 1, 2, 2, 3, Table::Fill, Table::Fixed);
    table->attach(pageArea.Get(), 1, 1, 2, 2, Table::Fill, Table::Fill);
    // Anchored at the bottom of the top strip, so the tabs touch the page even when a tall jut
    // makes the strip higher than they are.
    topStrip->addChildAnchored(tabRow.Get(), _PIVOT::BottomLeft, 0.0f, true);

    RefPtr<Image> background = Image::create();
    background->setBitmap("DocumentFiling.Background", true);
    background->setSizeRequest(0.0f, 0.0f);
    // Depth orders the page area: background at -1, page contents at 0, clips at kOnTop.
    pageArea->addChild(background.Get(), -1.0f);
    pageArea->addChild(clipLayer.Get(), kOnTop);
    setChild(table.Get());
}

void DocumentFiling::allocateChildren()
{
    Bin::allocateChildren();
    // The room along an edge depends on sizes the base layout has just set, so offsets can only be
    // applied after it.
    for (auto page = pages.rbegin(); page != pages.rend(); ++page)
        for (auto appendix = page->appendices.rbegin(); appendix != page->appendices.rend(); ++appendix)
            placeAppendix(*appendix);
}

DocumentFiling::Page* DocumentFiling::findPage(const StringA& name)
{
    // Pages live in a list, so the returned pointer stays good when further pages are added.
    const auto it = std::find_if(pages.begin(), pages.end(), [&](const Page& page) { return page.name == name; });
    return it == pages.end() ? nullptr : &*it;
}

GenericContainer* DocumentFiling::getStrip(int32_t side) const
{
    switch (side) {
    case Left: return leftStrip.Get();
    case Top: return topStrip.Get();
    case Right: return rightStrip.Get();
    case Bottom: return bottomStrip.Get();
    default: return nullptr;
    }
}

void DocumentFiling::addPage(const StringA& name, Widget* pContent)
{
    if (findPage(name))
        return;
    RefPtr<Widget> content = pContent ? RefPtr<Widget>(pContent) : RefPtr<Widget>(GenericContainer::create().Get());
    // Stays hidden until selectPage chooses the page.
    content->hide();

    RefPtr<ToggleButton> tab = ToggleButton::create();
    tab->setFamily("DocumentFiling.TabButton");
    RefPtr<Label> caption = Label::create();
    caption->setStyle("DocumentFiling.TabLabel");
    caption->setText(name.c_str());
    tab->setChild(caption.Get());
    tabRow->packEnd(tab.Get(), false, Box::Shrink, 0.0f, 0.0f);
    // The strip only grows here, as it may already be higher for a jut: a request of 7 stays 7 for
    // a row 5 high. Each -1 leaves the width open.
    topStrip->setSizeRequest(-1.0f, std::max(topStrip->getSizeRequest().y, tabRow->getDesiredSize().y));
    pageArea->addChild(content.Get(), 0.0f);

    Page& page = pages.emplace_back();
    page.name = name;
    page.content = content;
    page.tabButton = tab;
    // The name is bound as a copy, and selectPage looks the page up again on each click.
    page.tabConnection = tab->signalClick.connect(sigc::bind(sigc::mem_fun(*this, &DocumentFiling::selectPage), name));
    // The first page is chosen through its tab's click signal, the same path a user's click takes.
    // The page must already be stored and connected by then.
    if (pages.size() == 1)
        tab->signalClick.emit();
}

void DocumentFiling::flipTab(Page& page)
{
    // Without the block, the emitted click would run selectPage again from within itself.
    page.tabConnection.block();
    page.tabButton->signalClick.emit();
    page.tabConnection.unblock();
}

void DocumentFiling::showAppendix(Appendix& appendix, bool flag)
{
    appendix.clip->show(flag);
    appendix.jut->show(flag);
}

void DocumentFiling::selectPage(const StringA& name)
{
    Page* pNamed = findPage(name);
    // An unknown name would hide every page and leave none current.
    if (!pNamed)
        return;
    // The named tab ends down, whether a click on it or a caller chose it
    // (a click on the current tab has just popped it up).
    if (!pNamed->tabButton->isDown())
        flipTab(*pNamed);
    // Comes after the tab is put right: a click on the current tab pops it up, flipTab presses it
    // again, and nothing else has to change.
    if (name == currentPage)
        return;
    for (auto page = pages.rbegin(); page != pages.rend(); ++page) {
        const bool chosen = &*page == pNamed;
        page->content->show(chosen);
        for (Appendix& appendix : page->appendices)
            showAppendix(appendix, chosen);
        // Pops up the tab of the page being left; tabs already up are not touched, as a click
        // would press them.
        if (!chosen && page->tabButton->isDown())
            flipTab(*page);
    }
    currentPage = name;
}

StringA DocumentFiling::clipSprite(int32_t side, int32_t variant, const char* part)
{
    if (!ValidSide(side))
        return StringA();
    const Skin& skin = Skin::getInstance();
    const StringA clip = SidePrefix(side) + ".Clip";
    // For the right side, variant 2 and part "Jut" this tries
    // "DocumentFiling.Appendix.Right.Clip.Alt2.Jut", then the same with Alt0, then
    // "DocumentFiling.Appendix.Right.Clip.Jut". Only the family is tested, not the single part.
    const StringA alternative = clip + ".Alt" + std::to_string(variant).c_str();
    if (skin.hasFamily(alternative.View()))
        return alternative + "." + part;
    if (skin.hasFamily((clip + ".Alt0").View()))
        return clip + ".Alt0." + part;
    return clip + "." + part;
}

void DocumentFiling::addAppendix(const StringA& pageName, const StringA& name, int32_t side, float offset,
                                 Widget* pContent, int32_t variant)
{
    Page* pPage = findPage(pageName);
    if (!pPage)
        return;
    if (!ValidSide(side)) {
        Logger::Instance().Log(Logger::Error, kFilingLog, __LINE__,
                               "Appendix '%s' of page '%s' refused: side %d is none of 0..3", name.c_str(),
                               pageName.c_str(), side);
        return;
    }
    RefPtr<Widget> content(pContent);
    RefPtr<StretchingContainer> clip = StretchingContainer::create();
    RefPtr<GenericContainer> inner = GenericContainer::create();
    RefPtr<Image> background = Image::create();
    background->setBitmap("DocumentFiling.Appendix.Background", true);
    background->setSizeRequest(0.0f, 0.0f);
    RefPtr<Image> main = Image::create();
    main->setBitmap(clipSprite(side, variant, "Main"), true);
    RefPtr<Image> jut = Image::create();
    jut->setBitmap(clipSprite(side, variant, "Jut"), true);

    clip->addChild(background.Get(), 0.0f);
    if (content)
        clip->addChild(content.Get(), 0.0f);
    clip->addChild(inner.Get(), 0.0f);
    // The inner container takes the main picture's size, so the clip has room for the whole
    // picture even without content.
    inner->setSizeRequest(main->size().x, main->size().y);
    // Also sets the clip's borders, which placeAppendix later adds to the jut's position.
    clip->setStrokeFamily(SidePrefix(side) + ".Stroke", true);

    GenericContainer& strip = *getStrip(side);
    // A strip grows across its edge to the largest jut of any page and does not shrink: requests
    // of 4, then 6, then 5 leave it at 6.
    const float2 stripRequest = strip.getSizeRequest();
    if (AlongHeight(side))
        strip.setSizeRequest(std::max(stripRequest.x, jut->size().x), -1.0f);
    else
        strip.setSizeRequest(-1.0f, std::max(stripRequest.y, jut->size().y));
    // By side: where the main picture sits in the clip, the jut on its strip
    // and the clip over the page.
    struct Anchors {
        _PIVOT main, jut, clip;
    };
    // Rows follow the SIDE values: Left, Top, Right, Bottom.
    static const Anchors kAnchors[] = {
        {_PIVOT::TopLeft, _PIVOT::TopRight, _PIVOT::TopLeft},
        {_PIVOT::TopLeft, _PIVOT::BottomLeft, _PIVOT::TopLeft},
        {_PIVOT::TopRight, _PIVOT::TopLeft, _PIVOT::TopRight},
        {_PIVOT::TopLeft, _PIVOT::TopLeft, _PIVOT::BottomLeft},
    };
    const Anchors& anchors = kAnchors[side];
    inner->addChildAnchored(main.Get(), anchors.main, 0.0f, true);
    strip.addChildAnchored(jut.Get(), anchors.jut, kOnTop, false);
    clipLayer->addChildAnchored(clip.Get(), anchors.clip, kOnTop, false);

    // Appendices sit in a vector, so this reference is good only until the next one is added to
    // the page.
    Appendix& appendix = pPage->appendices.emplace_back();
    appendix.name = name;
    appendix.side = side;
    appendix.offset = offset;
    appendix.clip = clip;
    appendix.jut = jut;
    // An appendix added to a page in the background must not show over the current one.
    if (pPage->name != currentPage)
        showAppendix(appendix, false);
    placeAppendix(appendix);
}

void DocumentFiling::placeAppendix(Appendix& appendix)
{
    Widget& clip = *appendix.clip;
    Widget& jut = *appendix.jut;
    GenericContainer& strip = *getStrip(appendix.side);
    if (AlongHeight(appendix.side)) {
        // The room is what the clip leaves free along the edge. In a layer 40 high a clip of 10
        // leaves 30: offset 12 stays 12, offset 35 becomes 30. A clip longer than the layer gives
        // a negative room, so its start hangs over and its far end stays flush.
        const float room = clipLayer->size().y - clip.size().y;
        const float along = appendix.offset < room ? appendix.offset : room;
        clipLayer->moveChild(&clip, {clip.position().x - clipLayer->leftBorderWidth(), along});
        // The jut is shifted by the clip's top border, to line up with the clip's inside: at 30
        // with a border of 2 it goes to 32.
        strip.moveChild(&jut, {jut.position().x - strip.leftBorderWidth(), along + appendix.clip->topBorderWidth()});
    } else {
        // The same rule along the width, with the left border in place of the top one.
        const float room = clipLayer->size().x - clip.size().x;
        const float along = appendix.offset < room ? appendix.offset : room;
        clipLayer->moveChild(&clip, {along, clip.position().y - clipLayer->topBorderWidth()});
        strip.moveChild(&jut, {along + appendix.clip->leftBorderWidth(), jut.position().y - strip.topBorderWidth()});
    }
}

} // namespace Gui
