/*
 * Builds, fills and shows the score table of a match from m_players. buildStatTable makes a hidden
 * panel holding a title and a table, and rows are written when showStatTable reveals it or
 * refreshStatTable runs while it is visible. The panel, table and title pointers are set and
 * cleared together, so a test of one stands for the others.
 */
#include "net/CommonNetMode.h"

#include "gui/GenericContainer.h"
#include "net/MatchDisplay.h"
#include "net/NetGameHost.h"
#include "net/NetSession.h"
#include "net/NetSystem.h"

#include <algorithm>

namespace Net {

namespace {

constexpr const char* kTableFamily = "NewMenu.TableControl";
constexpr const char* kTitleStyle = "Menu.MainBar.Hits";
constexpr const char* kCellStyle = "NewMenu.LabelMidWhite";
constexpr float kTableWidth = 90.0f;
constexpr float kTableHeight = 70.0f;
constexpr float kTitleHeight = 4.0f;
// The order must match the cells in writeStatRow, and the count must match the loops that run to
// 4.
constexpr const char* kColumns[] = {"PLAYER NAME", "SCORE", "DEATHS", "PING"};

RefPtr<Gui::Label> CellLabel(const StringA& sText, const char* pszStyle)
{
    RefPtr<Gui::Label> label = Gui::Label::create();
    label->setStyle(pszStyle);
    label->setText(sText.c_str());
    label->switchPickable(false);
    return label;
}

} // namespace

// Starts by dropping any earlier table, so setting up one mission after another leaves a single
// panel.
void CommonNetMode::buildStatTable()
{
    destroyStatTable();
    m_pStatTable = Gui::TableBox::create();
    m_pStatTable->setFamily(kTableFamily);
    // The shares add up to the full width: 0.67 + 3 × 0.11 = 1.
    m_pStatTable->initColumns({0.67f, 0.11f, 0.11f, 0.11f});
    for (uint32_t i = 0; i < 4; ++i)
        m_pStatTable->setColLabel(i, TranslatedFormat(kColumns[i]));
    m_pStatTable->setSizeRequest(kTableWidth, kTableHeight);

    // Without a peer these defaults stay, and the title is made from empty texts and mission -1.
    StringA sAddress, sServer;
    int32_t nMissionId = -1;
    if (net::Host* pPeer = system().getPeer()) {
        if (system().isAuthority()) {
            sAddress = StringA(pPeer->GetInternalID().ToString(true).c_str());
            sServer = m_settings.serverName;
            nMissionId = m_settings.missionId;
        } else {
            // A client takes the first connected system as its server.
            const net::Address server = pPeer->GetSystemAddressFromIndex(0);
            sAddress = StringA(server.ToString(true).c_str());
            NetServerInfo info;
            // The server's name and mission come from its record in the server list. If there is
            // no record, or its bytes cannot be read, the title still shows the address.
            if (const NetServerRecord* pRecord = system().findServerRecord(server);
                pRecord && info.fromBytes(pRecord->info.data(), pRecord->info.size())) {
                sServer = info.sServerName;
                nMissionId = int32_t(info.nMissionId);
            }
        }
    }
    const NetGameHost* pHost = host();
    const StringA sMission = pHost ? pHost->missionTitle(nMissionId) : StringA();
    m_pStatTitle = CellLabel(FormatString("%s %s %s", sAddress.c_str(), sServer.c_str(), sMission.c_str()), kTitleStyle);
    RefPtr<Gui::GenericContainer> pPanel = Gui::GenericContainer::create();
    // The panel is 70 + 4 = 74 high, with the title at 0 and the table starting below it at 4.
    pPanel->setSizeRequest(kTableWidth, kTableHeight + kTitleHeight);
    pPanel->addChild(m_pStatTitle.Get(), {0.0f, 0.0f}, 1.0f, false);
    pPanel->addChild(m_pStatTable.Get(), {0.0f, kTitleHeight}, 1.0f, false);
    m_pStatPanel = pPanel;
    m_pStatPanel->hide();
    m_bStatShown = false;
}

// Also works when nothing has been built, which buildStatTable relies on the first time. The panel
// leaves its parent before the references are dropped.
void CommonNetMode::destroyStatTable()
{
    if (m_pStatPanel)
        m_pStatPanel->unparent();
    m_pStatPanel = nullptr;
    m_pStatTable = nullptr;
    m_pStatTitle = nullptr;
    m_bStatShown = false;
}

// The sort is stable, so equal scores keep the order of m_players and rows do not swap places
// between refreshes.
std::vector<const NetPlayer*> CommonNetMode::playersByFrags(std::vector<const NetPlayer*> players) const
{
    std::stable_sort(players.begin(), players.end(),
                     [](const NetPlayer* pA, const NetPlayer* pB) { return pA->nFrags > pB->nFrags; });
    return players;
}

void CommonNetMode::writeStatRow(Gui::TableBox& table, uint32_t nRow, const NetPlayer& player)
{
    const StringA cells[] = {player.sName, FormatString("%d", int(player.nFrags)),
                             FormatString("%d", int(player.nDeaths)), FormatString("%d", int(player.nLatency))};
    for (uint32_t i = 0; i < 4; ++i)
        if (Gui::GenericContainer* pCell = table.getEntryCont(nRow, i))
            pCell->addChild(CellLabel(cells[i], kCellStyle).Get(), {0.0f, 0.0f}, 1.0f, false);
}

// Rewrites all rows, clearing the old ones even when no player is left. The sorted list points
// into m_players, so that vector must not change during the call.
void CommonNetMode::fillStatTable(Gui::TableBox& table)
{
    table.clearRows();
    if (m_players.empty())
        return;
    std::vector<const NetPlayer*> players;
    for (const NetPlayer& player : m_players)
        players.push_back(&player);
    players = playersByFrags(std::move(players));
    const int32_t nFirst = table.pushRows(uint32_t(players.size()), -1.0f);
    // A negative index means no rows were added, so there is nothing to write to.
    if (nFirst < 0)
        return;
    const NetPlayer* pOwn = getLocalPlayer();
    // The first row is selected when the local player is not in the list. With rows starting at 0
    // and the player third, row 2 is selected.
    uint32_t nSelected = 0;
    for (uint32_t i = 0; i < players.size(); ++i) {
        writeStatRow(table, uint32_t(nFirst) + i, *players[i]);
        if (players[i] == pOwn)
            nSelected = i;
    }
    table.selectRow(uint32_t(nFirst) + nSelected);
}

// A hidden table is skipped without loss, since showStatTable fills it afresh.
void CommonNetMode::refreshStatTable()
{
    if (m_pStatTable && m_bStatShown)
        fillStatTable(*m_pStatTable);
}

void CommonNetMode::showStatTable(bool bShown)
{
    if (!m_pStatPanel)
        return;
    m_bStatShown = bShown;
    if (bShown) {
        m_pDisplay->attachStatistics();
        // Filled before it is shown, so old rows do not appear.
        fillStatTable(*m_pStatTable);
        m_pStatPanel->show();
    } else {
        m_pStatPanel->hide();
    }
}

// Null before buildStatTable and after destroyStatTable. The pointer is borrowed, so fetch it
// again after a rebuild.
Gui::TableBox* CommonNetMode::statTable() const noexcept
{
    return m_pStatTable.Get();
}

Gui::Label* CommonNetMode::statTitle() const noexcept
{
    return m_pStatTitle.Get();
}

} // namespace Net
