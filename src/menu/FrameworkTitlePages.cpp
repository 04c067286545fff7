// The title pages: the main menu, whose buttons lead to the other pages and
// to the quit request, the credits and the options screen.
#include "menu/Framework.h"

#include "config/InputSystem.h"
#include "menu/CAboutMenu.h"
#include "menu/COptionsMenu.h"
#include "menu/MainMenu2.h"

namespace Gui {

void Framework::createTitlePages()
{
    // Each page is made only while its pointer is empty, so a second call neither replaces a page
    // nor connects its signals twice.
    if (!mainMenu) {
        RefPtr<MainMenu2> menu = MainMenu2::create();
        // The framework's own signalQuit is chained on as a slot, so its listeners receive the
        // menu's quit request without knowing the menu.
        menu->signalQuit.connect(signalQuit.make_slot());
        menu->signalCampaign.connect([this] { setupCampainsMenu(true); });
        menu->signalMultiplayer.connect(sigc::mem_fun(*this, &Framework::setupNetMenu));
        menu->signalOptions.connect([this] { setupOptionsMenu(false); });
        menu->signalAbout.connect(sigc::mem_fun(*this, &Framework::setupAboutMenu));
        mainMenu = menu;
    }
    if (!aboutMenu) {
        RefPtr<CAboutMenu> about = CAboutMenu::create();
        about->backButton()->signalClick.connect(sigc::mem_fun(*about, &CAboutMenu::back));
        aboutMenu = about;
    }
    if (!optionsMenu) {
        RefPtr<COptionsMenu> options = COptionsMenu::create();
        options->backButton()->signalClick.connect(sigc::mem_fun(*options, &COptionsMenu::onBack));
        optionsMenu = options;
    }
}

void Framework::setupOptionsMenu(bool bInGame)
{
    showScreen(optionsMenu.Get());
    m_bSceneUnderGui = false;
    // The page is told how it was opened, with false when the main menu leads here. A failed cast
    // or an absent input system skips just its own step.
    if (auto* pOptions = dynamic_cast<COptionsMenu*>(optionsMenu.Get()))
        pOptions->setInGame(bInGame);
    if (InputSystem* pInput = InputSystem::Instance())
        pInput->SetDialogInputDisabled(true);
}

void Framework::setupAboutMenu()
{
    showScreen(aboutMenu.Get());
    if (auto* pAbout = dynamic_cast<CAboutMenu*>(aboutMenu.Get()))
        pAbout->prepare();
    // The about page sets this flag, while the options page clears it even when it is opened in
    // game.
    m_bSceneUnderGui = true;
}

} // namespace Gui
