/*
 * Builds and runs the widget tree shown while a mission is played. init() creates the parts and
 * ties the one tactical map to the HUDs; after that they are mostly shown, hidden or re-parented
 * rather than rebuilt. render() is the per-frame step: it settles the film, binocular and speed
 * text state, draws the children, then counts the messages down. A reel runs from beginReel()
 * through endReel() to the collapsed signal, which brings the in-game screen back. init() must
 * come before rendering and before showing or toggling parts, which use its widgets unchecked.
 */
#include "screens/IngameScreen.h"

#include "config/Dictionary.h"
#include "config/FrameValues.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/PBar2.h"
#include "gui/Skin.h"
#include "gui/WidgetFactory.h"
#include "screens/HelpDlg.h"
#include "screens/Hud.h"
#include "screens/Hud1p.h"
#include "screens/LeftPanel.h"
#include "screens/Hud3p.h"
#include "screens/Map.h"
#include "screens/MapHostLink.h"
#include "screens/ObjectTargetHighlight.h"
#include "screens/ObjectivesDlg.h"
#include "screens/ReelScreen.h"
#include "screens/ScreensHost.h"
#include "screens/SidePanel.h"
#include "screens/StaticPanel.h"
#include "screens/TextMessage.h"

#include <string>

namespace Gui {

namespace {

constexpr float2 kScreenCentre{50.0f, 50.0f};
// The respawn bar lies this far below the centre, the statistics panel this
// far above it.
constexpr float kRespawnBelowCentre = 23.0f;
constexpr float kStatisticsAboveCentre = 12.0f;
constexpr float kSmallBigTextScale = 0.75f;

// Each printf conversion of a format ("%d", "%5.2f"), in order; "%%" is none.
std::vector<std::string> ConversionsOf(std::string_view format)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        // Both percent signs are skipped together, or the second would be taken for the start of a
        // conversion.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        const size_t end = format.find_first_of("diouxXeEfFgGaAcspn", i + 1);
        // A conversion with no closing letter takes the rest of the string: "Speed %5" yields
        // "%5", which cannot equal a complete "%d".
        const size_t last = end == std::string_view::npos ? format.size() - 1 : end;
        found.emplace_back(format.substr(i, last - i + 1));
        i = last;
    }
    return found;
}

} // namespace

StringA IngameScreen::formatSpeedText(const StringA& translated, int32_t factor)
{
    const StringA key(kSpeedTextKey);
    // The lists must match exactly, flags and widths included: "x%d" is accepted, while "%s",
    // "%5d" or a text with no conversion falls back to the key. Either view stays valid below,
    // since both strings outlive the loop.
    const std::string_view format =
        ConversionsOf(translated.View()) == ConversionsOf(key.View()) ? translated.View() : key.View();
    std::string text;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            text += format[i];
        } else if (i + 1 < format.size() && format[i + 1] == '%') {
            text += '%';
            ++i;
        } else {
            text += std::to_string(factor);
            // Moves to the conversion letter, and the loop's increment steps past it. The letter
            // is always found, because the format accepted above has the key's one complete "%d".
            // With factor 2, "Game speed %d" becomes "Game speed 2".
            i = format.find_first_of("diouxXeEfFgGaAcspn", i + 1);
        }
    }
    return StringA(text.c_str());
}

RefPtr<IngameScreen> IngameScreen::create()
{
    return adoptNew(new IngameScreen);
}

IngameScreen::IngameScreen() : m_pBigTextStyle(std::make_unique<ParagraphStyle>())
{
}

IngameScreen::~IngameScreen()
{
    // The messages' labels leave the screen before the container goes.
    m_messages.clear();
    m_timedMessages.clear();
    // A panel may hold the map longer than the screen's link lives.
    if (m_pMap)
        m_pMap->setPanelLink(nullptr);
}

float IngameScreen::optimalWidth(float)
{
    return 100.0f;
}

float IngameScreen::optimalHeight(float)
{
    return 100.0f;
}

