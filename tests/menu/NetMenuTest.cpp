// The network menu built by its page script on the game's skin: creation
// and its checks, the Escape cascade, the message left by a lost game, the
// server list over a network stand-in (search, timeout, rows, joining with
// and without a password), the favourites file and the ship descriptions.
#include "menu/NetMenu.h"
#include "menu/NetMenuImpl.h"
#include "menu/NetMenuWidgets.h"

#include "NetPageSupport.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TitlePagesFixture.h"

#include "../script/PythonTestSupport.h"

#include "config/FrameValues.h"
#include "config/ProfileManager.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "menu/NetHostRules.h"
#include "gui/DropBox.h"
#include "gui/ListContainer.h"
#include "platform/net/Md5.h"
#include "platform/os/PathResolver.h"
#include "platform/os/Random.h"
#include "core/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Gui::NetServerEntry;

// The network system as the menu sees it: servers that answered, and
// what the menu asked.
class BrowserStub : public Gui::NetBrowserLink {
public:
    void init() override { asked.push_back("init"); }
    // Only the flag is set and nothing goes into the asked list, so the list for a page entry
    // reads "init", "search" although the search peer was started as well. The tests watch the
    // flag instead, which endSearch clears.
    void startSearchPeer() override { searching = true; }
    void searchLocal() override { asked.push_back("search"); }
    void searchHost(const StringA& sHost) override { asked.push_back(std::string("ask ") + sHost.c_str()); }
    bool isSearching() const override { return searching; }
    void endSearch() override { searching = false; }
    int serverCount() const override { return int(servers.size()); }
    // An index outside the list answers false and leaves the entry as the caller passed it. The
    // sign is tested first because a negative number cast to size_t would become a huge one.
    bool server(int nIndex, NetServerEntry& entry) const override
    {
        if (nIndex < 0 || size_t(nIndex) >= servers.size())
            return false;
        entry = servers[size_t(nIndex)];
        return true;
    }
    // Hosts are matched by exact address text and the first match wins. Since the list is searched
    // on each call, a test can empty or refill it between two clicks and so change what an already
    // shown row finds.
    bool findServerByHost(const StringA& sHost, NetServerEntry& entry) const override
    {
        for (const NetServerEntry& server : servers)
            if (server.sAddress == sHost) {
                entry = server;
                return true;
            }
        return false;
    }
    void clearServers() override { servers.clear(); }
    bool host(const Gui::HostedGame& game) override
    {
        // The game is kept as a copy, so a test can read the rules, ships and missions that were
        // sent after the click has returned.
        hosted.push_back(game);
        return true;
    }
    // The same number for whatever file is asked about. Missions therefore get the id 77 in these
    // tests, and a server entry with nMissionId 77 counts as playing a known one.
    int32_t fileChecksum(const StringA&) const override { return 77; }
    bool join(const NetServerEntry& entry, const StringA& sPassword) override
    {
        joined.push_back(std::string(entry.sAddress.c_str()) + " " + sPassword.c_str());
        return joinWorks;
    }

    bool searching = false;
    bool joinWorks = true;
    std::vector<NetServerEntry> servers;
    std::vector<std::string> asked;
    std::vector<std::string> joined;
    std::vector<Gui::HostedGame> hosted;
};

// Builds an answer with the values the row tests expect: mode 1 is shown as "TDM" and ping 12 as
// "12". Fields not set here keep the entry's own defaults, and a test sets the ones it needs
// afterwards.
NetServerEntry Server(const char* pszAddress, const char* pszName, uint32_t nPlayers, uint32_t nMax)
{
    NetServerEntry server;
    server.sAddress = pszAddress;
    server.sName = pszName;
    server.nPlayers = nPlayers;
    server.nMaxPlayers = nMax;
    server.nGameMode = 1;
    server.nPing = 12;
    return server;
}

// Sets up the pages with the stub as the menu's network and a clock that moves only by hand. The
// menu, its widgets and the network link are reached through globals or singletons, so what SetUp
// installs TearDown has to take away again before the next test.
class NetMenuPage : public titlepages::TitlePages {
protected:
    void SetUp() override
    {
        // The interpreter must run before the script namespace can be fetched, and that namespace
        // must be prepared before TitlePages::SetUp runs the page scripts, which expect to find
        // "_hud" in it.
        scripttest::StartPython();
        // "_hud" as the program gives it to page scripts.
        boost::python::object ns = scripttest::ScriptNamespace();
        netpages::PreparePageNamespace(ns);
        // The link is in place before the pages are built, so the menu finds the stub from its
        // first call on.
        Gui::NetBrowserLink::set(&m_browser);
        CurrentFrame().fRealTime = 100.0f;
        // A fatal failure inside a called function only leaves that function. The wrapper makes
        // SetUp stop as well, so the checks below do not run on half-built pages.
        ASSERT_NO_FATAL_FAILURE(TitlePages::SetUp());
        ASSERT_NE(Fw().getNetMenu(), nullptr);
        ASSERT_TRUE(Fw().getNetMenu()->isCreated()) << "the page script ran on the first set-up";
    }
    // The pages go first, while the link and the widgets still exist. The link is then reset
    // because m_browser is a member of the fixture and dies with it, and the widget singleton is
    // emptied because it outlives the test and would carry this page's widgets into the next one.
    void TearDown() override
    {
        TitlePages::TearDown();
        Gui::NetBrowserLink::set(nullptr);
        Gui::NetMenuWidgets::instance().clear();
        CProfileManager::DestroyInstance();
    }
    // Dereferences without a check of its own and relies on SetUp having asserted that the menu
    // exists.
    static Gui::NetMenu& Menu() { return *Fw().getNetMenu(); }
    static Gui::NetMenuImpl& Impl() { return Menu().impl(); }
    static Gui::NetMenuWidgets& W() { return Gui::NetMenuWidgets::instance(); }
    // 27 is the key code of Escape. It goes through the framework's key handler, so the test also
    // covers which screen gets the key.
    static void Escape() { Fw().onKeyPress(27); }
    // The texts of a row's cells.
    static std::vector<std::string> Row(uint32_t nRow)
    {
        // One string is returned per column, whatever the cells hold: a missing cell or one
        // without a label gives an empty string, and if a cell has several labels the last one
        // counts. Comparing with a full list therefore checks the number of columns too.
        std::vector<std::string> texts;
        for (uint32_t c = 0; c < W().slTableCont->getColCount(); ++c) {
            Gui::GenericContainer* pCell = W().slTableCont->getEntryCont(nRow, c);
            std::string text;
            if (pCell)
                for (uint32_t i = 0; i < pCell->getNumChilds(); ++i)
                    if (auto* pLabel = dynamic_cast<Gui::Label*>(pCell->getChild(i)))
                        text = pLabel->shownText().c_str();
            texts.push_back(text);
        }
        return texts;
    }
    // Runs frames until the search has timed out.
    void PassSearch()
    {
        // The clock is moved one second past the limit, and a single tick then sees the search as
        // over, without any real waiting. The rows are filled from whatever the stub holds at that
        // moment, so servers must be set before this is called.
        CurrentFrame().fRealTime += Gui::NetMenuImpl::kSearchSeconds + 1.0f;
        Impl().tick();
    }

