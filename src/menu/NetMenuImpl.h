#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "gui/Widget.h"
#include "menu/Favorites.h"
#include "menu/Framework.h"
#include "menu/NavalsDataBase.h"
#include "menu/NetBrowserLink.h"

#include <sigc++/connection.h>

#include <cstdint>
#include <vector>

namespace Gui {

class Container;
class GenericContainer;
class Label;
class NetMenu;
class NetMenuWidgets;

// Everything behind the network menu's widgets: the server browser, the
// favourite servers and the key handling. Main thread only.
class NetMenuImpl : public InputListener {
public:
    // Filter modes of the server list.
    static constexpr int32_t kLocalNetwork = 0;
    static constexpr int32_t kFavorites = 2;
    static constexpr float kSearchSeconds = 7.0f;
    static constexpr const char* kCellStyle = "NewMenu.LabelMidWhite";

    using Favorites = Gui::Favorites;

    // Calls the implementation's tick every frame it is drawn.
    class RWidget : public Widget {
    public:
        static RefPtr<RWidget> create(NetMenuImpl& owner);
        void render(Renderer& renderer) override;

    private:
        explicit RWidget(NetMenuImpl& owner) : m_pOwner(&owner) {}
        NetMenuImpl* m_pOwner;
    };

    explicit NetMenuImpl(NetMenu& owner);
    ~NetMenuImpl() override;
    NetMenuImpl(const NetMenuImpl&) = delete;
    NetMenuImpl& operator=(const NetMenuImpl&) = delete;

    RefPtr<Widget> root() const;
    void releaseRoot();
    // Binds, decorates and wires the record's widgets; once.
    void initialize();
    void onEnter();
    void onKey(int character) override;

    void setPendingMessage(const StringA& sText, const StringA& sDetail);
    StringA getMissionTitle(int32_t nMissionId) const;

    // Server browser.
    void refresh();
    void startSearch(int32_t nMode);
    void tick();
    void applyFilter();
    void showSelectedServer();
    void connectSelected();
    void joinServer(const NetServerEntry& server);
    void joinWithPassword();
    // The server of a row, in the current filter mode.
    bool rowServer(int32_t nRow, NetServerEntry& server) const;
    int32_t filterMode() const noexcept { return m_nShownMode; }
    float searchStartTime() const noexcept { return m_fSearchStart; }
    const StringA& searchText() const noexcept { return m_sSearchText; }

    // Favourite servers.
    void loadFavorites();
    bool saveFavorites();
    void addFavorite();
    void queryFavorites();
    void onHostResolved(uintptr_t nHandle, uint32_t dwStatus);
    Favorites& favorites() noexcept { return m_favorites; }
    // The profile folder the favourites file is kept in.
    static StringA profileFolder();

    const NavalsDataBase& navals() const noexcept { return m_navals; }

private:
    NetMenuWidgets& widgets() const;
    void wireHandlers();
    void buildSearchLabel();
    void prepareServerPage();
    void backToMainMenu();
    void onFilterShown();
    void showError(const StringA& sKey);

    // The server list.
    float measureRowHeight() const;
    void removeSearchLabel();
    void refreshTable(bool bSearching);
    void fillLocalRows(bool bSearching);
    void fillFavoriteRows();
    void showEmptyResult();
    void fillServerRow(uint32_t nRow, const NetServerEntry& server);
    void fillFavoriteRow(uint32_t nRow, const Favorites::FavRec& favorite);
    void setCell(uint32_t nRow, uint32_t nColumn, const StringA& sText, bool bJoinOnDoubleClick);
    void joinByAddress(const StringA& sAddress);
    void stepDots();
    void clearServerInfo();
    void showServerInfo(const NetServerEntry& server);
    void addInfoLine(GenericContainer& column, float fY, const char* pszKey, const StringA& sValue);
    void enterGame(const NetServerEntry& server, const StringA& sPassword);

    NetMenu* m_pOwner;
    NetBrowserLink* link() const { return NetBrowserLink::get(); }

    bool m_bPending = false;
    StringA m_sPendingText;
    StringA m_sPendingDetail;

    RefPtr<GenericContainer> m_root;
    RefPtr<GenericContainer> m_scTape;
    RefPtr<GenericContainer> m_slTape;
    RefPtr<GenericContainer> m_ftCont;
    RefPtr<GenericContainer> m_favCont;
    RefPtr<RWidget> m_rWidget;

    int32_t m_nShownMode = kLocalNetwork;
    float m_fSearchStart = 0.0f;
    StringA m_sSearchText;
    uint32_t m_nDotsCursor = 0;
    uint32_t m_nDotsCounter = 0;
    float m_fLastDotsStep = 0.0f;
    RefPtr<Label> m_searchLabel;
    std::vector<RefPtr<Widget>> m_infoLabels;

    Favorites m_favorites;
    NavalsDataBase m_navals;
    std::vector<sigc::connection> m_slots;
    bool m_bListening = false;
};

} // namespace Gui
