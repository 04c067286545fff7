/*
 * Builds the pause menu and carries out its "Continue" and "Options" buttons. init() creates the
 * panel, has buildButtons() fill it, and adds the backgrounds. open() marks the menu open and
 * shows it, and onHide() clears that mark however the menu was hidden. The two handlers hide the
 * menu first and then change screens through SwitchScreen(), which differ in the pause policy they
 * pass on.
 */
#include "screens/PauseDlg.h"

#include "config/Dictionary.h"
#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/WidgetFactory.h"
#include "screens/Hud.h"
#include "screens/IngameScreen.h"
#include "screens/HudUnits.h"
#include "screens/ScreensHost.h"
#include "screens/SidePanelController.h"

namespace Gui {

namespace {

constexpr const char* kPanelStroke = "NewMenu.Frame2.Stroke";
constexpr const char* kButtonFamily = "NewMenu.BigButton";
constexpr const char* kButtonTextStyle = "NewMenu.AStamper14";
constexpr const char* kPanelBackground = "NewMenu.LabelFrame.BgImage";
constexpr const char* kBackground = "NewMenu.PauseBackground";
constexpr float kButtonLayer = 5.0f;

enum ScreenKind : int32_t { kBackToGame = 5, kOptionsScreen = 7 };
enum PausePolicy : int32_t { kRestorePause = 0, kKeepPause = 2, kLeavePauseState = 3 };

// Does nothing while there is no in-game screen or it has no HUD, so the handlers need no checks
// of their own.
void SwitchScreen(int32_t nKind, int32_t nPolicy)
{
    IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    if (Hud* pHud = pScreen ? pScreen->getContext() : nullptr)
        SwitchIngameScreen(*pHud, nKind, nPolicy);
}

} // namespace

RefPtr<PauseDlg> PauseDlg::create()
{
    return adoptNew(new PauseDlg);
}

PauseDlg::PauseDlg() = default;

PauseDlg::~PauseDlg() = default;

// The size is fixed at the full 100 by 100 screen units, whatever the other dimension is.
float PauseDlg::optimalWidth(float)
{
    return 100.0f;
}

float PauseDlg::optimalHeight(float)
{
    return 100.0f;
}

void PauseDlg::init()
{
    GenericContainer::init();
    m_pPanel = GenericContainer::create();
    m_pPanel->setSizeRequest(kPanelWidth, kPanelHeight);
    m_pPanel->setStrokeFamily(kPanelStroke, false);
    // The border has to be set before buildButtons(), which subtracts the panel's border widths
    // when it places the buttons.
    m_pPanel->setBorderWidth(kPanelBorder);
    buildButtons();
    addChildAnchored(m_pPanel.Get(), _PIVOT::Center, 0.0f, false);
    m_bOpen = false;
    RefPtr<Image> background = Image::create();
    SizeToSprite(*background, kBackground);
    addChildAnchored(background.Get(), _PIVOT::TopCenter, 0.0f, false);
    // The dialog covers the display: its top centre is (50, 0).
    moveChild(background.Get(), {50.0f, kBackgroundDrop});
}

void PauseDlg::buildButtons()
{
    // The backing belongs to the dialog, not the panel. Both are centred and of equal size, so
    // they coincide, with the backing on layer -1 and the panel on layer 0.
    RefPtr<Image> under = Image::createSized(kPanelBackground, kPanelWidth, kPanelHeight);
    addChildAnchored(under.Get(), _PIVOT::Center, -1.0f, false);
    for (int32_t k = 0; k < kButtonCount; ++k) {
        RefPtr<Button> button = Button::create();
        button->setFamily(kButtonFamily);
        RefPtr<Label> text = Label::create();
        text->setStyle(kButtonTextStyle);
        // The text and style must be set before the size is asked for, since the button's width
        // follows from it: a text 8 units wide gives a button of 14, and a longer translation
        // widens its own button only.
        text->setText(Dictionary::Instance().Translate(kButtonTexts[k]).c_str());
        // The face takes its text's size, widened by the step.
        const float2 size = text->getDesiredSize();
        RefPtr<GenericContainer> content = GenericContainer::create();
        content->setSizeRequest(size.x + kButtonStepX, size.y);
        content->addChildAnchored(text.Get(), _PIVOT::Center, 0.0f, false);
        button->setSizeRequest(size.x + kButtonStepX, size.y);
        button->setChild(content.Get());
        // With borders of 0.3 the anchor's x is 13 - 0.3 = 12.7. The lowest button's y is 34 - 0.3
        // - 2 = 31.7, and each further one stands 5.5 higher, which puts the fifth at 9.7.
        m_pPanel->addChildAnchored(button.Get(), _PIVOT::BottomCenter, kButtonLayer, false);
        // Measured from the panel's outer corner: its bottom border is part
        // of the base.
        m_pPanel->moveChild(button.Get(), {0.5f * kPanelWidth - m_pPanel->leftBorderWidth(),
                                           kPanelHeight - m_pPanel->topBorderWidth() - kButtonBase -
                                               kButtonStepY * float(k)});
        m_buttons[k] = button;
    }
    m_buttons[kOptions]->signalClick.connect(sigc::mem_fun(*this, &PauseDlg::onOptions));
    m_buttons[kContinue]->signalClick.connect(sigc::mem_fun(*this, &PauseDlg::onContinue));
}

void PauseDlg::onHide()
{
    GenericContainer::onHide();
    m_bOpen = false;
}

void PauseDlg::open()
{
    m_bOpen = true;
    if (Cursor* pCursor = ScreensHost::framework().cursor())
        pCursor->setAppearance(Cursor::Arrow);
    if (!visibleFlag())
        show();
    IngameScreen* pScreen = ScreensHost::framework().ingameScreen();
    // The screen, its HUD and the side panel controller may each be absent; the menu still opens,
    // and only the map is left as it is.
    Hud* pHud = pScreen ? pScreen->getContext() : nullptr;
    if (SidePanelController* pController = pHud ? pHud->getSidePanelController() : nullptr)
        pController->restoreFullMap();
}

void PauseDlg::onContinue()
{
    if (visibleFlag())
        hide();
    SwitchScreen(kBackToGame, kRestorePause);
}

void PauseDlg::onOptions()
{
    if (visibleFlag())
        hide();
    // Options are reached in two steps: back to the game with the pause kept, then on to the
    // options screen with the pause state left alone. Passing kRestorePause here, as onContinue()
    // does, would give up the kept pause between the two.
    SwitchScreen(kBackToGame, kKeepPause);
    SwitchScreen(kOptionsScreen, kLeavePauseState);
}

} // namespace Gui