    BrowserStub m_browser;
};

TEST_F(NetMenuPage, TheMainMenusNetworkButtonOpensThePageOnItsServerListAndSearches)
{
    Fw().setupNetMenu();
    EXPECT_TRUE(Fw().isRoot(W().root.get()));
    EXPECT_TRUE(W().ftLAN->isDown()) << "the local network filter";
    EXPECT_FALSE(W().ftFavorites->isDown()) << "the page script keeps the two filters apart";
    // The whole list is compared, so a second search or a question to a single host on entry would
    // fail here.
    EXPECT_EQ(m_browser.asked, (std::vector<std::string>{"init", "search"}));
    EXPECT_TRUE(m_browser.searching);
    EXPECT_GT(W().slTableCont->getDefaultEntryHeight(), 0.0f) << "rows as tall as a line of text";

    // Nobody answers within the search time.
    PassSearch();
    EXPECT_FALSE(m_browser.searching) << "the search peer is let go";
    // The notice takes up a table row of its own, so a row count of one does not by itself mean
    // that a server was found. The ASSERT guards the read of row 0 that follows.
    ASSERT_EQ(W().slTableCont->getRowCount(), 1u);
    EXPECT_EQ(Row(0)[0], "NO SERVERS FOUND");
}

TEST_F(NetMenuPage, CreationFailsWhileThePageLeavesAMemberEmptyAndCanRunAgain)
{
    // A separate menu object, because the one from the fixture is already created and could not
    // show a failed creation.
    Gui::NetMenu fresh;
    EXPECT_EQ(fresh.getRoot().Get(), nullptr);
    // The page leaves a member the engine never uses empty.
    scripttest::ExpectScript("import routines\n"
                             "routines.realExecGui = routines.execGui\n"
                             "def leaveOne(name):\n"
                             "    page = routines.realExecGui(name)\n"
                             "    page['page'].errBBt = None\n"
                             "    return page\n"
                             "routines.execGui = leaveOne\n");
    EXPECT_FALSE(fresh.create());
    EXPECT_FALSE(fresh.isCreated());
    // The module stays loaded in the interpreter, so the wrapped function would also serve pages
    // built later. The checks above are EXPECT and not ASSERT, so a failure there still reaches
    // this restoring step.
    scripttest::ExpectScript("import routines\nroutines.execGui = routines.realExecGui\n");
    EXPECT_TRUE(fresh.create()) << "a later run that fills every member";
    EXPECT_TRUE(fresh.isCreated());
    EXPECT_TRUE(fresh.create()) << "once created it stays so";
    EXPECT_EQ(fresh.getMissionTitle(-1), StringA());
}

TEST_F(NetMenuPage, EscapeClosesOneBoxAtATimeThenLeavesForTheMainMenu)
{
    Fw().setupNetMenu();
    // Both boxes are opened at once to show the order in which Escape takes them: first the filter
    // box, then the error box, and only with neither open the page itself.
    W().ftCont->show();
    W().errBCont->show();
    Escape();
    EXPECT_FALSE(W().ftCont->visibleFlag());
    EXPECT_TRUE(W().errBCont->visibleFlag()) << "only the filter box";
    Escape();
    EXPECT_FALSE(W().errBCont->visibleFlag());
    EXPECT_TRUE(Fw().isRoot(W().root.get()));
    Escape();
    EXPECT_TRUE(m_link.mainMenuShown) << "back to the main menu";
    // Another screen's Escape is not the menu's.
    W().errBCont->show();
    // The main menu is on screen by now, so the key must leave the network page's box open
    // although the widget still exists.
    Escape();
    EXPECT_TRUE(W().errBCont->visibleFlag());
}

TEST_F(NetMenuPage, ALostGamesMessageShowsOnceOnTheNextEntry)
{
    // The message is handed over before the page is entered. The menu has to keep it until
    // setupNetMenu and drop it once shown.
    Menu().setPendingMessage("Server disconnected", "");
    Fw().setupNetMenu();
    EXPECT_TRUE(W().errBCont->visibleFlag());
    EXPECT_STREQ(W().errBLbl->getText().c_str(), "Server disconnected");
    // The box is closed by hand before the second entry, so that if it is visible afterwards, that
    // entry must have opened it.
    W().errBCont->hide();
    Fw().setupNetMenu();
    EXPECT_FALSE(W().errBCont->visibleFlag()) << "shown once";
}