void IngameScreen::init()
{
    GenericContainer::init();
    setSize(100.0f, 100.0f);
    m_pReelScreen = ReelScreen::create();
    m_pReelScreen->signalCollapsed.connect(sigc::mem_fun(*this, &IngameScreen::onReelCollapsed));
    m_pHud = Hud::create(this);
    buildBinocular();
    // One tactical map for the life of the screen; the HUDs borrow it.
    m_pMap = Map::create();
    // The link refers to the HUD context, so the context has to exist before this point.
    m_pMapLink = std::make_unique<MapHostLink>(*m_pHud);
    m_pMap->setPanelLink(m_pMapLink.get());
    // Both HUDs live as long as the screen; the context shows one of them.
    // The static panel borrows the map and passes its frame's mouse on.
    RefPtr<Hud1p> pHud1p = Hud1p::create(Hud::messageLog());
    // The first-person HUD is made first because the third-person HUD is created from it. Both get
    // at the same map object, so its state carries over when the view changes.
    pHud1p->getLeftPanel()->m_pMap = m_pMap;
    m_pHud->setHuds(pHud1p.Get(), Hud3p::create(pHud1p.Get()).Get());
    if (StaticPanel* pPanel = m_pHud->getStaticPanel()) {
        pPanel->m_pMap = m_pMap;
        pPanel->forwardFrameMouse();
    }

    m_pHelpDlg = HelpDlg::create();
    m_pHelpDlg->hide();
    m_pObjectivesDlg = ObjectivesDlg::create();
    m_pObjectivesDlg->hide();

    m_pRespawnBar = PBar2::create(0xFF00FF00, 0xFFFF0000, 80.0f, 3.2f);
    if (std::abs(m_pRespawnBar->getScaler()) > PBar2::kScalerEpsilon)
        m_pRespawnBar->setScaler(0.0f);
    m_pRespawnBar->hide();
    m_pRespawnBar->switchPickable(false);

    m_pBigText = Label::create();
    *m_pBigTextStyle = Skin::getInstance().getParagraphStyle("NewMenu.BigText");
    // The label works from the screen's own copy of the skin style. Changing the scale in that
    // copy leaves the skin alone, but takes effect on the label through relayout(), so each change
    // is followed by one.
    m_pBigText->setParagraphStyle(m_pBigTextStyle.get());
    m_pBigText->hide();
    m_pBigText->switchPickable(false);

    m_pHintLabel = Label::create();
    m_pHintLabel->setStyle("Menu.MainBar.Hints");
    m_pHintLabel->setText(Dictionary::Instance().Translate("Press \"Pause\" for continue").c_str());
    m_pHintLabel->hide();
    m_pHintLabel->switchPickable(false);

    addChildAnchored(m_pBigText.Get(), _PIVOT::Center, kBigTextLayer, false);
    addChildAnchored(m_pHintLabel.Get(), _PIVOT::Center, kHintLayer, false);
    addChildAnchored(m_pHelpDlg.Get(), _PIVOT::Center, kHelpLayer, false);
    addChildAnchored(m_pObjectivesDlg.Get(), _PIVOT::Center, kObjectivesLayer, false);
    addChildAnchored(m_pRespawnBar.Get(), _PIVOT::Center, kRespawnLayer, false);
    // Anchoring puts the bar at the centre; this moves it down to y = 50 + 23 = 73.
    moveChild(m_pRespawnBar.Get(), {kScreenCentre.x, kScreenCentre.y + kRespawnBelowCentre});
    m_nNextMessageId = 1;
    m_bReelRunning = false;
}

void IngameScreen::buildBinocular()
{
    m_binocular.frame = Image::createSized("Binocular.Bitmap", 100.0f, 100.0f);
    m_binocular.activeWeaponMark = Image::createSized("Binocular.ActiveWButton", 3.0f, 3.0f);
    m_binocular.sliderBox = GenericContainer::create();
    m_binocular.sliderBox->setSizeRequest(10.0f, 5.0f);
    m_binocular.slider = Image::createSized("Binocular.SliderBitmap", 4.0f, 4.0f);
    m_binocular.info = Label::create();
    m_binocular.info->setStyle("ObjectInfoText");
    m_binocular.info->setText("o_O");
    m_binocular.sliderBox->addChildAnchored(m_binocular.slider.Get(), _PIVOT::MiddleLeft, -1.0f, true);
    m_binocular.sliderBox->addChild(m_binocular.info.Get(), {2.0f, 0.0f}, -1.0f, false);
    m_binocular.savedMode = 4;
    RefPtr<ObjectTargetHighlight> sight = ObjectTargetHighlight::create();
    // The sight mark is hidden once the reel has expanded, so that it does not stand over the
    // film.
    m_pReelScreen->signalExpanded.connect(sigc::mem_fun(*sight, &Widget::hide));
    m_binocular.sight = sight;
}

