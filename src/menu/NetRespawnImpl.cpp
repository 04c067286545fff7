/*
 * Runs the respawn page, where the player sets a name, a side and the next ship. open fills the
 * list, the player table and the name from the link to the running game, and takes camera and
 * script input away; close gives them back, so the two must be paired. Selecting a row previews
 * that ship in the world, select sends the choice and then leaves through cancel, and cancel
 * returns to the game. Most handlers first ask isCurrent, so a signal arriving under another page
 * does nothing.
 */
#include "menu/NetRespawnImpl.h"

#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "config/InputSystem.h"
#include "config/ProfileManager.h"
#include "config/StartParameters.h"
#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/TableBox.h"
#include "menu/ClientLink.h"
#include "menu/Framework.h"
#include "menu/NetRespawnWidgets.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "view/CCamera.h"
#include "view/ParticleServices.h"

#include <algorithm>

namespace Gui {

namespace {

// Null when there is no profile manager or no current profile, so callers have to test it.
CProfile* CurrentProfile()
{
    if (!CProfileManager::HasInstance())
        return nullptr;
    return CProfileManager::Instance()->GetCurrentProfile().Get();
}

} // namespace

NetRespawnImpl::NetRespawnImpl()
{
    m_navals.loadFromLocale();
}

NetRespawnImpl::~NetRespawnImpl()
{
    // This connection belongs to the game mode and not to a widget, so it is kept apart from
    // m_slots.
    m_playersChanged.disconnect();
    for (sigc::connection& slot : m_slots)
        slot.disconnect();
}

NetRespawnWidgets& NetRespawnImpl::widgets() const
{
    return NetRespawnWidgets::instance();
}

RefPtr<Widget> NetRespawnImpl::root() const
{
    return RefPtr<Widget>(m_root.Get());
}

void NetRespawnImpl::releaseRoot()
{
    m_root.Reset();
}

void NetRespawnImpl::initialize()
{
    // Running this twice would connect each button twice.
    if (m_root)
        return;
    NetRespawnWidgets& w = widgets();
    m_root = w.root.get();
    m_description = Label::create();
    m_description->setStyle(kLabelStyle);
    m_description->switchPickable(false);
    // Called only to make the first labels in advance; the returned references are not needed.
    for (uint32_t i = 0; i < kFirstShipLabels; ++i)
        shipLabel(i);
    // Stays hidden until open knows the kind of game.
    w.sideContRoot->hide();
    if (ListContainer* pList = w.navalDesc->getList())
        pList->enableSelect(false);
    // The false makes this a list of refused characters, with all others accepted.
    w.playerNameEB->setAcceptableSymbols(kRefusedNameCharacters, false);
    w.playerNameEB->setMaxCharCount(kMaxNameLength);
    m_slots.push_back(w.etmOKBt->signalClick.connect(sigc::mem_fun(*this, &NetRespawnImpl::exitToMainMenu)));
    m_slots.push_back(w.cancelBt->signalClick.connect(sigc::mem_fun(*this, &NetRespawnImpl::cancel)));
    m_slots.push_back(w.selectBt->signalClick.connect(sigc::mem_fun(*this, &NetRespawnImpl::select)));
    m_slots.push_back(w.accNavals->signalSelectRow.connect(sigc::mem_fun(*this, &NetRespawnImpl::showPreview)));
    m_slots.push_back(w.sideDrop->signalSelectEntry.connect(sigc::mem_fun(*this, &NetRespawnImpl::onSideChanged)));
}

bool NetRespawnImpl::isCurrent() const
{
    return m_root && Framework::exists() && Framework::getInstance().isRoot(m_root.Get());
}

// Labels are kept by ship type index and reused between fills. The list grows to reach the index:
// asking for 4 when there are 2 makes three more. Growing it does not move the labels themselves,
// so earlier references stay valid.
Label& NetRespawnImpl::shipLabel(uint32_t nIndex)
{
    while (m_shipLabels.size() <= nIndex) {
        RefPtr<Label> label = Label::create();
        label->setStyle(kLabelStyle);
        // The row's cell takes the double click.
        label->switchPickable(false);
        m_shipLabels.push_back(label);
    }
    return *m_shipLabels[nIndex];
}

void NetRespawnImpl::takeGameMode(NetRespawnLink& link)
{
    const void* pMode = link.gameMode();
    // The mode pointer is only compared, never followed. A new mode, or a lost connection to the
    // same one, leads to a fresh connection; a null mode just drops the old one.
    if (pMode == m_pGameMode && m_playersChanged.connected())
        return;
    m_playersChanged.disconnect();
    m_pGameMode = pMode;
    if (pMode)
        m_playersChanged = link.connectPlayersChanged(sigc::mem_fun(*this, &NetRespawnImpl::refreshPlayers));
}

void NetRespawnImpl::open()
{
    NetRespawnLink* pLink = link();
    if (!pLink || !pLink->isActive() || !m_root)
        return;
    takeGameMode(*pLink);
    NetRespawnWidgets& w = widgets();
    // The side choice is offered in mode kind 1 only.
    w.sideContRoot->show(pLink->modeKind() == 1);
    fillNavalList();
    refreshPlayers();
    fillPlayerName();
    // Comes after the list is filled, since the preview shows the selected row.
    showPreview();
    NetRespawnPlayer own;
    // Cancelling is possible only for a player who already has a ship to go back to.
    w.cancelBt->switchPickable(pLink->localPlayer(own) && own.bHasShip);
    // Camera and script input stay off while the page is up; close turns both on again.
    setCameraControl(false);
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->SetScriptInputDisabled(true);
}

void NetRespawnImpl::setCameraControl(bool bOn)
{
    // A null camera or one of another class gives null here and is left alone.
    auto* pCamera = dynamic_cast<CCamera*>(CurrentFrame().pCamera);
    if (!pCamera)
        return;
    if (bOn)
        pCamera->ResumePolicyInput();
    else
        pCamera->SuspendPolicyInput();
}

uint32_t NetRespawnImpl::sideFlag() const
{
    // Any entry other than the first, and no selection as well, means the second side.
    return widgets().sideDrop->getCurentEntryIdx() == 0 ? kFirstSide : kSecondSide;
}

StringA NetRespawnImpl::shipName(const StringA& sType) const
{
    const NavalRecord* pRecord = m_navals.findById(sType);
    // A type the database does not know is shown by its type name.
    return pRecord ? pRecord->name : sType;
}

void NetRespawnImpl::fillNavalList()
{
    NetRespawnWidgets& w = widgets();
    // The labels are about to be placed in new cells, so they leave their old ones before the rows
    // are cleared.
    for (RefPtr<Label>& label : m_shipLabels)
        label->unparent();
    NetRespawnLink* pLink = link();
    m_types = pLink ? pLink->navalTypeNames() : std::vector<StringA>();
    // Asking for the last index makes all the labels at once: 30 types need label 29, which brings
    // the list to at least 30.
    if (!m_types.empty())
        shipLabel(uint32_t(m_types.size() - 1));
    m_available.clear();
    if (pLink)
        for (int32_t nIndex : pLink->navalTypeIndices(sideFlag()))
            if (nIndex >= 0 && size_t(nIndex) < m_types.size())
                m_available.push_back(nIndex);
    TableBox& table = *w.accNavals.get();
    table.clearRows();
    // A table with its own default height gets -1; otherwise the height is measured from a label
    // at the table's width.
    const float fRowHeight = table.getDefaultEntryHeight() > 0.0f
                                 ? -1.0f
                                 : shipLabel(0).optimalHeight(table.getSizeRequest().x);
    for (size_t nRow = 0; nRow < m_available.size(); ++nRow) {
        const StringA& sType = m_types[size_t(m_available[nRow])];
        Label& label = shipLabel(uint32_t(m_available[nRow]));
        label.setText(shipName(sType).c_str());
        table.pushRows(1, fRowHeight);
        GenericContainer* pCell = table.getEntryCont(uint32_t(nRow), 0);
        // The row stays even without a cell, so row numbers still match m_available.
        if (!pCell)
            continue;
        pCell->addChild(&label, {0.0f, 0.0f}, 1.0f, false);
        pCell->signalDoubleClick.connect([this] {
            showPreview();
            select();
        });
    }
    NetRespawnPlayer own;
    const bool bOwn = pLink && pLink->localPlayer(own);
    // Selects the ship type the player has now, if this side offers it.
    for (size_t nRow = 0; bOwn && nRow < m_available.size(); ++nRow)
        if (m_types[size_t(m_available[nRow])] == own.sNavalType) {
            table.selectRow(uint32_t(nRow));
            break;
        }
    // With no match the first row is selected, so a list with rows has a selection.
    if (table.getCurentRow() < 0 && table.getRowCount() > 0)
        table.selectRow(0);
}

StringA NetRespawnImpl::selectedNavalType() const
{
    const int32_t nRow = widgets().accNavals->getCurentRow();
    if (nRow < 0 || size_t(nRow) >= m_available.size())
        return StringA();
    // Goes from row to type index to name: with m_available holding 2 and 5, row 1 gives
    // m_types[5]. No selection gives an empty name.
    return m_types[size_t(m_available[size_t(nRow)])];
}

void NetRespawnImpl::refreshPlayers()
{
    // The signal can come while the page is hidden; open fills the table again anyway.
    if (!m_root || !m_root->visibleFlag())
        return;
    if (NetRespawnLink* pLink = link())
        pLink->fillStatTable(*widgets().players.get());
}

// Tries the profile's network name first, then the name the game has for the player, then the
// translated default.
void NetRespawnImpl::fillPlayerName()
{
    StringA sName;
    if (const CProfile* pProfile = CurrentProfile())
        sName = pProfile->GetData().profileNetworkLogin;
    NetRespawnPlayer own;
    if (sName.IsEmpty())
        if (NetRespawnLink* pLink = link(); pLink && pLink->localPlayer(own))
            sName = own.sName;
    if (sName.IsEmpty())
        sName = Dictionary::Instance().Translate(kDefaultNameKey);
    widgets().playerNameEB->setText(sName);
}

void NetRespawnImpl::showPreview()
{
    if (!isCurrent())
        return;
    const StringA sType = selectedNavalType();
    const ICamera* pCamera = CurrentFrame().pCamera;
    const float3 vcEye = pCamera ? pCamera->GetEyePosition() : float3{};
    const float3 vcLook = pCamera ? pCamera->GetLookVector() : float3{0.0f, 0.0f, 1.0f};
    // Places the ship to the side of the view, at height 0. A camera at the origin looking along
    // +z gives x = -kPreviewDistance and z = 0; looking along +x gives x = 0 and z =
    // kPreviewDistance.
    m_vcPreview = float3{vcEye.x + kPreviewDistance * -vcLook.z, 0.0f, vcEye.z + kPreviewDistance * vcLook.x};
    // West of the limit the spot is shifted along x, and the flag tells the link that it was.
    m_bPreviewMoved = vcEye.x < kPreviewWestLimit;
    if (m_bPreviewMoved)
        m_vcPreview.x += kPreviewShift;
    // The preview's own smoke starts at once, and nothing of the last
    // preview's lingers.
    ParticleServices::Get().ReleaseAllEmitters();
    // Without a selected type no new preview is requested.
    if (NetRespawnLink* pLink = link(); pLink && !sType.IsEmpty())
        pLink->showNavalPreview(sType, m_vcPreview, m_bPreviewMoved);
    showDescription(sType);
}

void NetRespawnImpl::showDescription(const StringA& sType)
{
    const NavalRecord* pRecord = m_navals.findById(sType);
    // An unknown type leaves the last description standing.
    if (!pRecord)
        return;
    TableBox& table = *widgets().navalDesc.get();
    // The same label is used for each description, so it leaves its old cell before that row is
    // cleared.
    m_description->unparent();
    m_description->setText(pRecord->description.c_str());
    const float fWidth = table.getSizeRequest().x;
    table.clearRows();
    table.pushRows(1, m_description->optimalHeight(fWidth) + 1.0f);
    if (GenericContainer* pCell = table.getEntryCont(0, 0))
        pCell->addChild(m_description.Get(), {0.0f, 0.0f}, 1.0f, false);
}

void NetRespawnImpl::onSideChanged()
{
    if (!isCurrent())
        return;
    // Refilled first, because the new side may offer other ships and the preview follows the
    // selection.
    fillNavalList();
    showPreview();
}

StringA NetRespawnImpl::nameForPlay() const
{
    const StringA& sTyped = widgets().playerNameEB->getText();
    // The default name is used for this game only and is not written to the profile.
    if (sTyped.IsEmpty())
        return Dictionary::Instance().Translate(kDefaultNameKey);
    // Saved only when the name has changed, so an ordinary respawn does not write the profile.
    if (CProfile* pProfile = CurrentProfile(); pProfile && pProfile->GetData().profileNetworkLogin != sTyped) {
        pProfile->GetData().profileNetworkLogin = sTyped;
        pProfile->Save();
    }
    return sTyped;
}

void NetRespawnImpl::select()
{
    if (!isCurrent())
        return;
    NetRespawnLink* pLink = link();
    const StringA sName = nameForPlay();
    if (pLink) {
        // The first argument tells what is being set: 1 is the ship type, 0 the player's name and
        // 2 the side, sent as a number in text and only if the mode kind is not 0.
        pLink->setNavalType(1, selectedNavalType());
        pLink->setNavalType(0, sName);
        if (pLink->modeKind() != 0) {
            StringA sSide;
            sSide.Format("%u", sideFlag());
            pLink->setNavalType(2, sSide);
        }
    }
    // Leaves the page the same way as the cancel button, once the choice has been sent.
    cancel();
}

void NetRespawnImpl::cancel()
{
    if (!isCurrent())
        return;
    Framework& framework = Framework::getInstance();
    // The in-game screen has to be set up before its HUD can be fetched and switched.
    framework.setupIngameScreen();
    if (IngameScreen* pScreen = framework.getIngameScreen())
        if (Hud* pHud = pScreen->getContext())
            pHud->changeHud(Hud::kFirstPerson);
    // onLeave calls close as well, so close has to bear running twice for one visit.
    close();
}

void NetRespawnImpl::close()
{
    if (NetRespawnLink* pLink = link()) {
        // The preview goes first, then the focus returns to the player's ship; a dead or missing
        // player gets no ship in focus.
        pLink->releaseNavalPreview();
        NetRespawnPlayer own;
        if (pLink->localPlayer(own) && !own.bDead)
            pLink->focusOwnNaval();
        else
            pLink->focusNoNaval();
    }
    // Done even without a link, or the player would be left without control.
    setCameraControl(true);
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->SetScriptInputDisabled(false);
}

void NetRespawnImpl::exitToMainMenu()
{
    if (!isCurrent())
        return;
    if (NetRespawnLink* pLink = link())
        pLink->leaveGame();
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    // The menu's mission is loaded only if both the client link and the start parameters exist;
    // the main menu is shown either way.
    if (ClientLink* pClient = Framework::clientLink(); pClient && pParams)
        pClient->loadNextFrame(pParams->menu_mission_holder);
    Framework::getInstance().showMainMenu();
}

} // namespace Gui
