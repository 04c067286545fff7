// The server page of the network menu: searching the local network or the
// favourites, the server list, the selected server's rules and joining.
#include "menu/NetMenuImpl.h"

#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "menu/NetMenuWidgets.h"
#include "platform/net/Md5.h"

#include <cstdlib>
#include <iterator>

namespace Gui {

namespace {

// Runs a timed search for game servers and turns the answers into table rows, a details panel and
// a join request. startSearch picks local or favourites mode and the clock in m_fSearchStart
// begins; tick redraws the table while the search lasts, then ends it and draws the final rows.
// The servers themselves live in the link, which may be null and is tested before use. A row
// number is a server's index in local mode but a position in m_favorites in favourites mode, and
// rowServer does that translation for the details and the join.
constexpr uint16_t kServerPort = 32123;
constexpr const char* kMeasureText = "The quick brown fox jumps over the lazy dog";

StringA Translated(const char* pszKey)
{
    return Dictionary::Instance().Translate(pszKey);
}

// The number comes from a server's entry, so a value outside 0 to 2, negative ones included, still
// gets a text for its cell.
const char* ModeName(int32_t nMode)
{
    switch (nMode) {
    case 0:
        return "DM";
    case 1:
        return "TDM";
    case 2:
        return "PVB";
    default:
        return "N/A";
    }
}

StringA Number(uint32_t nValue)
{
    StringA sText;
    sText.Format("%u", nValue);
    return sText;
}

// queryFavorites stamps m_fSearchStart from the same frame clock, so tick can compare the two
// whichever mode started the search.
float Now()
{
    return CurrentFrame().fRealTime;
}

} // namespace

// Measures a throwaway label in the cell style at a width of 100, so the row height follows the
// font. A result that is not positive comes back as 0.
float NetMenuImpl::measureRowHeight() const
{
    RefPtr<Label> probe = Label::create();
    probe->setStyle(kCellStyle);
    probe->setText(kMeasureText);
    const float fHeight = probe->optimalHeight(100.0f);
    return fHeight > 0.0f ? fHeight : 0.0f;
}

// The label is kept and reused by later searches, so it is detached from its cell rather than
// released. Calling this while it has no parent does nothing.
void NetMenuImpl::removeSearchLabel()
{
    if (m_searchLabel && m_searchLabel->getParent())
        m_searchLabel->unparent();
}

void NetMenuImpl::refresh()
{
    removeSearchLabel();
    widgets().slTableCont->clearRows();
    startSearch(widgets().ftLAN->isDown() ? kLocalNetwork : kFavorites);
}

// Local mode empties the table and starts the clock here, even without a link. Favourites mode
// leaves the clock to queryFavorites, and an empty favourites list goes straight to the "no
// servers" row without a search.
void NetMenuImpl::startSearch(int32_t nMode)
{
    NetBrowserLink* pLink = link();
    if (nMode == kLocalNetwork) {
        removeSearchLabel();
        widgets().slTableCont->clearRows();
        if (pLink) {
            pLink->startSearchPeer();
            pLink->searchLocal();
        }
        m_fSearchStart = Now();
    } else if (!m_favorites.favorite.IsEmpty()) {
        queryFavorites();
    } else {
        showEmptyResult();
    }
    // Answers arrive from now on.
    if (pLink)
        pLink->clearServers();
}

void NetMenuImpl::tick()
{
    NetBrowserLink* pLink = link();
    // m_fSearchStart is above zero only while a search is being timed; both the end of the search
    // below and showEmptyResult put it back to 0.
    if (!pLink || !pLink->isSearching() || m_fSearchStart <= 0.0f)
        return;
    const int32_t nMode = widgets().ftLAN->isDown() ? kLocalNetwork : kFavorites;
    if (Now() < m_fSearchStart + kSearchSeconds) {
        stepDots();
        // Redraws on about one tick in ten, since refreshTable rebuilds all rows.
        if (std::rand() % 10 == 0)
            refreshTable(true);
        return;
    }
    pLink->endSearch();
    m_fSearchStart = 0.0f;
    // Local mode counts the servers that answered, favourites mode the saved list itself.
    // Favourites that stayed silent therefore still get their rows instead of the empty result.
    const size_t nResults =
        nMode == kLocalNetwork ? size_t(pLink->serverCount()) : size_t(m_favorites.favorite.GetSize());
    if (nResults != 0)
        refreshTable(false);
    else
        showEmptyResult();
}

void NetMenuImpl::stepDots()
{
    const float fNow = Now();
    if (fNow <= m_fLastDotsStep + 0.5f || m_nDotsCursor + 2 > m_sSearchText.GetLength() + 1)
        return;
    m_fLastDotsStep = fNow;
    m_sSearchText[m_nDotsCursor] = '.';
    m_sSearchText[m_nDotsCursor + 1] = '.';
    // Both dots are written first and the text is then cut after 0, 1 or 2 of them. Counter values
    // 0, 1, 2, 3 show none, one, two and none again, one step per half second at most.
    m_sSearchText[m_nDotsCursor + m_nDotsCounter % 3] = '\0';
    ++m_nDotsCounter;
}

void NetMenuImpl::refreshTable(bool bSearching)
{
    removeSearchLabel();
    if ((widgets().ftLAN->isDown() ? kLocalNetwork : kFavorites) == kLocalNetwork)
        fillLocalRows(bSearching);
    else
        fillFavoriteRows();
}

void NetMenuImpl::fillLocalRows(bool bSearching)
{
    NetBrowserLink* pLink = link();
    const int nServers = pLink ? pLink->serverCount() : 0;
    // With nothing found and no search running the table is left as it is; tick calls
    // showEmptyResult for that case instead. A null link counts as 0 servers, so the loop below
    // never reaches it.
    if (nServers <= 0 && !bSearching)
        return;
    TableBox& table = *widgets().slTableCont.get();
    // The selection has to be read before clearRows, because it is restored once the rows are
    // rebuilt.
    const int32_t nSelected = table.getCurentRow();
    table.clearRows();
    // During a search one extra row at the end carries the search label. With 3 servers that makes
    // 4 rows: 0 to 2 for the servers and row 3, disabled below, for the label.
    table.pushRows(uint32_t(nServers) + (bSearching ? 1u : 0u), -1.0f);
    for (int i = 0; i < nServers; ++i) {
        NetServerEntry server;
        if (pLink->server(i, server))
            fillServerRow(uint32_t(i), server);
    }
    if (bSearching) {
        if (GenericContainer* pCell = table.getEntryCont(uint32_t(nServers), 0))
            pCell->addChild(m_searchLabel.Get(), {0.0f, 0.0f}, 1.0f, false);
        table.disableRow(uint32_t(nServers));
    }
    // Keeps the player's row across a redraw if it still names a server, else falls back to the
    // first one. The label row is never selected here.
    if (nServers > 0)
        table.selectRow(nSelected >= 0 && nSelected < nServers ? uint32_t(nSelected) : 0u);
}

// Draws one row per favourite in list order, which rowServer relies on to get from a row back to
// its address. A favourite that has answered shows live data, the others a placeholder row.
void NetMenuImpl::fillFavoriteRows()
{
    NetBrowserLink* pLink = link();
    TableBox& table = *widgets().slTableCont.get();
    const int32_t nSelected = table.getCurentRow();
    table.clearRows();
    const uint32_t nRows = uint32_t(m_favorites.favorite.GetSize());
    table.pushRows(nRows, -1.0f);
    bool bRenamed = false;
    uint32_t nRow = 0;
    for (Favorites::FavRec& favorite : m_favorites.favorite) {
        NetServerEntry server;
        if (pLink && pLink->findServerByHost(favorite.addr, server)) {
            fillServerRow(nRow, server);
            // The server's current name replaces the saved one. The file is written once after the
            // loop, and only if a name changed, as this runs repeatedly during a search.
            if (server.sName != favorite.name) {
                favorite.name = server.sName;
                bRenamed = true;
            }
        } else {
            fillFavoriteRow(nRow, favorite);
        }
        ++nRow;
    }
    if (bRenamed)
        saveFavorites();
    if (nRows > 0)
        table.selectRow(nSelected >= 0 && uint32_t(nSelected) < nRows ? uint32_t(nSelected) : 0u);
}

// Shows the message as an ordinary row and also ends the timing, so tick stops acting on this
// search.
void NetMenuImpl::showEmptyResult()
{
    removeSearchLabel();
    TableBox& table = *widgets().slTableCont.get();
    table.clearRows();
    table.pushRows(1, -1.0f);
    setCell(0, 0, Translated("NO SERVERS FOUND"), false);
    table.selectRow(0);
    m_fSearchStart = 0.0f;
    if (NetBrowserLink* pLink = link())
        pLink->clearServers();
}

void NetMenuImpl::fillServerRow(uint32_t nRow, const NetServerEntry& server)
{
    StringA sPlayers;
    sPlayers.Format("%u/%u", server.nPlayers, server.nMaxPlayers);
    setCell(nRow, 0, server.sName, true);
    setCell(nRow, 1, ModeName(server.nGameMode), true);
    setCell(nRow, 2, sPlayers, true);
    setCell(nRow, 3, Number(server.nPing), true);
    // A row joins by its address: the found servers are forgotten at the
    // next search while the row may still be shown.
    const StringA sAddress = server.sAddress;
    // All four cells get the handler, so a double click works anywhere along the row. The address
    // is captured by value because the entry passed in does not outlive the caller's loop step.
    for (uint32_t nColumn = 0; nColumn < 4; ++nColumn)
        if (GenericContainer* pCell = widgets().slTableCont->getEntryCont(nRow, nColumn))
            pCell->signalDoubleClick.connect([this, sAddress] { joinByAddress(sAddress); });
}

void NetMenuImpl::fillFavoriteRow(uint32_t nRow, const Favorites::FavRec& favorite)
{
    setCell(nRow, 0, favorite.name.IsEmpty() ? favorite.addr : favorite.name, false);
    setCell(nRow, 1, "N/A", false);
    setCell(nRow, 2, "0/0", false);
    setCell(nRow, 3, "0", false);
}

void NetMenuImpl::setCell(uint32_t nRow, uint32_t nColumn, const StringA& sText, bool bJoinOnDoubleClick)
{
    GenericContainer* pCell = widgets().slTableCont->getEntryCont(nRow, nColumn);
    if (!pCell)
        return;
    RefPtr<Label> label = Label::create();
    label->setStyle(kCellStyle);
    label->setText(sText.c_str());
    // The cell takes the double click when the label lets it through.
    label->switchPickable(!bJoinOnDoubleClick);
    pCell->addChild(label.Get(), {0.0f, 0.0f}, 1.0f, false);
}

// Looks the address up again at the moment of the click. If the link no longer knows the server,
// nothing happens.
void NetMenuImpl::joinByAddress(const StringA& sAddress)
{
    NetServerEntry server;
    if (NetBrowserLink* pLink = link(); pLink && pLink->findServerByHost(sAddress, server))
        joinServer(server);
}

void NetMenuImpl::applyFilter()
{
    removeSearchLabel();
    TableBox& table = *widgets().slTableCont.get();
    table.clearRows();
    const int32_t nMode = widgets().ftLAN->isDown() ? kLocalNetwork : kFavorites;
    // A change of mode needs a new search. When the mode is unchanged the rows are refilled from
    // what is already known.
    if (nMode != m_nShownMode) {
        startSearch(nMode);
        return;
    }
    if (nMode == kFavorites)
        fillFavoriteRows();
    else if (NetBrowserLink* pLink = link(); pLink && pLink->serverCount() > 0)
        fillLocalRows(false);
}

// Returns false for a missing link, a row outside the table, or a favourite the link has no server
// for. Callers must not use the entry in that case.
bool NetMenuImpl::rowServer(int32_t nRow, NetServerEntry& server) const
{
    NetBrowserLink* pLink = link();
    if (!pLink || nRow < 0 || uint32_t(nRow) >= widgets().slTableCont->getRowCount())
        return false;
    if (widgets().ftLAN->isDown())
        return pLink->server(nRow, server);
    int32_t nIndex = 0;
    for (const Favorites::FavRec& favorite : m_favorites.favorite)
        if (nIndex++ == nRow)
            return pLink->findServerByHost(favorite.addr, server);
    return false;
}

void NetMenuImpl::showSelectedServer()
{
    NetServerEntry server;
    if (!rowServer(widgets().slTableCont->getCurentRow(), server))
        return;
    // The old lines must go first, since showServerInfo only adds labels. When the row has no
    // server the return above leaves the previous details in place.
    clearServerInfo();
    showServerInfo(server);
    // The mission it plays, as the hosting page shows it.
    if (server.nMissionId == -1)
        return;
    NetMenuWidgets& w = widgets();
    // A mission is recognised by its id, the checksum that buildMissionList stores. If no local
    // mission has the server's id, the mission panel is not touched.
    for (const NetMissionRecord& mission : m_missions)
        if (mission.nId == server.nMissionId) {
            showMissionInfo(mission, *w.slMiWin.get(), *w.slMiImg.get());
            return;
        }
}

void NetMenuImpl::clearServerInfo()
{
    // The labels are detached from their columns before the list drops its references;
    // m_infoLabels is the record of what addInfoLine put there.
    for (RefPtr<Widget>& label : m_infoLabels)
        label->unparent();
    m_infoLabels.clear();
}

void NetMenuImpl::addInfoLine(GenericContainer& column, float fY, const char* pszKey, const StringA& sValue)
{
    RefPtr<Label> label = Label::create();
    label->setStyle(kCellStyle);
    label->setText((Translated(pszKey) + ": " + sValue).c_str());
    label->switchPickable(false);
    column.addChild(label.Get(), {2.0f, fY}, 1.0f, false);
    m_infoLabels.emplace_back(label.Get());
}

void NetMenuImpl::showServerInfo(const NetServerEntry& server)
{
    NetMenuWidgets& w = widgets();
    const float h = w.slTableCont->getDefaultEntryHeight();
    const StringA sYes = Translated("YES");
    const StringA sNo = Translated("NO");
    StringA sRespawn, sMapTime, sPort;
    sRespawn.Format("%u %s", server.nRespawnTime, Translated("seconds").c_str());
    sMapTime.Format("%u %s", server.nMissionMinutes, Translated("minutes").c_str());
    sPort.Format("%d", int(kServerPort));
    const struct {
        const char* pszKey;
        StringA sValue;
    } left[] = {{"IP ADRESS", server.sAddress},
                {"PORT", sPort},
                {"RESPAWN TIME", sRespawn},
                {"MAX DEATHS", Number(server.nMaxDeaths)},
                {"MAX FRAGS", Number(server.nMaxFrags)},
                {"MAP TIME", sMapTime}},
      right[] = {{"INFINITY AMMO", (server.dwFlags & NetServerEntry::kInfiniteAmmo) ? sYes : sNo},
                 {"INFINITY TORPEDOS", (server.dwFlags & NetServerEntry::kInfiniteTorpedoes) ? sYes : sNo},
                 {"REALISTIC TORPEDOS", (server.dwFlags & NetServerEntry::kRealisticTorpedoes) ? sYes : sNo}};
    auto place = [&](GenericContainer& column, const auto& lines) {
        const float n = float(std::size(lines));
        // Spreads the lines evenly, with the same gap above, between and below them. In a column
        // 125 high with lines of 15, six lines leave 35 for 7 gaps, so they start at 5, 25, 45 and
        // so on; three lines leave 80 for 4 gaps and start at 20, 55 and 90.
        const float fGap = (column.size().y - n * h) / (n + 1.0f);
        float fY = fGap;
        for (const auto& line : lines) {
            addInfoLine(column, fY, line.pszKey, line.sValue);
            fY += h + fGap;
        }
    };
    place(*w.slSiLeftCont.get(), left);
    place(*w.slSiRightCont.get(), right);
}

void NetMenuImpl::connectSelected()
{
    const int32_t nRow = widgets().slTableCont->getCurentRow();
    NetServerEntry server;
    if (nRow >= 0 && rowServer(nRow, server))
        joinServer(server);
}

// A server with a password only opens the password box here; joinWithPassword carries on from
// there. Other servers are joined at once with an empty password.
void NetMenuImpl::joinServer(const NetServerEntry& server)
{
    NetMenuWidgets& w = widgets();
    if (server.dwFlags & NetServerEntry::kPassword) {
        w.pibCont->show();
        return;
    }
    // At 16 of 16 players the server counts as full, at 15 of 16 it does not. A maximum of 0 is
    // also full.
    if (server.nMaxPlayers <= server.nPlayers) {
        showError("SERVER FULL");
        return;
    }
    enterGame(server, StringA());
}

void NetMenuImpl::enterGame(const NetServerEntry& server, const StringA& sPassword)
{
    NetBrowserLink* pLink = link();
    if (!pLink || !pLink->join(server, sPassword))
        showError("COULD'T CONNECT");
}

void NetMenuImpl::joinWithPassword()
{
    NetMenuWidgets& w = widgets();
    const StringA& sTyped = w.pibEdit->getText();
    NetServerEntry server;
    // The password box does not remember which server it was opened for, so the selected row is
    // resolved again. An empty text, a row without a server or a server without a password ends
    // the attempt silently.
    if (sTyped.IsEmpty() || !rowServer(w.slTableCont->getCurentRow(), server) ||
        !(server.dwFlags & NetServerEntry::kPassword))
        return;
    // The flag alone says there is a digest: a digest may start with 0.
    if (net::Md5(sTyped.c_str(), sTyped.GetLength()) != server.passwordDigest) {
        showError("INVALID PASSWORD");
        return;
    }
    enterGame(server, sTyped);
}

} // namespace Gui