int32_t IngameScreen::getHudMode() const
{
    return m_pHud->getMode();
}

bool IngameScreen::isBinocular() const
{
    return m_pHud->getMode() == Hud::kBinocular;
}

bool IngameScreen::mapTakesClickAt(float2 point) const
{
    // The map can exist and still be hidden by a parent, so visibility is checked through the
    // whole tree before the rectangle is tested.
    return m_pMap && m_pMap->isVisibleInTree() && m_pMap->globalRect().ptIn(point);
}

void IngameScreen::render(Renderer& renderer)
{
    m_signalRender.Emit(renderer);
    // A film scene cannot run with the logbook open.
    if (m_bReelRunning && m_pObjectivesDlg->visibleFlag())
        m_pObjectivesDlg->hide();
    // The big text is taken off the screen for the binocular view and put back afterwards. It is
    // re-added with its current pivot, so a text that moved to the corner meanwhile returns to the
    // corner.
    if (isBinocular()) {
        m_pBigText->unparent();
    } else if (!m_pBigText->parentContainer()) {
        addChildAnchored(m_pBigText.Get(), m_pBigText->getPivot(), kBigTextLayer, false);
    }
    const FrameValues& frame = CurrentFrame();
    // A text shown at real time 20.0 shrinks and moves to the top right corner once the time
    // passes 21.5. The start time is positive only while this move is pending; -1 marks a text
    // that stays put, such as the pause text.
    if (m_fBigTextShownAt > 0.0f && frame.fRealTime > m_fBigTextShownAt + kSpeedTextSeconds) {
        m_pBigTextStyle->scale = kSmallBigTextScale;
        m_pBigText->relayout();
        if (m_pBigText->parentContainer()) {
            m_pBigText->unparent();
            addChildAnchored(m_pBigText.Get(), _PIVOT::TopRight, kBigTextLayer, false);
        } else {
            // Without a parent, in the binocular view, only the pivot is recorded; the re-adding
            // above uses it later.
            m_pBigText->setPivot(_PIVOT::TopRight);
        }
        m_fBigTextShownAt = -1.0f;
    }
    // The countdowns follow the drawing, so a message is still drawn in the frame in which its
    // time runs out.
    GenericContainer::render(renderer);
    countDownHints(frame.fRealStep);
    countDownMessages();
}

// Brings the text back to the centre, undoing the move to the corner that an earlier speed text
// may have made.
void IngameScreen::placeBigText()
{
    m_pBigText->show();
    m_pBigText->setPivot(_PIVOT::Center);
    moveChild(m_pBigText.Get(), kScreenCentre);
}

void IngameScreen::showSpeedText(int32_t state)
{
    placeBigText();
    switch (state) {
    case 0:
        m_pBigTextStyle->scale = 1.0f;
        m_pBigText->setText(Dictionary::Instance().Translate("Pause").c_str());
        m_pBigText->setColor(0xFFFFFFFF);
        // No start time: the pause text keeps its size and place until the state changes.
        m_fBigTextShownAt = -1.0f;
        break;
    case 2:
    case 3:
        m_pBigTextStyle->scale = 1.0f;
        // State 2 prints the factor 2 and state 3 the factor 4.
        m_pBigText->setText(
            formatSpeedText(Dictionary::Instance().Translate(kSpeedTextKey), state == 2 ? 2 : 4).c_str());
        m_pBigText->setColor(kSpeedTextColor);
        m_fBigTextShownAt = CurrentFrame().fRealTime;
        break;
    default:
        // Normal speed has no text, so the label that placeBigText() has just shown is hidden
        // again.
        m_pBigText->hide();
        m_fBigTextShownAt = -1.0f;
        break;
    }
    m_pBigText->relayout();
    // Only the pause state leaves the text visible without a start time, so the hint goes with the
    // pause alone. The rectangle is read after the relayout, so that it fits the new text.
    if (m_pBigText->visibleFlag() && m_fBigTextShownAt < 0.0f) {
        const Rect big = m_pBigText->windowRect();
        m_pHintLabel->setPivot(_PIVOT::TopCenter);
        // The hint's top edge goes one and a half text heights below the text's centre: with the
        // centre at 50 and a height of 10, at 65. The window rectangle includes the screen's
        // border, which is subtracted to get a child position.
        moveChild(m_pHintLabel.Get(), {big.center().x - leftBorderWidth(),
                                       big.center().y + 1.5f * big.height() - topBorderWidth()});
        m_pHintLabel->show();
    } else {
        m_pHintLabel->hide();
    }
}