TEST_F(NetMenuPage, FoundServersFillTheRowsAndTheSelectedOneShowsItsRules)
{
    Fw().setupNetMenu();
    NetServerEntry open = Server("127.0.0.1", "Harbour", 2, 8);
    // These two fields show up in the rules beside the table: 5 becomes "RESPAWN TIME: 5 seconds",
    // while limits left unset read as 0.
    open.nRespawnTime = 5;
    open.dwFlags = NetServerEntry::kInfiniteAmmo;
    // It plays the shipped mission (the stub's checksum of every briefing).
    open.nMissionId = 77;
    // The second server is full, 4 of 4, for the refusal further down. Its mission id is left at
    // the default, which serves the check that an unknown mission does not change the text.
    m_browser.servers = {open, Server("127.0.0.2", "Full house", 4, 4)};
    // A server name of 32 bytes without an end comes cut to its field.
    m_browser.servers[1].sName = StringA(std::string(32, 'N').c_str());
    PassSearch();
    ASSERT_EQ(W().slTableCont->getRowCount(), 2u);
    // The columns are name, mode, players of maximum, and ping: 2 and 8 become "2/8".
    EXPECT_EQ(Row(0), (std::vector<std::string>{"Harbour", "TDM", "2/8", "12"}));
    EXPECT_EQ(Row(1)[0], std::string(32, 'N'));
    W().slTableCont->selectRow(0);
    Impl().showSelectedServer();
    std::vector<std::string> left;
    for (uint32_t i = 0; i < W().slSiLeftCont->getNumChilds(); ++i)
        if (auto* pLabel = dynamic_cast<Gui::Label*>(W().slSiLeftCont->getChild(i)))
            left.push_back(pLabel->getText().c_str());
    // The labels are collected in child order, so both the wording and the order of the lines are
    // fixed here.
    EXPECT_EQ(left, (std::vector<std::string>{"IP ADDRESS: 127.0.0.1", "PORT: 32123", "RESPAWN TIME: 5 seconds",
                                              "MAX DEATHS: 0", "MAX FRAGS: 0", "MAP TIME: 0 minutes"}));
    // Beside its rules, its mission's text as the hosting page shows it.
    ASSERT_EQ(W().slMiWin->getEntriesCount(), 1u);
    Gui::GenericContainer* pText = W().slMiWin->getEntryCont(0);
    ASSERT_NE(pText, nullptr);
    // The text may be spread over several labels, so they are joined before the search. Only the
    // word "LOCATION" is looked for, which leaves the wording of the shipped briefing free to
    // change.
    std::string sMissionText;
    for (uint32_t i = 0; i < pText->getNumChilds(); ++i)
        if (auto* pLabel = dynamic_cast<Gui::Label*>(pText->getChild(i)))
            sMissionText += pLabel->getText().c_str();
    EXPECT_NE(sMissionText.find("LOCATION"), std::string::npos) << sMissionText;
    // A server whose mission this copy does not know leaves it as it was.
    W().slTableCont->selectRow(1);
    Impl().showSelectedServer();
    EXPECT_EQ(W().slMiWin->getEntriesCount(), 1u);
    // Joining: the full one is refused, the open one joined without password.
    W().slTableCont->selectRow(1);
    W().slConnectBt->signalClick.emit();
    EXPECT_TRUE(W().errBCont->visibleFlag());
    EXPECT_STREQ(W().errBLbl->getText().c_str(), "SERVER FULL");
    // The refusal comes before the network is touched: with 4 of 4 players the stub's join is not
    // called at all.
    EXPECT_TRUE(m_browser.joined.empty());
    W().slTableCont->selectRow(0);
    W().slConnectBt->signalClick.emit();
    EXPECT_EQ(m_browser.joined, (std::vector<std::string>{"127.0.0.1 "}));
    // From here the stub still records the attempt but answers false, which stands for a
    // connection that fails after the menu's own checks have passed.
    m_browser.joinWorks = false;
    W().errBCont->hide();
    W().slConnectBt->signalClick.emit();
    EXPECT_STREQ(W().errBLbl->getText().c_str(), "COULDN'T CONNECT") << "the dictionary's text for the key";
}

TEST_F(NetMenuPage, ARowDoubleClickedAfterANewSearchJoinsByItsAddress)
{
    Fw().setupNetMenu();
    m_browser.servers = {Server("127.0.0.1", "Harbour", 0, 8)};
    PassSearch();
    Gui::GenericContainer* pCell = W().slTableCont->getEntryCont(0, 0);
    ASSERT_NE(pCell, nullptr);
    // The reference keeps the cell alive should the table drop it, so its signal can still be sent
    // later in the test.
    RefPtr<Gui::GenericContainer> heldCell(pCell);
    // A new search forgets the found servers; the shown row stays.
    m_browser.servers.clear();
    // The cell has to look its server up by address at the time of the click. If it remembered an
    // index or an entry from the old search, it would join here although the list is empty.
    heldCell->signalDoubleClick.emit();
    EXPECT_TRUE(m_browser.joined.empty()) << "no server at that address now";
    m_browser.servers = {Server("127.0.0.1", "Harbour", 0, 8)};
    heldCell->signalDoubleClick.emit();
    EXPECT_EQ(m_browser.joined, (std::vector<std::string>{"127.0.0.1 "}));
}

