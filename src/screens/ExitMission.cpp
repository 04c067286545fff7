/*
 * Builds the debriefing window once in init and afterwards swaps the HTML page in its list and
 * rearranges its buttons. The report is made from a template and the profile's last mission
 * record, while the table grows row by row in a stored text that showTable later puts on screen.
 * Both paths meet in setPage and showScreen. The buttons hide the window and hand over to the
 * in-game switch or to the host's client.
 */
#include "screens/ExitMission.h"

#include "config/Dictionary.h"
#include "config/ProfileManager.h"
#include "config/StartParameters.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/SystemUtils.h"
#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/HtmlPanel.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"
#include "gui/WidgetFactory.h"
#include "screens/DebriefingPage.h"
#include "screens/Hud.h"
#include "screens/HudSeams.h"
#include "screens/ScreensHost.h"
#include "sound/SoundEngine.h"

#include <algorithm>
#include <memory>

namespace Gui {

namespace {

constexpr const char* kLog = "GUI/screens/debriefing";
constexpr const char* kButtonFamily = "NewMenu.BigButton";
constexpr const char* kButtonText = "NewMenu.AStamper14";
constexpr const char* kBackground = "NewMenu.ListControl.Entry.BgImage";
constexpr const char* kPicture = "NewMenu.PauseBackground";
constexpr const char* kStroke = "NewMenu.Frame2.Stroke";
constexpr const char* kPanelImage = "NewMenu.LabelFrame.BgImage";
constexpr float kStrokeWidth = 0.3f;
// The band at the top of the window takes this share of its height: 0.18 of 69.79 is about 12.56.
constexpr float kBandShare = 0.18f;
constexpr float kPanelLayer = 5.0f;

// The screen kinds of the in-game switch that the buttons ask for.
constexpr int32_t kLeaveMission = 4;
constexpr int32_t kBackToGame = 5;

void Switch(int32_t nKind)
{
    if (Hud* pHud = HudSeams::CurrentHud())
        SwitchIngameScreen(*pHud, nKind, 0);
}

// Null without a profile manager or a current profile; showReport then shows its page without a
// result.
const CMissionAggregatedStats* LastMissionStats()
{
    if (!CProfileManager::HasInstance())
        return nullptr;
    RefPtr<CProfile> pProfile = CProfileManager::Instance()->GetCurrentProfile();
    return pProfile ? pProfile->GetLastMissionStats() : nullptr;
}

} // namespace

ExitMission::~ExitMission() = default;

RefPtr<ExitMission> ExitMission::create()
{
    return adoptNew(new ExitMission);
}

RefPtr<Button> ExitMission::makeButton(const char* pszName, void (ExitMission::*action)())
{
    RefPtr<Button> button = Button::create();
    button->setFamily(kButtonFamily);
    button->setSizeRequest(kButtonWidth, kButtonHeight);
    // The label is centred in a container of the button's own size, and that container is the
    // button's child.
    RefPtr<GenericContainer> face = GenericContainer::create();
    face->setSizeRequest(kButtonWidth, kButtonHeight);
    RefPtr<Label> text = Label::create();
    text->setStyle(kButtonText);
    text->setText(Dictionary::Instance().Translate(pszName).c_str());
    face->addChildAnchored(text.Get(), _PIVOT::Center, 0.0f, false);
    button->setChild(face.Get());
    button->signalClick.connect(sigc::mem_fun(*this, action));
    return button;
}

// Widgets are built from the inside out, and sizes are requested before positions are worked out
// from them. The three buttons must exist before they are added to the frame.
void ExitMission::init()
{
    Bin::init();
    m_pRoot = GenericContainer::create();
    m_pRoot->setSizeRequest(100.0f, 100.0f);
    m_pCloseButton = makeButton("Close", &ExitMission::onClose);
    m_pReplayButton = makeButton("Replay", &ExitMission::onReplay);
    m_pContinueButton = makeButton("Continue", &ExitMission::onContinue);

    RefPtr<Image> background = Image::createSized(kBackground, kWidth, kHeight);
    RefPtr<Image> picture = Image::createSized(kPicture, -1.0f, -1.0f);
    m_pFrame = GenericContainer::create();
    m_pFrame->setSizeRequest(kWidth, kHeight);
    RefPtr<Bin> outline = Bin::create();
    outline->setStrokeFamily(kStroke, false);
    outline->setBorderWidth(kStrokeWidth);
    outline->setSizeRequest(kWidth, kHeight);
    m_pFrame->addChildAnchored(background.Get(), _PIVOT::Center, 1.0f, false);
    m_pFrame->addChildAnchored(outline.Get(), _PIVOT::Center, 1.0f, false);

    RefPtr<GenericContainer> inner = GenericContainer::create();
    inner->setSizeRequest(kWidth, kHeight);
    RefPtr<Image> panelImage = Image::createSized(kPanelImage, kWidth, kHeight);
    inner->addChildAnchored(panelImage.Get(), _PIVOT::Center, 0.0f, false);
    RefPtr<GenericContainer> band = GenericContainer::create();
    band->setSizeRequest(kWidth, kBandShare * kHeight);
    inner->addChildAnchored(band.Get(), _PIVOT::TopCenter, 1.0f, false);
    m_pFrame->addChildAnchored(inner.Get(), _PIVOT::TopCenter, 0.0f, false);

    m_pButtonBar = GenericContainer::create();
    m_pButtonBar->setSizeRequest(kWidth, kHeight - inner->size().y);
    // The corner is just a starting place: placeReportButtons and showTable move the buttons they
    // show into the row at the bottom.
    m_pFrame->addChildAnchored(m_pCloseButton.Get(), _PIVOT::TopLeft, 2.0f, false);
    m_pFrame->addChildAnchored(m_pReplayButton.Get(), _PIVOT::TopLeft, 1.0f, false);
    m_pFrame->addChildAnchored(m_pContinueButton.Get(), _PIVOT::TopLeft, 3.0f, false);
    m_pFrame->addChildAnchored(m_pButtonBar.Get(), _PIVOT::BottomCenter, 0.0f, false);

    m_pList = ListContainer::create();
    // The list starts with one entry, which setPage clears away when it puts in the first page.
    m_pList->pushEntries(1, kListHeight);
    m_pList->setSizeRequest(0.95f * kWidth, kListHeight);
    m_pList->resetEntriesFrame(kStroke);
    m_pList->setStrokeWidth(kStrokeWidth);
    // Centred across the frame. The list reaches down to 4 + 54.5 = 58.5, which leaves it clear of
    // the button row that starts at about 61.4.
    m_pFrame->addChild(m_pList.Get(), {(m_pFrame->size().x - m_pList->size().x) / 2.0f, kListTop}, 2.0f, false);

    m_pRoot->addChildAnchored(m_pFrame.Get(), _PIVOT::Center, 1.0f, false);
    m_pRoot->addChild(picture.Get(), {50.0f - picture->size().x / 2.0f, kPictureTop}, 2.0f, false);
    setChild(m_pRoot.Get());
    setPosition({50.0f - m_pFrame->size().x / 2.0f, 50.0f - m_pFrame->size().y / 2.0f});
}

// Checks the cursor on each draw, so one hidden elsewhere while the window is up comes back with
// the next frame.
void ExitMission::render(Renderer& renderer)
{
    if (Cursor* pCursor = ScreensHost::framework().cursor(); pCursor && !pCursor->visibleFlag())
        pCursor->show();
    Bin::render(renderer);
}

bool ExitMission::readTemplate(const char* pszName, StringA& text)
{
    const StringA sPath = GetLocalePath() + "html\\" + pszName;
    // The buffer is owned here and freed with delete[] on both ways out; text is written only
    // after a successful read.
    std::unique_ptr<char[]> contents(ReadTextFile(CFileSystem::Instance().FindFile(sPath, true).c_str()));
    if (!contents) {
        Logger::Instance().Log(Logger::Error, kLog, __LINE__, "Can't read the debriefing page '%s'", sPath.c_str());
        return false;
    }
    text = contents.get();
    return true;
}

void ExitMission::loadTableTemplate()
{
    StringA text;
    if (!readTemplate(DebriefingPage::kTableTemplate, text))
        return;
    // Page and row snippet come from the same text and change together, so addStatRow doesn't put
    // one template's row into another's page.
    m_sTablePage = text;
    m_sStatRow = DebriefingPage::snippet(text, "STAT");
}

// Changes the stored text alone; the row appears on screen with the next showTable. Before a
// template has been loaded there is neither a page nor a row snippet to work with.
void ExitMission::addStatRow(const StringA& name, const StringA& value)
{
    DebriefingPage::addTableRow(m_sTablePage, m_sStatRow, name, value);
}

void ExitMission::showReport(bool bWithContinue)
{
    // The report doesn't use the table, but this drops rows left from before. It happens even if
    // the report's own template then can't be read, in which case the window stays as it was.
    loadTableTemplate();
    StringA text;
    if (!readTemplate(DebriefingPage::kReportTemplate, text))
        return;
    const CMissionAggregatedStats* pStats = LastMissionStats();
    if (pStats) {
        const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
        // Without loaded start parameters the debug flag counts as false.
        text = DebriefingPage::report(text, *pStats, pParams && pParams->missionstats_debug);
        Logger::Instance().Log(Logger::Notice, kLog, __LINE__, "Debriefing shows the report of \"%s\": %d stars",
                               pStats->missionUIName.c_str(), pStats->missionRating);
    } else {
        Logger::Instance().Log(Logger::Notice, kLog, __LINE__,
                               "Debriefing shows the report's page without a mission record");
    }
    setPage(text);
    placeReportButtons(bWithContinue);
    // Without a record there is no result to play a theme for.
    if (pStats)
        playTheme(DebriefingPage::theme(*pStats));
    showScreen();
}

void ExitMission::placeReportButtons(bool bWithContinue)
{
    // showTable hides this button, so a report that follows a table has to bring it back.
    m_pReplayButton->show();
    const float c = (m_pFrame->size().x - m_pCloseButton->size().x) / 2.0f;
    // One and a half button heights up from the bottom leaves half a height free below the row:
    // 69.79 - 1.5 * 5.58 is about 61.4.
    const float y = kHeight - 1.5f * m_pCloseButton->size().y;
    if (bWithContinue) {
        m_pContinueButton->show();
        m_pFrame->moveChild(m_pReplayButton.Get(), {c - kButtonOffset, y});
        m_pFrame->moveChild(m_pContinueButton.Get(), {c + kButtonOffset, y});
        m_pFrame->moveChild(m_pCloseButton.Get(), {c, y});
    } else {
        m_pContinueButton->hide();
        m_pFrame->moveChild(m_pReplayButton.Get(), {c - 0.75f * kButtonOffset, y});
        m_pFrame->moveChild(m_pCloseButton.Get(), {c + 0.75f * kButtonOffset, y});
    }
}

// Music the engine reports as playing is left alone, and without an engine nothing happens.
void ExitMission::playTheme(const char* pszTheme)
{
    SoundEngine* pEngine = SoundEngine::Instance();
    if (!pEngine || pEngine->IsMusicPlaying(StringA()))
        return;
    pEngine->PlayMusic(pszTheme, false, 0.0f);
    Logger::Instance().Log(Logger::Notice, kLog, __LINE__, "Debriefing plays %s", pszTheme);
}

// Shows the rows gathered since the table template was last loaded. It neither reloads nor clears
// them, so a second call shows the same table.
void ExitMission::showTable()
{
    Logger::Instance().Log(Logger::Notice, kLog, __LINE__, "Debriefing shows the statistics table");
    setPage(m_sTablePage);
    m_pReplayButton->hide();
    m_pContinueButton->hide();
    // Close alone stands in the middle of the buttons' row.
    m_pFrame->moveChild(m_pCloseButton.Get(), {(m_pFrame->size().x - m_pCloseButton->size().x) / 2.0f,
                                               kHeight - 1.5f * m_pCloseButton->size().y});
    showScreen();
}

void ExitMission::showScreen()
{
    if (!visibleFlag())
        show();
    // Runs even if the window was already visible, as it may be showing but not pickable.
    switchPickable(true);
}

// Replaces the list's content with a new panel for the text. The panel must be laid out before the
// entry is made, because the entry takes the panel's height.
void ExitMission::setPage(const StringA& text)
{
    m_sPage = text;
    const float w = kPageShare * m_pList->size().x;
    const float h = kPageShare * m_pList->size().y;
    RefPtr<HtmlPanel> panel = HtmlPanel::create();
    // loadHtml gets the room available and may change it, so the lines below use size, while h
    // keeps the height that was offered.
    float2 size{w, h};
    panel->loadHtml(size, true, text);
    panel->setSizeRequest(size.x, size.y);
    m_pList->clearEntries();
    const uint32_t first = m_pList->pushEntries(1, size.y);
    if (const ListContainer::Entry* pEntry = m_pList->entryAt(first))
        pEntry->holder->addChildAnchored(panel.Get(), _PIVOT::TopCenter, kPanelLayer, false);
    // A new page starts at its top, wherever the last one had been scrolled to.
    m_pList->getVScrollBar()->setValue(0.0f);
    // With a list 54.5 high, h is about 52.9 and the limit about 53.4: a page 53 high gets no
    // bars, one of 54 does.
    m_pList->showScrollBars(size.y > kScrollSlack * h);
}

void ExitMission::onContinue()
{
    if (visibleFlag())
        hide();
    Switch(kBackToGame);
}

// Makes two switches, first back to the game and then out of the mission; onContinue stops after
// the first.
void ExitMission::onClose()
{
    hide();
    Switch(kBackToGame);
    Switch(kLeaveMission);
}

// Needs no switch of its own: the client restarts the mission, with the window already hidden.
void ExitMission::onReplay()
{
    hide();
    ScreensHost::client().restartMission();
}

} // namespace Gui
