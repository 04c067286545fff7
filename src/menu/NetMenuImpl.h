#pragma once
#include "core/RefPtr.h"
#include "config/BriefingData.h"
#include "core/StringA.h"
#include "gui/Widget.h"
#include "menu/Favorites.h"
#include "menu/Framework.h"
#include "menu/NavalsDataBase.h"
#include "menu/NetBrowserLink.h"
#include "platform/os/HostLookup.h"

#include <sigc++/connection.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Gui {

class Button;
class Container;
class GenericContainer;
class Image;
class Label;
class ListContainer;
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
    // Where a finished look-up is reported: by default the main window's
    // message 0x401, which comes back through onHostResolved.
    void setLookupNotify(os::HostLookup::Notify notify) { m_lookupNotify = std::move(notify); }
    size_t pendingLookups() const noexcept { return m_lookups.size(); }
    // The profile folder the favourites file is kept in.
    static StringA profileFolder();

    const NavalsDataBase& navals() const noexcept { return m_navals; }
    // Read from the locale on the first list build when still empty.
    NavalsDataBase& navals() noexcept { return m_navals; }

    // Hosting page.
    struct NetMissionRecord {
        StringA sScript;
        BriefingData briefing;
        int32_t nId = -1;
    };
    static constexpr uint32_t kMaxShips = 12;
    static constexpr uint32_t kBrightHeader = 0xFF4C617D;
    static constexpr uint32_t kDimHeader = 0xCC293443;
    void setDefaults();
    void hostGame();
    void buildMissionList();
    void buildEnvironmentList();
    void addMission();
    void removeMission();
    void addAllMissions();
    void removeAllMissions();
    void showMissionInfo(const NetMissionRecord& mission, ListContainer& text, Image& picture);
    const std::vector<NetMissionRecord>& missions() const noexcept { return m_missions; }
    // Read from the program folder on the first list build when still empty.
    std::vector<NetMissionRecord>& missions() noexcept { return m_missions; }
    const std::vector<uint32_t>& chosenMissions() const noexcept { return m_chosenMissions; }
    const std::vector<StringA>& environments() const noexcept { return m_environments; }
    // The port box's value once checked (start.ini's port without the box).
    uint16_t hostedPort();
    // The rule box's value once checked (its text replaced by it).
    void checkRule(uint32_t nRule);

    // Ship choice.
    void buildNavalList();
    void addNaval();
    void removeNaval();
    void addAllNavals();
    void removeAllNavals();
    void selectNavalTarget(ListContainer* pList);
    void onGameModeChanged();
    void tintHeaders();
    uint32_t chosenShipCount() const;
    // The "ModalBackground" images over the add buttons and the ship list
    // that show while the choice is full.
    const std::vector<RefPtr<Image>>& shipOverlays() const noexcept { return m_shipOverlays; }
    const std::vector<int32_t>& playerShips() const noexcept { return m_playerShips; }
    const std::vector<int32_t>& botShips() const noexcept { return m_botShips; }

private:
    NetMenuWidgets& widgets() const;
    void connectClick(Button* pButton, void (NetMenuImpl::*handler)());
    // Fills a list with one label per text; a double click on an entry
    // selects it and runs the handler.
    void fillList(ListContainer& list, const std::vector<StringA>& texts, void (NetMenuImpl::*onDoubleClick)());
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
    void wireHostingPage();
    int32_t selectedGameMode() const;
    StringA missionLabel(const NetMissionRecord& mission) const;
    void fillEntry(ListContainer& list, uint32_t nEntry, const StringA& sText);
    void rebuildChosenMissions();
    std::vector<int32_t>& receivingChoice();
    void rebuildShipList(ListContainer& list, const std::vector<int32_t>& choice, int32_t nSelect);
    void applyShipCount();
    void buildShipOverlays();
    StringA shipLabel(int32_t nIndex) const;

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
    // One result area per pending host look-up.
    struct PendingLookup {
        Favorites::FavRec* pFavorite = nullptr;
        uintptr_t nHandle = 0;
        std::shared_ptr<os::HostLookupResult> pResult;
    };
    std::vector<PendingLookup> m_lookups;
    os::HostLookup::Notify m_lookupNotify;
    NavalsDataBase m_navals;
    std::vector<NetMissionRecord> m_missions;
    std::vector<uint32_t> m_chosenMissions;
    std::vector<StringA> m_environments;
    std::vector<int32_t> m_playerShips;
    std::vector<int32_t> m_botShips;
    ListContainer* m_pReceiving = nullptr;
    std::vector<RefPtr<Image>> m_shipOverlays;
    std::vector<sigc::connection> m_slots;
    bool m_bListening = false;
};

} // namespace Gui