TEST_F(NetMenuPage, APasswordIsAskedBeforeTheFullCheckAndItsDigestComparedWhole)
{
    Fw().setupNetMenu();
    // Passwords whose digest starts with a zero byte are taken like any other.
    std::string zeroLead;
    // About one digest in 256 begins with a zero byte, so the loop usually ends after a few
    // hundred candidates. Such a digest looks empty to anything that treats it as text, and a
    // comparison that stopped at the zero would accept other passwords with the same first byte.
    for (int i = 0; zeroLead.empty(); ++i) {
        const std::string candidate = "pass" + std::to_string(i);
        if (net::Md5(candidate.data(), candidate.size())[0] == 0)
            zeroLead = candidate;
    }
    // The server is full as well as locked, 8 of 8. That makes the order of the two checks
    // visible: the password box must open and "SERVER FULL" must not appear.
    NetServerEntry locked = Server("127.0.0.1", "Locked", 8, 8);
    locked.dwFlags = NetServerEntry::kPassword;
    locked.passwordDigest = net::Md5(zeroLead.data(), zeroLead.size());
    m_browser.servers = {locked};
    PassSearch();
    W().slTableCont->selectRow(0);
    W().slConnectBt->signalClick.emit();
    EXPECT_TRUE(W().pibCont->visibleFlag()) << "the password box, though the server is full";
    EXPECT_FALSE(W().errBCont->visibleFlag());

    W().pibOkBt->signalClick.emit();
    EXPECT_TRUE(m_browser.joined.empty()) << "an empty box does nothing";
    EXPECT_FALSE(W().errBCont->visibleFlag());
    // A wrong password gets the error text and no join is attempted: the menu compares the MD5
    // digests itself before calling the network.
    W().pibEdit->setText("wrong");
    W().pibOkBt->signalClick.emit();
    EXPECT_STREQ(W().errBLbl->getText().c_str(), "INVALID PASSWORD");
    EXPECT_TRUE(m_browser.joined.empty());
    W().pibEdit->setText(zeroLead.c_str());
    W().pibOkBt->signalClick.emit();
    // The password is passed on as typed, not as its digest, and the join is made although the
    // server shows 8 of 8 players.
    EXPECT_EQ(m_browser.joined, (std::vector<std::string>{"127.0.0.1 " + zeroLead}));
}

TEST_F(NetMenuPage, AFavouriteIsStoredTrimmedOnceAndWrittenBeforeAnyAnswer)
{
    // The notice of a finished look-up is thrown away. The look-up therefore stays pending however
    // fast the worker is, and the count of 1 below does not depend on timing.
    Impl().setLookupNotify([](uintptr_t, uint32_t) {});
    Fw().setupNetMenu();
    const StringA sFile = Gui::NetMenuImpl::profileFolder() + Gui::Favorites::kFileName;
    const std::filesystem::path file = os::ResolvePath(sFile.View());
    W().favEdit->setText(" host.example \t");
    W().favAddBt->signalClick.emit();
    // The same host without the blanks. Both entries trim to "host.example", so the second click
    // must add neither a favourite nor a look-up.
    W().favEdit->setText("host.example");
    W().favAddBt->signalClick.emit();
    ASSERT_EQ(Impl().favorites().favorite.GetSize(), 1u);
    EXPECT_STREQ(Impl().favorites().favorite.begin()->addr.c_str(), "host.example");
    ASSERT_TRUE(std::filesystem::exists(file)) << "written at once";
    EXPECT_NE(testsupport::readFile(file).find("<addr>host.example</addr>"), std::string::npos);
    EXPECT_EQ(Impl().pendingLookups(), 1u) << "an unnamed favourite is looked up first";
    EXPECT_EQ(std::count(m_browser.asked.begin(), m_browser.asked.end(), "ask host.example"), 0);

    // In favourites mode the answering server's name is taken and saved.
    W().ftLAN->signalClick.emit();
    ASSERT_FALSE(W().ftLAN->isDown());
    // The address equals the favourite's, which is how the answer is matched to it. The favourite
    // had no name yet, so "Renamed" is both shown in the row and written to the file.
    m_browser.servers = {Server("host.example", "Renamed", 1, 8)};
    PassSearch();
    EXPECT_EQ(Row(0)[0], "Renamed");
    EXPECT_NE(testsupport::readFile(file).find("<name>Renamed</name>"), std::string::npos);
    // Read back by a menu of its own.
    Gui::Favorites read;
    read.load(Gui::NetMenuImpl::profileFolder());
    ASSERT_EQ(read.favorite.GetSize(), 1u);
    EXPECT_STREQ(read.favorite.begin()->name.c_str(), "Renamed");
}

