/*
 * Connects the network menu's scripted widgets to their handlers and resets the page each time it
 * is entered. initialize runs once: it takes the root from the shared widget record, hangs a child
 * on it whose drawing drives tick, and connects the buttons. onEnter needs that root and does
 * nothing without it. Connections made here go into m_slots, because the handlers are bound to
 * this object and the destructor has to cut them. A message left by setPendingMessage waits for
 * the next onEnter, which shows it once.
 */
#include "menu/NetMenuImpl.h"

#include "config/Dictionary.h"
#include "gui/Button.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/TabContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "gui/WidgetFactory.h"
#include "menu/NetMenu.h"
#include "menu/NetMenuWidgets.h"

namespace Gui {

namespace {

constexpr int kEscape = 27;

} // namespace

RefPtr<NetMenuImpl::RWidget> NetMenuImpl::RWidget::create(NetMenuImpl& owner)
{
    return adoptNew(new RWidget(owner));
}

// Draws nothing itself; the search advances only while the page is being rendered.
void NetMenuImpl::RWidget::render(Renderer&)
{
    m_pOwner->tick();
}

NetMenuImpl::NetMenuImpl(NetMenu& owner) : m_pOwner(&owner) {}

NetMenuImpl::~NetMenuImpl()
{
    // The slots hold a plain pointer to this object, and the widgets may live longer than it does.
    for (sigc::connection& slot : m_slots)
        slot.disconnect();
    if (m_bListening && Framework::exists())
        Framework::getInstance().removeInputListener(this);
    // The label was built on the address of m_sSearchText, which is about to go, and a table cell
    // may still hold the label.
    if (m_searchLabel)
        m_searchLabel->init(nullptr);
}

NetMenuWidgets& NetMenuImpl::widgets() const
{
    return NetMenuWidgets::instance();
}

RefPtr<Widget> NetMenuImpl::root() const
{
    return RefPtr<Widget>(m_root.Get());
}

void NetMenuImpl::releaseRoot()
{
    m_root.Reset();
}

void NetMenuImpl::initialize()
{
    // A second pass would connect every handler twice, so that one click ran it two times.
    if (m_root)
        return;
    NetMenuWidgets& w = widgets();
    m_root = w.root.get();
    m_scTape = w.scTape.get();
    m_slTape = w.slTape.get();
    m_ftCont = w.ftCont.get();
    m_favCont = w.favCont.get();
    m_rWidget = RWidget::create(*this);
    m_rWidget->init();
    // Without this the invisible child could take clicks meant for the widgets around it.
    m_rWidget->switchPickable(false);
    m_root->addChild(m_rWidget.Get(), {0.0f, 0.0f}, 0.0f, false);
    wireHandlers();
    wireHostingPage();
    buildShipOverlays();
    buildSearchLabel();
    prepareServerPage();
    setDefaults();
    loadFavorites();
    if (Framework::exists()) {
        Framework::getInstance().addInputListener(this);
        m_bListening = true;
    }
}

void NetMenuImpl::connectClick(Button* pButton, void (NetMenuImpl::*handler)())
{
    m_slots.push_back(pButton->signalClick.connect(sigc::mem_fun(*this, handler)));
}

void NetMenuImpl::wireHandlers()
{
    NetMenuWidgets& w = widgets();
    connectClick(w.scMainMenuBt.get(), &NetMenuImpl::backToMainMenu);
    connectClick(w.slMainMenuBt.get(), &NetMenuImpl::backToMainMenu);
    connectClick(w.slRefreshBt.get(), &NetMenuImpl::refresh);
    connectClick(w.slConnectBt.get(), &NetMenuImpl::connectSelected);
    connectClick(w.ftCloseBt.get(), &NetMenuImpl::applyFilter);
    connectClick(w.favAddBt.get(), &NetMenuImpl::addFavorite);
    connectClick(w.pibOkBt.get(), &NetMenuImpl::joinWithPassword);
    m_slots.push_back(w.slTableCont->signalSelectRow.connect(sigc::mem_fun(*this, &NetMenuImpl::showSelectedServer)));
    m_slots.push_back(w.ftCont->signalShow.connect(sigc::mem_fun(*this, &NetMenuImpl::onFilterShown)));
    EditBox* pFavEdit = w.favEdit.get();
    // The box starts empty each time the container opens, so the last address typed does not come
    // back.
    m_slots.push_back(w.favCont->signalShow.connect([pFavEdit] { pFavEdit->setText(StringA()); }));
    EditBox* pPassEdit = w.pibEdit.get();
    // Clears the last password, so that it is not offered for another server.
    m_slots.push_back(w.pibCont->signalShow.connect([pPassEdit] { pPassEdit->setText(StringA()); }));
}

void NetMenuImpl::buildSearchLabel()
{
    m_sSearchText = Dictionary::Instance().Translate("Search...");
    // The dots animate from the first dot of the first "..." on; a text
    // without one gets the dots at its end.
    int nDots = m_sSearchText.Find(StringA("..."));
    // The search is on the translated text, so a translation may lack the dots.
    if (nDots < 0) {
        nDots = int(m_sSearchText.GetLength());
        m_sSearchText += "...";
    }
    // One past the first dot: in "Search..." that dot is at 6 and the cursor starts at 7.
    m_nDotsCursor = uint32_t(nDots) + 1;
    // The label receives the member's address, so the text has to stay in m_sSearchText and not in
    // a local.
    m_searchLabel = Label::createWithText(&m_sSearchText);
    m_searchLabel->setStyle(kCellStyle);
}

void NetMenuImpl::prepareServerPage()
{
    NetMenuWidgets& w = widgets();
    // buildNavalList later reads this height back for the ship lists.
    w.slTableCont->setDefaultEntryHeight(measureRowHeight());
    showEmptyResult();
    clearServerInfo();
    // The click leaves the filter on the local network (and tells the
    // page script so).
    w.ftLAN->setDown(false);
    w.ftLAN->signalClick.emit();
}

void NetMenuImpl::onEnter()
{
    NetMenuWidgets& w = widgets();
    if (!m_root)
        return;
    // The link may be absent; the page is still reset and shown without it.
    if (NetBrowserLink* pLink = link())
        pLink->init();
    setDefaults();
    prepareServerPage();
    if (ToggleButton* pTab = w.mainTab->getTabButton(1))
        pTab->signalClick.emit();
    refresh();
    // Comes after the reset and the refresh. The flag and both texts are cleared below even if
    // nothing was shown, so an old message cannot turn up on a later visit.
    if (m_bPending && !m_sPendingText.IsEmpty()) {
        w.errBLbl->setText(m_sPendingText.c_str());
        if (!w.errBCont->visibleFlag())
            w.errBCont->show();
    }
    m_bPending = false;
    m_sPendingText = StringA();
    m_sPendingDetail = StringA();
}

void NetMenuImpl::onKey(int character)
{
    // Keys arrive here whichever page is up, so Escape counts only while this menu is the
    // framework's root.
    if (character != kEscape || !m_root || !Framework::exists() || !Framework::getInstance().isRoot(m_root.Get()))
        return;
    NetMenuWidgets& w = widgets();
    // One press closes one thing, tried in this order: filter, ship choice, favourite box, error
    // box. With none of them open it leaves the menu.
    if (w.ftCont->visibleFlag()) {
        w.ftCont->hide();
        // Escape applies the filter just as the close button does; it does not discard the
        // changes.
        applyFilter();
    } else if (w.scNsCont->getParent() && w.scNsCont->visibleFlag()) {
        w.scNsCloseButton->signalClick.emit();
    } else if (w.favCont->visibleFlag()) {
        w.favCont->hide();
    } else if (w.errBCont->visibleFlag()) {
        w.errBCont->hide();
    } else {
        w.scMainMenuBt->signalClick.emit();
    }
}

void NetMenuImpl::setPendingMessage(const StringA& sText, const StringA& sDetail)
{
    m_bPending = true;
    m_sPendingText = sText;
    m_sPendingDetail = sDetail;
}

StringA NetMenuImpl::getMissionTitle(int32_t nMissionId) const
{
    // -1 is the id of a record that was never given one, so it must not match such a record in the
    // loop. An unknown id also gives an empty title.
    if (nMissionId == -1)
        return StringA();
    for (const NetMissionRecord& mission : m_missions)
        if (mission.nId == nMissionId)
            return mission.briefing.m_sName;
    return StringA();
}

void NetMenuImpl::backToMainMenu()
{
    if (Framework::exists())
        Framework::getInstance().setupMainMenu();
}

void NetMenuImpl::onFilterShown()
{
    // Only the local network button is read: whenever it is up, the mode is favourites.
    m_nShownMode = widgets().ftLAN->isDown() ? kLocalNetwork : kFavorites;
}

void NetMenuImpl::showError(const StringA& sKey)
{
    NetMenuWidgets& w = widgets();
    w.errBLbl->setText(Dictionary::Instance().Translate(sKey).c_str());
    if (!w.errBCont->visibleFlag())
        w.errBCont->show();
}

} // namespace Gui
