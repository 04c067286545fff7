// The hosting page of the network menu: the rules, the missions, the
// environments and starting the server.
#include "menu/NetMenuImpl.h"

#include "config/Dictionary.h"
#include "config/StartParameters.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "gui/Button.h"
#include "gui/DropBox.h"
#include "gui/EditBox.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/TableBox.h"
#include "gui/ToggleButton.h"
#include "menu/NetHostRules.h"
#include "menu/NetMenuWidgets.h"
#include "platform/os/FolderSearch.h"
#include "platform/os/PathResolver.h"

#include <unistd.h>

namespace Gui {

namespace {

// Fills the hosting page, keeps its number boxes in order, manages the mission choice and finally
// packs everything into a HostedGame for the link. wireHostingPage has to run before setDefaults,
// because buildMissionList picks the first mission by emitting a click on the button wired there.
// The script folder is scanned into m_missions once; m_chosenMissions holds indices into it, in
// the order of the right-hand list. m_environments runs parallel to the environment box in the
// same way. hostGame reads these lists and the boxes, checking the numbers again on the way.
constexpr const char* kHostingLog = "GUI/menu/netmenu";
constexpr const char* kDigits = "0123456789";
constexpr uint32_t kNameChars = 16;

// Ties a number box to its rule. The box is named by a pointer to member, so the constant table
// below can exist without a page and is applied to the widgets at hand. The rule's values are the
// character limit, the lowest and highest number, and the default.
struct RuleBox {
    WatchedWidget<EditBox> NetMenuWidgets::*member;
    NetHostRules::Rule rule;
};

// In the order the page checks and reads them.
const RuleBox kRules[] = {
    {&NetMenuWidgets::scGrRespawnTime, {4, 0, 9999, 0}},
    {&NetMenuWidgets::scGrMaxRespawns, {5, 1, 99999, 999}},
    {&NetMenuWidgets::scGrMaxPlayers, {2, 1, 16, 16}},
    {&NetMenuWidgets::scGrMaxScore, {5, 1, 99999, 999}},
    {&NetMenuWidgets::scGrTimeLimit, {4, 1, 9999, 120}},
    {&NetMenuWidgets::scGrMaxPing, {2, 0, 15, 0}},
};

// The port box: start.ini's port by default.
NetHostRules::Rule PortRule()
{
    // Asked anew on each call, so the default follows the loaded start parameters; without them
    // the built-in port is used.
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    return {5, 1, 65535, int32_t(pParams ? pParams->net_port : INITIAL_PARAMS::kDefaultNetPort)};
}

StringA Decimal(int32_t nValue)
{
    StringA sText;
    sText.Format("%d", nValue);
    return sText;
}

StringA HostName()
{
    // The buffer is zeroed and gethostname is told it is one byte shorter, so the name stays
    // terminated even when it is cut to fit.
    char name[80] = {};
    if (gethostname(name, sizeof(name) - 1) != 0 || name[0] == '\0')
        return "Server";
    return name;
}

// Repeats the forward search from just past the last hit and returns -1 if the character does not
// occur. In "a.b.py" the hits are 1 and 3, so the result is 3.
int LastIndexOf(const StringA& sText, char ch)
{
    int last = -1;
    for (int i = sText.Find(ch); i >= 0; i = sText.Find(ch, i + 1))
        last = i;
    return last;
}

// Cuts at the last dot only: "a.b.py" gives "a.b". A name without a dot comes back whole.
StringA FileStem(const StringA& sName)
{
    const int nDot = LastIndexOf(sName, '.');
    return nDot < 0 ? sName : sName.Left(uint32_t(nDot));
}

} // namespace

void NetMenuImpl::wireHostingPage()
{
    NetMenuWidgets& w = widgets();
    // Numbers are checked when a box loses focus, not at each key, so a half-typed value is left
    // alone. The handler captures the index by value because it runs long after the loop has
    // ended.
    for (uint32_t i = 0; i < std::size(kRules); ++i) {
        EditBox& box = *(w.*kRules[i].member).get();
        box.setAcceptableSymbols(kDigits, true);
        box.setMaxCharCount(kRules[i].rule.nMaxChars);
        m_slots.push_back(box.signalLooseFocus.connect([this, i] { checkRule(i); }));
    }
    // The port box is optional: here, in setDefaults and in hostedPort a null box is allowed,
    // while the rule boxes are used without a test.
    if (EditBox* pPort = w.scGrPort.get()) {
        pPort->setAcceptableSymbols(kDigits, true);
        pPort->setMaxCharCount(PortRule().nMaxChars);
        // Called for its side effect of writing the checked port back into the box; the returned
        // number is not needed here.
        m_slots.push_back(pPort->signalLooseFocus.connect([this] { hostedPort(); }));
    }
    w.scSoName->setMaxCharCount(kNameChars);
    w.scSoPass->setMaxCharCount(kNameChars);
    w.scSoPass->setPasswordMode(true);
    connectClick(w.scDefaultBt.get(), &NetMenuImpl::setDefaults);
    connectClick(w.scCreateBt.get(), &NetMenuImpl::hostGame);
    connectClick(w.scMsToRight.get(), &NetMenuImpl::addMission);
    connectClick(w.scMsToLeft.get(), &NetMenuImpl::removeMission);
    connectClick(w.scMsAllToRight.get(), &NetMenuImpl::addAllMissions);
    connectClick(w.scMsAllToLeft.get(), &NetMenuImpl::removeAllMissions);
    connectClick(w.scNsToRight.get(), &NetMenuImpl::addNaval);
    connectClick(w.scNsToLeft.get(), &NetMenuImpl::removeNaval);
    connectClick(w.scNsAllToRight.get(), &NetMenuImpl::addAllNavals);
    connectClick(w.scNsAllToLeft.get(), &NetMenuImpl::removeAllNavals);
    m_slots.push_back(w.scNsCont->signalShow.connect(sigc::mem_fun(*this, &NetMenuImpl::tintHeaders)));
    ListContainer* pTop = w.scNsRightLC.get();
    ListContainer* pBottom = w.scNsRightBottomLC.get();
    m_slots.push_back(pTop->signalTakeFocus.connect([this, pTop] { selectNavalTarget(pTop); }));
    m_slots.push_back(pBottom->signalTakeFocus.connect([this, pBottom] { selectNavalTarget(pBottom); }));
    m_slots.push_back(
        w.scSoGameModeType->signalSelectEntry.connect(sigc::mem_fun(*this, &NetMenuImpl::onGameModeChanged)));
    // The upper bound matters when no mission was found: the list then shows a message as entry 0
    // while m_missions is empty, and selecting it must not index the vector.
    m_slots.push_back(w.scMsLeftListBox->signalSelectEntry.connect([this] {
        NetMenuWidgets& page = widgets();
        const int32_t nEntry = page.scMsLeftListBox->getCurrentEntryIdx();
        if (nEntry >= 0 && size_t(nEntry) < m_missions.size())
            showMissionInfo(m_missions[size_t(nEntry)], *page.scMiWin.get(), *page.scMiImg.get());
    }));
}

// Returns the port to host on and rewrites the box to match, so the player sees the number in use.
// The rule's upper limit, 65535, is also the largest value a uint16_t holds.
uint16_t NetMenuImpl::hostedPort()
{
    const NetHostRules::Rule rule = PortRule();
    EditBox* pPort = widgets().scGrPort.get();
    if (!pPort)
        return uint16_t(rule.nDefault);
    const int32_t nPort = NetHostRules::checkedValue(pPort->getText(), rule);
    pPort->setText(Decimal(nPort));
    return uint16_t(nPort);
}

// Puts the checked value back into the box as text, which is where hostGame reads it from.
void NetMenuImpl::checkRule(uint32_t nRule)
{
    EditBox& box = *(widgets().*kRules[nRule].member).get();
    box.setText(Decimal(NetHostRules::checkedValue(box.getText(), kRules[nRule].rule)));
}

// The entry's index is itself the mode number, so the order of the entries in the box matters:
// hostGame passes bot ships for index 2, the one the server list calls PVB.
int32_t NetMenuImpl::selectedGameMode() const
{
    return widgets().scSoGameModeType->getCurentEntryIdx();
}

// Resets the lists as well as the boxes, so an earlier choice of missions is lost and the first
// mission is chosen again.
void NetMenuImpl::setDefaults()
{
    NetMenuWidgets& w = widgets();
    w.scSoName->setText(HostName());
    w.scSoPass->setText(StringA());
    if (w.scSoGameModeType->getEntriesCount() > 0)
        w.scSoGameModeType->selEntry(0);
    for (const RuleBox& box : kRules)
        (w.*box.member)->setText(Decimal(box.rule.nDefault));
    if (EditBox* pPort = w.scGrPort.get())
        pPort->setText(Decimal(PortRule().nDefault));
    for (ToggleButton* pOption : {w.scDoInfinityAmmo.get(), w.scDoInfinityTorpedos.get(), w.scDoRealisticTorpedos.get()})
        pOption->setDown(false);
    buildMissionList();
    buildNavalList();
    buildEnvironmentList();
}

// Prefers the briefing's name and otherwise uses the script's file name. Backslashes become
// slashes first, so a single search finds the last separator: "dir\convoy.py" gives " convoy".
StringA NetMenuImpl::missionLabel(const NetMissionRecord& mission) const
{
    if (!mission.briefing.m_sName.IsEmpty())
        return " " + mission.briefing.m_sName;
    StringA sName = FileStem(mission.sScript);
    sName.ReplaceChar('\\', '/');
    const int nSlash = LastIndexOf(sName, '/');
    return " " + (nSlash < 0 ? sName : sName.Substr(uint32_t(nSlash + 1)));
}

void NetMenuImpl::fillEntry(ListContainer& list, uint32_t nEntry, const StringA& sText)
{
    GenericContainer* pEntry = list.getEntryCont(nEntry);
    if (!pEntry)
        return;
    RefPtr<Label> label = Label::create();
    label->setStyle(kCellStyle);
    label->setText(sText.c_str());
    // The label lets the mouse through, so clicks and double clicks reach the entry, where
    // fillList connects its handler.
    label->switchPickable(false);
    pEntry->addChild(label.Get(), {0.0f, 0.0f}, 1.0f, false);
}

void NetMenuImpl::fillList(ListContainer& list, const std::vector<StringA>& texts, void (NetMenuImpl::*onDoubleClick)())
{
    // The entries are appended, so handlers use the index in the whole list, counted from the
    // first new entry, and not the position in texts.
    const uint32_t nFirst = list.pushEntries(uint32_t(texts.size()), -1.0f);
    for (uint32_t i = 0; i < texts.size(); ++i) {
        const uint32_t nEntry = nFirst + i;
        fillEntry(list, nEntry, texts[i]);
        if (GenericContainer* pEntry = list.getEntryCont(nEntry))
            pEntry->signalDoubleClick.connect([this, &list, nEntry, onDoubleClick] {
                // The handlers take no argument and act on the current selection, so the entry has
                // to be selected before the call.
                list.selEntry(nEntry);
                (this->*onDoubleClick)();
            });
    }
}

// Scans the folder only while m_missions is empty. Later calls keep the list and just reset the
// choice to the first mission.
void NetMenuImpl::buildMissionList()
{
    NetMenuWidgets& w = widgets();
    ListContainer& left = *w.scMsLeftListBox.get();
    if (m_missions.empty()) {
        left.clearEntries();
        const float fRow = std::max(0.0f, w.slTableCont->getDefaultEntryHeight());
        left.setDefaultEntryHeight(fRow);
        w.scMsRightListBox->setDefaultEntryHeight(fRow);
        const StringA sFolder = ProgramFolder + "GAMEDATA/MISSIONS/network/";
        for (const os::FoundEntry& found : os::FindEntries((sFolder + "*.py").View())) {
            if (found.folder || found.name == "." || found.name == "..")
                continue;
            NetMissionRecord mission;
            mission.sScript = found.name.c_str();
            const StringA sBriefing = GetLocalePath() + "missions/network/" + FileStem(mission.sScript) + ".xml";
            // A script without a briefing is logged but still offered; missionLabel then names it
            // after its file.
            if (!os::PathExists(sBriefing.View())) {
                Logger::Instance().Log(Logger::Warning, kHostingLog, __LINE__, "net map '%s' hasn't associated xml",
                                       mission.sScript.c_str());
            } else {
                XmlDocument doc(sBriefing, false);
                if (doc.IsOpen())
                    mission.briefing.LoadXml(doc);
            }
            // The id is the checksum of the briefing, not of the script. showSelectedServer
            // compares it with the id a server reports to find the mission being played.
            if (NetBrowserLink* pLink = link())
                mission.nId = pLink->fileChecksum(sBriefing);
            m_missions.push_back(std::move(mission));
        }
        if (m_missions.empty()) {
            left.pushEntries(1, -1.0f);
            fillEntry(left, 0, " NO AVAILABLE NET MISSIONS");
            left.selEntry(0);
            // Nothing to play: nothing chosen, and hosting sends no mission.
            m_chosenMissions.clear();
            rebuildChosenMissions();
            return;
        }
        std::vector<StringA> labels;
        for (const NetMissionRecord& mission : m_missions)
            labels.push_back(missionLabel(mission));
        fillList(left, labels, &NetMenuImpl::addMission);
    }
    left.selEntry(0);
    // Cleared before the click, because addMission refuses a mission already chosen and would
    // return without redrawing the right-hand list.
    m_chosenMissions.clear();
    w.scMsToRight->signalClick.emit();
}

// Redraws the right-hand list from m_chosenMissions, so that row k there is element k of the
// vector. The selection returns to the first row after each change.
void NetMenuImpl::rebuildChosenMissions()
{
    ListContainer& right = *widgets().scMsRightListBox.get();
    std::vector<StringA> labels;
    for (uint32_t nMission : m_chosenMissions)
        labels.push_back(missionLabel(m_missions[nMission]));
    right.clearEntries();
    fillList(right, labels, &NetMenuImpl::removeMission);
    if (!m_chosenMissions.empty())
        right.selEntry(0);
}

void NetMenuImpl::addMission()
{
    ListContainer& left = *widgets().scMsLeftListBox.get();
    if (m_missions.empty() || left.getEntriesCount() == 0)
        return;
    const int32_t nSelected = left.getCurrentEntryIdx();
    // Refuses a missing selection, an index past the missions and a mission chosen before, so the
    // rotation holds no duplicates.
    if (nSelected < 0 || size_t(nSelected) >= m_missions.size() ||
        std::find(m_chosenMissions.begin(), m_chosenMissions.end(), uint32_t(nSelected)) != m_chosenMissions.end())
        return;
    m_chosenMissions.push_back(uint32_t(nSelected));
    rebuildChosenMissions();
}

void NetMenuImpl::removeMission()
{
    ListContainer& right = *widgets().scMsRightListBox.get();
    const int32_t nSelected = right.getCurrentEntryIdx();
    // The last mission cannot be removed, which keeps at least one in the rotation once one has
    // been chosen.
    if (right.getEntriesCount() <= 1 || nSelected < 0 || size_t(nSelected) >= m_chosenMissions.size())
        return;
    // The row is a position in m_chosenMissions, not a mission index: with missions 0, 3 and 5
    // chosen, removing row 1 leaves 0 and 5.
    m_chosenMissions.erase(m_chosenMissions.begin() + nSelected);
    rebuildChosenMissions();
}

// Selects and clicks through the whole left list, leaving the refusal of duplicates to addMission.
// Missions chosen earlier keep their place: with 2 chosen out of four, the order becomes 2, 0, 1,
// 3.
void NetMenuImpl::addAllMissions()
{
    ListContainer& left = *widgets().scMsLeftListBox.get();
    const int32_t nBefore = left.getCurrentEntryIdx();
    for (uint32_t i = 0; i < left.getEntriesCount(); ++i) {
        left.selEntry(i);
        widgets().scMsToRight->signalClick.emit();
    }
    if (nBefore >= 0)
        left.selEntry(uint32_t(nBefore));
}

void NetMenuImpl::removeAllMissions()
{
    ListContainer& right = *widgets().scMsRightListBox.get();
    // Removes from the end until one entry is left, so the first chosen mission survives. The loop
    // ends because each click takes one entry away, and its bound of 2 matches the limit in
    // removeMission.
    while (right.getEntriesCount() >= 2) {
        right.selEntry(right.getEntriesCount() - 1);
        widgets().scMsToLeft->signalClick.emit();
    }
    if (right.getEntriesCount() > 0)
        right.selEntry(0);
}

// Serves both pages: the caller passes the text list and picture to fill, for the hosted mission
// or for the one a listed server plays.
void NetMenuImpl::showMissionInfo(const NetMissionRecord& mission, ListContainer& text, Image& picture)
{
    const Dictionary& dictionary = Dictionary::Instance();
    const BriefingData& briefing = mission.briefing;
    StringA sText = dictionary.Translate("LOCATION") + " : " + briefing.m_sLocation + "\n" +
                    dictionary.Translate("DATE") + " : " + briefing.m_sDate + "\n" +
                    dictionary.Translate("PRIMARY OBJECTIVES") + " : ";
    for (const StringA& sObjective : briefing.m_lstObjective)
        sText += sObjective + "\n";
    sText += dictionary.Translate("DESCRIPTION") + " : " + briefing.m_sInformation;
    text.clearEntries();
    RefPtr<Label> label = Label::create();
    label->setStyle(kCellStyle);
    label->setText(sText.c_str());
    label->switchPickable(false);
    const float fWidth = text.size().x;
    // The whole text goes into a single entry, whose height must be measured for the list's width.
    // A width that is not positive is replaced by 100.
    const float fHeight = label->optimalHeight(fWidth > 0.0f ? fWidth : 100.0f);
    text.pushEntries(1, fHeight > 0.0f ? fHeight : -1.0f);
    if (GenericContainer* pEntry = text.getEntryCont(0))
        pEntry->addChild(label.Get(), {0.0f, 0.0f}, 1.0f, false);
    // Only the part below ProgramFolder is lowercased, as the folder is put in front afterwards. A
    // photograph "Convoy" becomes "gamedata/gui/missioninfo/convoy.dds".
    StringA sPicture = "GAMEDATA/GUI/MISSIONINFO/" + briefing.m_sPhotograph + ".dds";
    sPicture.MakeLower();
    if (!briefing.m_sPhotograph.IsEmpty() && os::PathExists((ProgramFolder + sPicture).View()))
        picture.setTexture(ProgramFolder + sPicture);
    else
        picture.setTexture(StringA());
}

void NetMenuImpl::buildEnvironmentList()
{
    DropBox& box = *widgets().scMsEnvironment.get();
    if (!m_environments.empty()) {
        box.selEntry(0);
        return;
    }
    box.clearEntries();
    for (const os::FoundEntry& found : os::FindEntries((ProgramFolder + "GAMEDATA/ENVIRONMENTS/*.xml").View())) {
        if (found.folder || found.name == "." || found.name == "..")
            continue;
        StringA sName = FileStem(StringA(found.name.c_str()));
        sName.MakeLower();
        // The name is already in lower case, so "MP_Harbor.xml" passes and is stored as
        // "mp_harbor". Environments without the prefix are not offered for hosting.
        if (sName.Left(3) == "mp_")
            m_environments.push_back(sName);
    }
    // Sorting has to come before the entries are made, because hostGame uses the box's index
    // directly in m_environments.
    NetHostRules::orderEnvironments(m_environments);
    if (m_environments.empty())
        return;
    box.pushEntries(uint32_t(m_environments.size()));
    for (uint32_t i = 0; i < m_environments.size(); ++i)
        if (GenericContainer* pEntry = box.getEntryCont(i)) {
            RefPtr<Label> label = Label::create();
            label->setStyle(kCellStyle);
            // The player sees the translated name, while hostGame sends the stored one.
            label->setText((" " + Dictionary::Instance().Translate(m_environments[i])).c_str());
            label->switchPickable(false);
            pEntry->addChild(label.Get(), {0.0f, 0.0f}, 1.0f, false);
        }
    box.selEntry(0);
}

void NetMenuImpl::hostGame()
{
    NetMenuWidgets& w = widgets();
    const int32_t nEnvironment = w.scMsEnvironment->getCurentEntryIdx();
    // Without a network environment there is nothing to host in.
    if (nEnvironment < 0 || size_t(nEnvironment) >= m_environments.size()) {
        showError("NO NETWORK ENVIRONMENT");
        return;
    }
    HostedGame game;
    game.nMode = selectedGameMode();
    game.sServerName = w.scSoName->getText();
    game.sServerName.Trim();
    game.sPassword = w.scSoPass->getText();
    // The order must match kRules, as the loop below pairs them by index. The box scGrMaxRespawns
    // therefore fills nMaxDeaths, and scGrMaxPing fills nBots.
    int32_t* fields[] = {&game.nRespawnTime, &game.nMaxDeaths, &game.nMaxPlayers,
                         &game.nMaxFrags,    &game.nMissionMinutes, &game.nBots};
    for (uint32_t i = 0; i < std::size(kRules); ++i) {
        // Checked again here because a box may still hold unchecked text; atoi then reads the
        // corrected number.
        checkRule(i);
        *fields[i] = std::atoi((w.*kRules[i].member)->getText().c_str());
    }
    game.sEnvironment = m_environments[size_t(nEnvironment)];
    game.bInfiniteAmmo = w.scDoInfinityAmmo->isDown();
    game.bInfiniteTorpedoes = w.scDoInfinityTorpedos->isDown();
    game.bRealisticTorpedoes = w.scDoRealisticTorpedos->isDown();
    game.nBots = std::min(game.nBots, 15);
    std::vector<StringA> ids;
    for (uint32_t i = 0; i < m_navals.size(); ++i)
        ids.push_back(m_navals[i].id);
    game.playerShips = m_playerShips;
    // Bot ships are passed on in this mode only. In the others the list keeps its initial state,
    // and distinctShips below works from that.
    if (game.nMode == 2)
        game.botShips = m_botShips;
    game.navalTypes = NetHostRules::distinctShips(game.playerShips, game.botShips, ids);
    // The rotation follows the order of the right-hand list. A script "convoy.py" is sent as
    // "network/convoy" together with its checksum id.
    for (uint32_t nMission : m_chosenMissions)
        game.rotation.emplace_back("network/" + FileStem(m_missions[nMission].sScript), m_missions[nMission].nId);
    game.nConnections = NetHostRules::connectionLimit(game.nMaxPlayers, game.nBots);
    game.nPort = hostedPort();
    // A missing link and a refused start end in the same message, and the page keeps its settings
    // for another try.
    if (NetBrowserLink* pLink = link(); !pLink || !pLink->host(game))
        showError("COULD'T CONNECT");
}

} // namespace Gui