TEST_F(NetMenuPage, FavouritesAreLookedUpOffTheMainThreadEachIntoItsOwnResult)
{
    // Shared with the workers, which may outlive the test's frame.
    struct Finished {
        // Guards the list, because look-ups report from their own threads while the main thread
        // polls the size.
        std::mutex guard;
        std::vector<std::pair<uintptr_t, uint32_t>> list;
    };
    const auto shared = std::make_shared<Finished>();
    // The shared pointer is captured by value, so a worker that finishes late still has a list to
    // write to. The callback only notes the handle and status. The answers are applied later by
    // calling onHostResolved on the main thread.
    Impl().setLookupNotify([shared](uintptr_t nHandle, uint32_t dwStatus) {
        const std::lock_guard<std::mutex> lock(shared->guard);
        shared->list.emplace_back(nHandle, dwStatus);
    });
    Fw().setupNetMenu();
    // Starts from an empty list, so favourites that may have been loaded from the profile cannot
    // disturb the exact comparison of rows.
    Impl().favorites().favorite.Clear();
    // One name that resolves, one numeric address, and one name that must fail: the top-level
    // domain "invalid" is reserved and does not resolve.
    for (const char* pszHost : {"localhost", "127.0.0.1", "no-such-host.invalid"}) {
        W().favEdit->setText(pszHost);
        W().favAddBt->signalClick.emit();
    }
    EXPECT_EQ(Impl().pendingLookups(), 3u);
    const auto finishedCount = [&] {
        const std::lock_guard<std::mutex> lock(shared->guard);
        return shared->list.size();
    };
    // The wait is bounded so that a stuck look-up fails the test after 20 seconds and does not
    // hang it. A steady clock is used because it does not jump when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (finishedCount() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(finishedCount(), 3u);
    // The lock is not taken here because all three workers have already reported and nothing more
    // is added.
    const std::vector<std::pair<uintptr_t, uint32_t>> finished = shared->list;
    // Handled last to first: each look-up kept its own answer.
    for (auto it = finished.rbegin(); it != finished.rend(); ++it)
        Impl().onHostResolved(it->first, it->second);
    EXPECT_EQ(Impl().pendingLookups(), 0u);
    std::vector<std::string> rows;
    for (const Gui::Favorites::FavRec& favorite : Impl().favorites().favorite)
        rows.push_back(std::string(favorite.addr.c_str()) + "|" + favorite.name.c_str());
    EXPECT_EQ(rows, (std::vector<std::string>{"127.0.0.1|127.0.0.1", "127.0.0.1|127.0.0.1", "no-such-host.invalid|"}));
    EXPECT_EQ(std::count(m_browser.asked.begin(), m_browser.asked.end(), "ask 127.0.0.1"), 2)
        << "each resolved favourite is asked at its address";
    const StringA sFile = Gui::NetMenuImpl::profileFolder() + Gui::Favorites::kFileName;
    EXPECT_NE(testsupport::readFile(os::ResolvePath(sFile.View())).find("<name>127.0.0.1</name>"), std::string::npos);

    // A completion for a look-up no longer pending changes nothing.
    Impl().favorites().favorite.begin()->name = "Kept";
    // The handle has been used up by the first call. Handling it again would otherwise overwrite
    // "Kept" with the address.
    Impl().onHostResolved(finished.front().first, finished.front().second);
    EXPECT_STREQ(Impl().favorites().favorite.begin()->name.c_str(), "Kept");
    // Named favourites are asked at once on the next query.
    m_browser.asked.clear();
    Impl().queryFavorites();
    // The name decides the path: the two named favourites are asked directly, while the one with
    // the empty name goes through a look-up first, which leaves one pending.
    EXPECT_EQ(std::count(m_browser.asked.begin(), m_browser.asked.end(), "ask 127.0.0.1"), 2);
    EXPECT_EQ(Impl().pendingLookups(), 1u) << "the unresolved one is looked up again";
}

TEST(NavalsDataBase, IdsAreHeldInLowerCaseAndFoundWhateverTheirCase)
{
    testsupport::TempDir dir;
    // Two records share an id apart from case, and the last has neither name nor description. All
    // three must be kept, so loading neither merges duplicates nor drops incomplete records.
    const auto path = dir.write("NavalsDescription.xml",
                                "<root><record><id>ELCO</id><name>Elco</name><description>fast</description></record>"
                                "<record><id>elco</id><name>second</name></record>"
                                "<record><id>U995</id></record></root>");
    Gui::NavalsDataBase navals;
    navals.loadFromFile(path.string().c_str());
    ASSERT_EQ(navals.size(), 3u);
    EXPECT_STREQ(navals[0].id.c_str(), "elco");
    EXPECT_STREQ(navals[2].id.c_str(), "u995");
    EXPECT_TRUE(navals[2].name.IsEmpty());
    ASSERT_NE(navals.findById("Elco"), nullptr);
    EXPECT_STREQ(navals.findById("Elco")->name.c_str(), "Elco") << "the first of two";
    // The address is compared, so the search must return the stored record itself and not a copy.
    EXPECT_EQ(navals.findById("u995"), &navals[2]);
    EXPECT_EQ(navals.findById("pt109"), nullptr);
    // Loading replaces what was there: a file that does not exist leaves the list empty, not with
    // the three earlier records.
    navals.loadFromFile((dir.str() + "/missing.xml").c_str());
    EXPECT_EQ(navals.size(), 0u);
}

// The hosting page and the respawn screen offer the records of the shipped
// file; a game spawns the ship of an id from NAVALS/<id>/def.xml. So every
// id offered must name a shipped vessel, and every shipped vessel be offered.
TEST(NavalsDataBase, TheShippedFileOffersEveryShippedVesselAndNothingElse)
{
    std::string root = std::getenv("KORVANE_TEST_DATA");
    // The variable must be set and hold a path with "/tests/" in it. Everything from the last such
    // part on is cut, so "/work/tests/data" leaves "/work".
    root.erase(root.rfind("/tests/"));
    const std::filesystem::path gamedata = std::filesystem::path(root) / "gamedata";
    Gui::NavalsDataBase navals;
    navals.loadFromFile((gamedata / "LOCALE/en" / Gui::NavalsDataBase::kFileName).string().c_str());
    // Sets make the comparison independent of the order in the file and of the order in which the
    // directory is read.
    std::set<std::string> offered;
    for (uint32_t i = 0; i < navals.size(); ++i) {
        offered.insert(navals[i].id.c_str());
        EXPECT_FALSE(navals[i].name.IsEmpty()) << navals[i].id.c_str();
        EXPECT_FALSE(navals[i].description.IsEmpty()) << navals[i].id.c_str();
    }
    std::set<std::string> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(gamedata / "NAVALS"))
        if (std::filesystem::exists(entry.path() / "def.xml")) {
            std::string id = entry.path().filename().string();
            // Ids are held in lower case after loading, so the folder names are lowered to match.
            // The parameter is an unsigned char because tolower is undefined for negative values.
            std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            shipped.insert(id);
        }
    EXPECT_EQ(offered, shipped);
    // Two empty sets would also be equal. Naming two ids makes the test fail if neither side found
    // anything.
    for (const char* id : {"sboat", "escort"})
        EXPECT_EQ(offered.count(id), 1u) << id;
}

} // namespace