Widget* IngameScreen::attachNetStatistics()
{
    Widget* pPanel = ScreensHost::client().netStatisticsPanel();
    // The client owns the choice of panel and may return null. A panel that already has a parent
    // is left where it is, so repeated calls do not add it twice.
    if (pPanel && !pPanel->parentContainer()) {
        addChildAnchored(pPanel, _PIVOT::Center, kStatisticsLayer, false);
        moveChild(pPanel, {kScreenCentre.x, kScreenCentre.y - kStatisticsAboveCentre});
    }
    return pPanel;
}

void IngameScreen::beginReel()
{
    if (!m_pReelScreen->parentContainer())
        addChildAnchored(m_pReelScreen.Get(), _PIVOT::TopLeft, kReelLayer, false);
    // Hidden when the previous reel collapsed: a hidden reel screen is not
    // drawn, so its bars would never move and the scene never end.
    m_pReelScreen->show();
    m_pReelScreen->open();
    m_bReelRunning = true;
}

void IngameScreen::endReel()
{
    // Closing only starts the end of the scene: the running flag drops at once, while the return
    // to the in-game screen waits for the reel's collapsed signal.
    m_pReelScreen->close();
    m_bReelRunning = false;
}

void IngameScreen::onReelCollapsed()
{
    // The HUD of the current mode comes back with the in-game screen.
    m_pReelScreen->hide();
    ScreensHost::framework().returnToIngameScreen();
}

void IngameScreen::reset()
{
    clearAllMessages(true);
    for (Widget* pWidget : {static_cast<Widget*>(m_pBigText.Get()), static_cast<Widget*>(m_pHintLabel.Get()),
                            static_cast<Widget*>(m_pObjectivesDlg.Get()), static_cast<Widget*>(m_pRespawnBar.Get())})
        pWidget->hide();
    // Closed rather than hidden, so that the keys reach the game again.
    if (m_pHelpDlg->visibleFlag())
        m_pHelpDlg->close();
    m_bReelRunning = false;
    // The reel is detached without being closed, so a reset does not go through the end of a
    // scene. beginReel() attaches it again when needed.
    m_pReelScreen->unparent();
}

void IngameScreen::prepareForMission()
{
    reset();
    clearAllMessages(true);
    // Every mission starts in the third-person view, whatever mode the last one ended in.
    m_pHud->changeHud(Hud::kThirdPerson);
}

void IngameScreen::refreshObjectives(const StringA& missionName)
{
    m_pObjectivesDlg->loadBriefing(missionName);
    // The HUD context may have no side panel; the logbook is loaded either way.
    if (SidePanel* pSidePanel = m_pHud->getSidePanel())
        pSidePanel->resetForMission(missionName);
}

void IngameScreen::toggleHelp()
{
    m_pHelpDlg->toggle();
}

void IngameScreen::toggleObjectives()
{
    // The logbook stays shut in a network game, and a key pressed while another screen is current
    // does not open it unseen.
    if (!ScreensHost::framework().isIngameScreenCurrent() || ScreensHost::client().isNetworkGame())
        return;
    m_pObjectivesDlg->toggle();
}

void IngameScreen::scrollObjectives(float amount)
{
    if (ScreensHost::framework().isIngameScreenCurrent())
        m_pObjectivesDlg->scroll(amount);
}

bool IngameScreen::isHelpVisible() const
{
    // The window's own flag can stay set while another screen is current, so the flag alone would
    // not tell whether the player sees it.
    return ScreensHost::framework().isIngameScreenCurrent() && m_pHelpDlg->visibleFlag();
}

bool IngameScreen::isObjectivesVisible() const
{
    return ScreensHost::framework().isIngameScreenCurrent() && m_pObjectivesDlg->visibleFlag();
}

} // namespace Gui
