// The ship choice of the hosting page: the players' and the bots' ships,
// at most twelve in all.
#include "menu/NetMenuImpl.h"

#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "menu/NetMenuWidgets.h"
#include "platform/os/Random.h"

#include <algorithm>
#include <numeric>

namespace Gui {

// A ship without a name is listed by its id. The index is not checked here, so callers pass only
// indices of existing records.
StringA NetMenuImpl::shipLabel(int32_t nIndex) const
{
    const NavalRecord& record = m_navals[uint32_t(nIndex)];
    return " " + (record.name.IsEmpty() ? record.id : record.name);
}

std::vector<int32_t>& NetMenuImpl::receivingChoice()
{
    // Every target but the bots' list, null included, means the players' ships. addNaval and
    // removeNaval therefore test for null before they come here.
    return m_pReceiving == widgets().scNsRightBottomLC.get() ? m_botShips : m_playerShips;
}

uint32_t NetMenuImpl::chosenShipCount() const
{
    // Bots count in game mode 2 only: 8 player ships and 3 bot ships make 11 there and 8 in any
    // other mode.
    return uint32_t(m_playerShips.size() + (selectedGameMode() == 2 ? m_botShips.size() : 0));
}

void NetMenuImpl::buildNavalList()
{
    NetMenuWidgets& w = widgets();
    if (m_navals.size() == 0) {
        m_navals.loadFromLocale();
        if (m_navals.size() == 0)
            return;
        // Descriptions are emptied only for records loaded here; a database filled beforehand
        // keeps its own.
        for (uint32_t i = 0; i < m_navals.size(); ++i)
            m_navals.record[i].description = StringA();
    }
    ListContainer& left = *w.scNsLeftLC.get();
    left.clearEntries();
    // A negative default height becomes 0 before the ship lists take it over.
    const float fRow = std::max(0.0f, w.slTableCont->getDefaultEntryHeight());
    left.setDefaultEntryHeight(fRow);
    w.scNsRightLC->setDefaultEntryHeight(fRow);
    std::vector<StringA> labels;
    for (uint32_t i = 0; i < m_navals.size(); ++i)
        labels.push_back(shipLabel(int32_t(i)));
    fillList(left, labels, &NetMenuImpl::addNaval);
    // The add clicks below work on the selected entry, so the first ship has to be selected before
    // them.
    left.selEntry(0);
    m_playerShips.clear();
    m_botShips.clear();
    // The add button is clicked once for each receiving list, so both choices start with the first
    // ship. The players' list is left as the target afterwards.
    m_pReceiving = w.scNsRightLC.get();
    w.scNsToRight->signalClick.emit();
    m_pReceiving = w.scNsRightBottomLC.get();
    w.scNsToRight->signalClick.emit();
    m_pReceiving = w.scNsRightLC.get();
}

// Row n of the list stands for choice[n]; the removal code relies on this, so list and choice are
// always rebuilt together.
void NetMenuImpl::rebuildShipList(ListContainer& list, const std::vector<int32_t>& choice, int32_t nSelect)
{
    std::vector<StringA> labels;
    for (int32_t nShip : choice)
        labels.push_back(shipLabel(nShip));
    list.clearEntries();
    fillList(list, labels, &NetMenuImpl::removeNaval);
    // The wanted row is forced into range: with 3 ships, -1 becomes 0 and 5 becomes 2. An empty
    // choice is skipped because the upper bound would fall below the lower one.
    if (!choice.empty())
        list.selEntry(uint32_t(std::clamp<int32_t>(nSelect, 0, int32_t(choice.size()) - 1)));
    applyShipCount();
}

void NetMenuImpl::buildShipOverlays()
{
    NetMenuWidgets& w = widgets();
    constexpr const char* kSprite = "ModalBackground";
    // Each add button's face: its own content with the hidden overlay above.
    for (Button* pButton : {w.scNsToRight.get(), w.scNsAllToRight.get()}) {
        const float2 size = pButton->getSizeRequest();
        RefPtr<GenericContainer> face = GenericContainer::create();
        face->setSizeRequest(size.x, size.y);
        // The button takes the clicks.
        face->switchPickable(false);
        // The local reference keeps the old content alive between leaving the button and joining
        // the face.
        if (RefPtr<Widget> content = RefPtr<Widget>(pButton->getChild())) {
            pButton->setChild(nullptr);
            face->addChildAnchored(content.Get(), _PIVOT::Center, 0.0f, false);
        }
        RefPtr<Image> overlay = Image::createSized(kSprite, size.x, size.y);
        overlay->switchPickable(false);
        overlay->hide();
        face->addChild(overlay.Get(), {0.0f, 0.0f}, 1.0f, false);
        pButton->setChild(face.Get());
        m_shipOverlays.push_back(overlay);
    }
    // The list's overlay lies in the list's parent, at the list's place.
    ListContainer& list = *w.scNsLeftLC.get();
    const float2 size = list.getSizeRequest();
    RefPtr<Image> overlay = Image::createSized(kSprite, size.x, size.y);
    overlay->setPivot(list.getPivot());
    overlay->hide();
    // If the parent is some other kind of widget the overlay is not placed, though it is still
    // kept and switched with the rest.
    if (auto* pParent = dynamic_cast<GenericContainer*>(list.getParent().Get()))
        pParent->addChild(overlay.Get(), list.position(), 2.0f, false);
    m_shipOverlays.push_back(overlay);
}

// Writes the count, such as "5/12", and at twelve locks both add buttons and the left list and
// shows the overlays. It has to run after any change of the choices or of the game mode.
void NetMenuImpl::applyShipCount()
{
    NetMenuWidgets& w = widgets();
    const uint32_t nCount = chosenShipCount();
    StringA sCount;
    sCount.Format("%u/%u", nCount, kMaxShips);
    w.scNsAddedLbl->setText(sCount.c_str());
    const bool bFull = nCount >= kMaxShips;
    w.scNsToRight->switchPickable(!bFull);
    w.scNsAllToRight->switchPickable(!bFull);
    w.scNsLeftLC->switchPickable(!bFull);
    for (const RefPtr<Image>& overlay : m_shipOverlays)
        overlay->show(bFull);
}

void NetMenuImpl::addNaval()
{
    if (!m_pReceiving)
        return;
    std::vector<int32_t>& choice = receivingChoice();
    const int32_t nSelected = widgets().scNsLeftLC->getCurrentEntryIdx();
    // A ship may stand only once in a choice, though the players and the bots may both have it.
    // The limit tested here is for this one list; the limit for both together is kept by locking
    // the add controls.
    if (nSelected < 0 || uint32_t(nSelected) >= m_navals.size() || choice.size() >= kMaxShips ||
        std::find(choice.begin(), choice.end(), nSelected) != choice.end())
        return;
    // Read before the rebuild, which clears the list and its selection with it.
    const int32_t nKept = m_pReceiving->getCurrentEntryIdx();
    choice.push_back(nSelected);
    rebuildShipList(*m_pReceiving, choice, nKept < 0 ? 0 : nKept);
}

void NetMenuImpl::removeNaval()
{
    // The last ship stays, so a choice that has been filled never becomes empty.
    if (!m_pReceiving || m_pReceiving->getEntriesCount() <= 1)
        return;
    std::vector<int32_t>& choice = receivingChoice();
    const int32_t nSelected = m_pReceiving->getCurrentEntryIdx();
    if (nSelected < 0 || size_t(nSelected) >= choice.size())
        return;
    choice.erase(choice.begin() + nSelected);
    // Selects the row above the removed one. Removing row 0 passes -1, which the rebuild turns
    // into 0.
    rebuildShipList(*m_pReceiving, choice, nSelected - 1);
}

void NetMenuImpl::addAllNavals()
{
    ListContainer& left = *widgets().scNsLeftLC.get();
    const int32_t nBefore = left.getCurrentEntryIdx();
    // The ships not chosen yet, in a random order, until the choice is
    // full: a choice never empties, so counting picks would never end.
    std::vector<int32_t> unchosen;
    const std::vector<int32_t>& choice = receivingChoice();
    // Rows of the left list and indices into m_navals are the same numbers, so i serves as both.
    for (int32_t i = 0; i < int32_t(left.getEntriesCount()); ++i)
        if (std::find(choice.begin(), choice.end(), i) == choice.end())
            unchosen.push_back(i);
    // Shuffles in place from the end: with 5 ships left, entry 4 trades places with one of 0 to 4,
    // then entry 3 with one of 0 to 3, and so on.
    for (size_t i = unchosen.size(); i > 1; --i)
        std::swap(unchosen[i - 1], unchosen[size_t(os::Random::Next()) % i]);
    for (int32_t nShip : unchosen) {
        // Tested again for each ship, because locking the add controls does not stop this loop and
        // addNaval looks at one list only.
        if (chosenShipCount() >= kMaxShips || receivingChoice().size() >= kMaxShips)
            break;
        // addNaval takes its ship from the left list's selection, so the ship is selected first;
        // the user's own selection is put back after the loop.
        left.selEntry(uint32_t(nShip));
        addNaval();
    }
    if (nBefore >= 0)
        left.selEntry(uint32_t(nBefore));
}

void NetMenuImpl::removeAllNavals()
{
    if (!m_pReceiving)
        return;
    // Takes ships off the end until one is left. The loop ends only because each click shortens
    // the list by one, so the remove button has to stay connected.
    while (m_pReceiving->getEntriesCount() >= 2) {
        m_pReceiving->selEntry(m_pReceiving->getEntriesCount() - 1);
        widgets().scNsToLeft->signalClick.emit();
    }
    if (m_pReceiving->getEntriesCount() > 0)
        m_pReceiving->selEntry(0);
}

void NetMenuImpl::selectNavalTarget(ListContainer* pList)
{
    m_pReceiving = pList;
    applyShipCount();
    tintHeaders();
}

void NetMenuImpl::onGameModeChanged()
{
    NetMenuWidgets& w = widgets();
    // Both choices shrink to one ship, the bots' first, so that the players' list is the target at
    // the end.
    m_pReceiving = w.scNsRightBottomLC.get();
    removeAllNavals();
    m_pReceiving = w.scNsRightLC.get();
    removeAllNavals();
    // Needed even if nothing was removed, since the count depends on the game mode.
    applyShipCount();
    tintHeaders();
}

void NetMenuImpl::tintHeaders()
{
    NetMenuWidgets& w = widgets();
    // The top header is bright only in mode 2 with the players' list as target; in every other
    // case the bottom one is.
    const bool bPlayersBright = selectedGameMode() == 2 && m_pReceiving == w.scNsRightLC.get();
    w.scNsRightHeaderTopImg->setColor(bPlayersBright ? kBrightHeader : kDimHeader);
    w.scNsRightHeaderBottomImg->setColor(bPlayersBright ? kDimHeader : kBrightHeader);
}

} // namespace Gui