namespace {

TEST(NetHostRules, RuleBoxesClampEnvironmentsSortShipsAreSentOnceAndBotsTakeConnections)
{
    using namespace Gui::NetHostRules;
    // The second and third numbers of a rule are its inclusive bounds and the fourth is the value
    // for an empty box: "20" is cut to 16, "0" is raised to 1 and "" gives 999. 4294967295 must
    // end at the upper bound 9999. Read into 32 signed bits it would wrap to -1 and end at 0.
    const struct {
        const char* text;
        Rule rule;
        int32_t expected;
    } rules[] = {
        {"20", {2, 1, 16, 16}, 16},           {"", {5, 1, 99999, 999}, 999},
        {"0", {4, 1, 9999, 120}, 1},          {"4294967295", {4, 0, 9999, 0}, 9999},
        {"7", {2, 0, 15, 0}, 7},
    };
    for (const auto& row : rules)
        EXPECT_EQ(checkedValue(row.text, row.rule), row.expected) << row.text;

    // The three known names get a fixed order that is not alphabetical, sunset, snow, storm, and a
    // name outside it goes to the end.
    std::vector<StringA> names{"mp_storm", "mp_snow", "mp_sunset", "mp_x"};
    orderEnvironments(names);
    EXPECT_EQ(names, (std::vector<StringA>{"mp_sunset", "mp_snow", "mp_storm", "mp_x"}));

    // Ships are listed in order of first use, players before bots: indexes 1, 0 and 2 give u995,
    // elco and transport. Both lists are then rewritten to positions in that result, so old 1
    // becomes 0 and old 0 becomes 1, which turns the players' {1, 1, 0} into {0, 0, 1}.
    std::vector<int32_t> players{1, 1, 0}, bots{1, 2};
    const std::vector<StringA> ids{"elco", "u995", "transport"};
    EXPECT_EQ(distinctShips(players, bots, ids), (std::vector<StringA>{"u995", "elco", "transport"}));
    EXPECT_EQ(players, (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(bots, (std::vector<int32_t>{0, 2}));

    EXPECT_EQ(connectionLimit(16, 4), 12u);
    // More bots than places must give 0. The result is unsigned, so a plain 3 - 5 would wrap to a
    // huge number.
    EXPECT_EQ(connectionLimit(3, 5), 0u);
}

TEST_F(NetMenuPage, TheShipChoiceCountsBothListsInThePlayersAgainstBotsModeAndStopsAtTwelve)
{
    Fw().setupNetMenu();
    ASSERT_GE(Impl().navals().size(), 3u) << "the shipped descriptions";
    EXPECT_EQ(Impl().playerShips(), std::vector<int32_t>{0}) << "the first ship for players";
    EXPECT_EQ(Impl().botShips(), std::vector<int32_t>{0}) << "and for bots";
    // Adding all ends, with every ship chosen once.
    W().scNsAllToRight->signalClick.emit();
    EXPECT_EQ(Impl().playerShips().size(), size_t(Impl().navals().size()));
    W().scNsAllToLeft->signalClick.emit();
    EXPECT_EQ(Impl().playerShips(), std::vector<int32_t>{0}) << "the first ship stays";

    W().scSoGameModeType->selEntry(2);
    // A colour that is neither of the two expected ones is set first, so the next check can only
    // pass if selecting the target really writes the header's colour.
    W().scNsRightHeaderTopImg->setColor(0u);
    Impl().selectNavalTarget(W().scNsRightLC.get());
    EXPECT_EQ(W().scNsRightHeaderTopImg->getColor(), Gui::NetMenuImpl::kBrightHeader);
    EXPECT_EQ(W().scNsRightHeaderBottomImg->getColor(), Gui::NetMenuImpl::kDimHeader);
    // Mode 2 counts both lists: one ship for the players and one for the bots make 2 of 12.
    EXPECT_STREQ(W().scNsAddedLbl->getText().c_str(), "2/12");
    Impl().selectNavalTarget(W().scNsRightBottomLC.get());
    EXPECT_EQ(W().scNsRightHeaderTopImg->getColor(), Gui::NetMenuImpl::kDimHeader);
    EXPECT_EQ(W().scNsRightHeaderBottomImg->getColor(), Gui::NetMenuImpl::kBrightHeader);
}

TEST_F(NetMenuPage, AFullChoiceShowsTwelveOfTwelveBlocksAddingAndCoversTheButtonsAndTheList)
{
    Fw().setupNetMenu();
    // More ship types than the game ships: eight players' and four bots'.
    Gui::NavalsDataBase& navals = Impl().navals();
    // Added straight to the database, bypassing the file, until there are eight types. The page
    // does not notice this by itself, so buildNavalList has to run afterwards.
    while (navals.size() < 8) {
        Gui::NavalRecord extra;
        extra.id = StringA("boat") + StringA(std::to_string(navals.size()).c_str());
        navals.record.Add(extra);
    }
    Impl().buildNavalList();
    ASSERT_EQ(Impl().shipOverlays().size(), 3u);
    // Both lists already hold ship 0, so the loops begin at 1: seven more give the players eight,
    // three more give the bots four. The target must be selected first, since the same add button
    // serves both lists.
    const auto chooseEightAndFour = [] {
        Impl().selectNavalTarget(W().scNsRightLC.get());
        for (uint32_t i = 1; i < 8; ++i) {
            W().scNsLeftLC->selEntry(i);
            W().scNsToRight->signalClick.emit();
        }
        Impl().selectNavalTarget(W().scNsRightBottomLC.get());
        for (uint32_t i = 1; i < 4; ++i) {
            W().scNsLeftLC->selEntry(i);
            W().scNsToRight->signalClick.emit();
        }
    };
    // Outside the players-against-bots mode the bots' ships do not count.
    ASSERT_EQ(W().scSoGameModeType->getCurentEntryIdx(), 0);
    chooseEightAndFour();
    EXPECT_EQ(Impl().botShips().size(), 4u);
    // The bots hold four ships, yet only the players' eight are counted in mode 0, so there is
    // still room and nothing is covered.
    EXPECT_STREQ(W().scNsAddedLbl->getText().c_str(), "8/12");
    EXPECT_TRUE(W().scNsToRight->isPickable());
    EXPECT_TRUE(W().scNsAllToRight->isPickable());
    EXPECT_TRUE(W().scNsLeftLC->isPickable());
    for (const RefPtr<Gui::Image>& overlay : Impl().shipOverlays())
        EXPECT_FALSE(overlay->visibleFlag());
    // A new mode cuts both choices to their first ship.
    W().scSoGameModeType->selEntry(2);
    EXPECT_EQ(Impl().playerShips(), std::vector<int32_t>{0});
    EXPECT_EQ(Impl().botShips(), std::vector<int32_t>{0});
    EXPECT_STREQ(W().scNsAddedLbl->getText().c_str(), "2/12");
    chooseEightAndFour();
    // The same clicks as before now count together, 8 + 4 = 12, and reach the limit. That closes
    // the two add buttons and the ship list.
    EXPECT_STREQ(W().scNsAddedLbl->getText().c_str(), "12/12");
    EXPECT_FALSE(W().scNsToRight->isPickable());
    EXPECT_FALSE(W().scNsAllToRight->isPickable());
    EXPECT_FALSE(W().scNsLeftLC->isPickable());
    for (const RefPtr<Gui::Image>& overlay : Impl().shipOverlays())
        EXPECT_TRUE(overlay->visibleFlag()) << "a full choice is covered";
    // The button keeps its own face under the overlay.
    auto* pFace = dynamic_cast<Gui::GenericContainer*>(W().scNsToRight->getChild());
    ASSERT_NE(pFace, nullptr);
    bool bLabel = false;
    for (uint32_t i = 0; i < pFace->getNumChilds(); ++i)
        bLabel = bLabel || dynamic_cast<Gui::Label*>(pFace->getChild(i)) != nullptr;
    EXPECT_TRUE(bLabel);

    // One ship less opens the choice again.
    W().scNsToLeft->signalClick.emit();
    EXPECT_STREQ(W().scNsAddedLbl->getText().c_str(), "11/12");
    EXPECT_TRUE(W().scNsToRight->isPickable());
    for (const RefPtr<Gui::Image>& overlay : Impl().shipOverlays())
        EXPECT_FALSE(overlay->visibleFlag());
}

TEST_F(NetMenuPage, WithThreeShipsAddingAllChoosesEachOnceInARandomOrderAndEnds)
{
    Fw().setupNetMenu();
    Gui::NavalsDataBase& navals = Impl().navals();
    ASSERT_GE(navals.size(), 3u);
    // Cut to three types so that the sorted result can be compared exactly and stays far below the
    // limit of twelve.
    navals.record.SetSize(3);
    std::set<std::vector<int32_t>> orders;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        // A fixed seed for each round makes the drawn orders repeatable from run to run.
        os::Random::Seed(seed);
        Impl().buildNavalList();
        W().scNsLeftLC->selEntry(1);
        W().scNsAllToRight->signalClick.emit();
        std::vector<int32_t> chosen = Impl().playerShips();
        // The order is stored before sorting. The sorted copy then shows that each ship was chosen
        // exactly once.
        orders.insert(chosen);
        std::sort(chosen.begin(), chosen.end());
        EXPECT_EQ(chosen, (std::vector<int32_t>{0, 1, 2})) << "seed " << seed;
        EXPECT_EQ(W().scNsRightLC->getEntriesCount(), 3u);
        EXPECT_EQ(W().scNsLeftLC->getCurrentEntryIdx(), 1) << "the ship selected before";
        EXPECT_STREQ(W().scNsAddedLbl->getText().c_str(), "3/12");
    }
    // One seed could happen to give the plain order, so the test only asks for at least two
    // different orders among the eight.
    EXPECT_GT(orders.size(), 1u) << "the order is drawn";
    // The generator is shared by the whole program, so it is left at a known seed for later tests.
    os::Random::Seed(1);
}

// The hosting page's mission list over a program folder of the test's own.
class NetMenuMissions : public NetMenuPage {
protected:
    // Rebuilds only the mission list, with the program folder pointed at the temporary one for
    // that time. The global is put back at the end because other code reads it as well, and the
    // old missions are cleared so that the checks see only the files of the test.
    void Rebuild()
    {
        const StringA sProgram = ProgramFolder;
        ProgramFolder = StringA((m_folder.str() + "/").c_str());
        Impl().missions().clear();
        Impl().buildMissionList();
        ProgramFolder = sProgram;
    }
    // Gives the first label's text, or an empty string if the entry is missing or has no label.
    static std::string EntryText(Gui::ListContainer& list, uint32_t nEntry)
    {
        Gui::GenericContainer* pEntry = list.getEntryCont(nEntry);
        for (uint32_t i = 0; pEntry && i < pEntry->getNumChilds(); ++i)
            if (auto* pLabel = dynamic_cast<Gui::Label*>(pEntry->getChild(i)))
                return pLabel->getText().c_str();
        return {};
    }

    testsupport::TempDir m_folder;
};

TEST_F(NetMenuMissions, WithoutMissionFilesTheListSaysSoNothingIsChosenAndHostingSendsNone)
{
    Fw().setupNetMenu();
    // Shows that missions were chosen before, so the empty choice after Rebuild is its doing and
    // not simply the starting state.
    ASSERT_FALSE(Impl().chosenMissions().empty()) << "the shipped missions first";
    Rebuild();
    ASSERT_EQ(W().scMsLeftListBox->getEntriesCount(), 1u);
    EXPECT_EQ(EntryText(*W().scMsLeftListBox.get(), 0), " NO AVAILABLE NET MISSIONS");
    EXPECT_EQ(W().scMsLeftListBox->getCurrentEntryIdx(), 0);
    EXPECT_TRUE(Impl().chosenMissions().empty());
    EXPECT_EQ(W().scMsRightListBox->getEntriesCount(), 0u);
    // The notice is a selected entry at index 0 like a mission would be. The add buttons must not
    // take that index for one, as there is no mission behind it.
    W().scMsToRight->signalClick.emit();
    W().scMsAllToRight->signalClick.emit();
    EXPECT_TRUE(Impl().chosenMissions().empty()) << "the notice is no mission";
    W().scCreateBt->signalClick.emit();
    ASSERT_EQ(m_browser.hosted.size(), 1u);
    // Hosting is not refused for lack of missions. The game goes out with an empty rotation.
    EXPECT_TRUE(m_browser.hosted.front().rotation.empty());
}

TEST_F(NetMenuMissions, AMissionWithoutItsBriefingIsListedByItsFileNameAndLogged)
{
    m_folder.write("GAMEDATA/MISSIONS/network/Lonely.py", "pass\n");
    // A file without the .py ending must be passed over, which is why exactly one mission is
    // expected.
    m_folder.write("GAMEDATA/MISSIONS/network/notes.txt", "");
    Fw().setupNetMenu();
    // Capturing starts just before the rebuild, since that is when the missing briefing is logged.
    testsupport::LogCapture log;
    Rebuild();
    ASSERT_EQ(Impl().missions().size(), 1u);
    EXPECT_TRUE(Impl().missions().front().briefing.m_sName.IsEmpty());
    EXPECT_EQ(EntryText(*W().scMsLeftListBox.get(), 0), " Lonely");
    EXPECT_EQ(Impl().chosenMissions(), std::vector<uint32_t>{0});
    EXPECT_EQ(EntryText(*W().scMsRightListBox.get(), 0), " Lonely");
    EXPECT_TRUE(log.Contains("net map 'Lonely.py' hasn't associated xml"));
}

TEST_F(NetMenuPage, HostingSendsTheCheckedRulesTheMissionsAndTheShipsOnce)
{
    Fw().setupNetMenu();
    ASSERT_FALSE(Impl().environments().empty()) << "the shipped network environment";
    EXPECT_EQ(Impl().environments().front().Left(3), StringA("mp_"));
    ASSERT_FALSE(Impl().missions().empty());
    EXPECT_EQ(Impl().chosenMissions(), std::vector<uint32_t>{0}) << "the first mission is chosen";
    // The id comes from the stub's checksum, and the title look-up below uses that same number.
    EXPECT_EQ(Impl().missions().front().nId, 77);
    EXPECT_EQ(Menu().getMissionTitle(77), Impl().missions().front().briefing.m_sName);
    EXPECT_EQ(Menu().getMissionTitle(-1), StringA());

    W().scSoName->setText("  Harbour  ");
    // These texts run through the rule checks when the game is created: 20 is cut to 16, the empty
    // box gives 999 and the time limit 0 is raised to 1 minute.
    W().scGrMaxPlayers->setText("20");
    W().scGrMaxRespawns->setText("");
    W().scGrTimeLimit->setText("0");
    // The 4 typed here is the number expected in nBots below, and with 16 players it leaves 16 - 4
    // = 12 connections.
    W().scGrMaxPing->setText("4");
    ASSERT_TRUE(W().scGrPort) << "the page has its port box";
    EXPECT_STREQ(W().scGrPort->getText().c_str(), "32123") << "the game's port by default";
    W().scGrPort->setText("40000");
    // The mode comes before the ships, because changing it cuts both choices back to the first
    // ship and would drop the one added below.
    W().scSoGameModeType->selEntry(2);
    Impl().selectNavalTarget(W().scNsRightLC.get());
    W().scNsLeftLC->selEntry(1);
    W().scNsToRight->signalClick.emit();
    W().scCreateBt->signalClick.emit();
    ASSERT_EQ(m_browser.hosted.size(), 1u);
    const Gui::HostedGame& game = m_browser.hosted.front();
    EXPECT_EQ(game.nMode, 2);
    EXPECT_STREQ(game.sServerName.c_str(), "Harbour");
    EXPECT_EQ(game.nMaxPlayers, 16);
    EXPECT_EQ(game.nMaxDeaths, 999);
    EXPECT_EQ(game.nMissionMinutes, 1);
    EXPECT_EQ(game.nBots, 4);
    EXPECT_EQ(game.nConnections, 12u);
    EXPECT_EQ(game.nPort, 40000);
    EXPECT_STREQ(W().scGrMaxPlayers->getText().c_str(), "16") << "the box shows the checked value";
    // The players have ships 0 and 1 and the bots ship 0, so two types are sent. As they are first
    // used in the order 0, 1, the rewritten indexes stay the same.
    ASSERT_EQ(game.navalTypes.size(), 2u) << "the first ship once, for players and bots";
    EXPECT_EQ(game.playerShips, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(game.botShips, std::vector<int32_t>{0});
    ASSERT_EQ(game.rotation.size(), 1u);
    EXPECT_EQ(game.rotation.front().second, 77);

    // Without a network environment to play in, hosting is refused and said so.
    W().errBCont->hide();
    // Emptying the drop box takes away the environment to play in. The count of hosted games must
    // then stay at the one from before.
    W().scMsEnvironment->clearEntries();
    W().scCreateBt->signalClick.emit();
    EXPECT_EQ(m_browser.hosted.size(), 1u);
    EXPECT_TRUE(W().errBCont->visibleFlag());
    // Only the presence of a text is checked, so its wording may change freely.
    EXPECT_FALSE(W().errBLbl->getText().IsEmpty());
}

} // namespace
