/*
 * Builds and tears down the one GUI framework and switches its pages, layers and focus. Widgets
 * reach it through signals connected in the constructor, which end in pushModal, setFocus and
 * pushPopup. A page set-up changes currentScreen, but the newest modal layer takes input before
 * it. A layer stays in modals or popups until its widget hides or the list is cleared. Calls to
 * the game client are skipped while none is registered.
 */
#include "menu/Framework.h"

#include "config/FrameValues.h"
#include "config/StartParameters.h"
#include "core/Logger.h"
#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "gui/VideoScreen.h"
#include "menu/CampainsMenu.h"
#include "menu/ClientLink.h"
#include "menu/LoadingScreen.h"
#include "menu/NetMenu.h"
#include "menu/NetRespawn.h"
#include "screens/IngameScreen.h"
#include "render/CAPID3D.h"

#include <algorithm>
#include <cstdio>

namespace Gui {

namespace {

Framework* s_pInstance = nullptr;

// The layer holding a widget covers the whole screen.
RefPtr<GenericContainer> fullScreenLayer()
{
    RefPtr<GenericContainer> layer = GenericContainer::create();
    layer->setSizeRequest(100.0f, 100.0f);
    return layer;
}

template <class T>
void eraseFirst(std::vector<RefPtr<T>>& list, const Container* pLayer)
{
    // Finding nothing is normal: clearing the list may have taken the layer already.
    const auto it = std::find_if(list.begin(), list.end(), [pLayer](const RefPtr<T>& entry) {
        return static_cast<const Container*>(entry.Get()) == pLayer;
    });
    if (it == list.end())
        return;
    // Out of the list before the last reference goes.
    RefPtr<T> erased = std::move(*it);
    list.erase(it);
}

} // namespace

Framework& Framework::getInstance()
{
    if (!s_pInstance)
        s_pInstance = new Framework();
    return *s_pInstance;
}

bool Framework::exists() noexcept
{
    return s_pInstance != nullptr;
}

void Framework::destroy()
{
    // Deleting null does nothing, so this may run when no framework was made.
    delete s_pInstance;
    Skin::release();
}

Framework::Framework()
    : tooltipLayer(TooltipGenCont::create()), renderer(std::make_unique<Renderer>(g_pAPI3D))
{
    tooltipLayer->setSizeRequest(100.0f, 100.0f);
    // These signals are not members and can outlive the framework. Their connections are kept for
    // the destructor to cut, since sigc does not track the `this` captured by a lambda.
    widgetSignalSlots.push_back(
        modalRequest().connect([this](Widget* pWidget) { pushModal(pWidget, true); }));
    widgetSignalSlots.push_back(focusRequest().connect(sigc::mem_fun(*this, &Framework::setFocus)));
    widgetSignalSlots.push_back(focusQuery().connect(sigc::mem_fun(*this, &Framework::isFocused)));
    widgetSignalSlots.push_back(overlayRequest().connect(sigc::mem_fun(*this, &Framework::pushPopup)));
    widgetSignalSlots.push_back(tooltipLayerQuery().connect([this] { return tooltipLayer.Get(); }));
    widgetSignalSlots.push_back(debugLayerQuery().connect([this] { return debugLayer.Get(); }));
    // Without the first test, a missing in-game page would match an empty current screen.
    widgetSignalSlots.push_back(
        ingameScreenQuery().connect([this] { return ingameScreen && currentScreen.Get() == ingameScreen.Get(); }));
    widgetSignalSlots.push_back(LoadingScreen::signalGuiStep.connect([](int32_t nState) {
        if (ClientLink* pLink = clientLink())
            pLink->setGuiStep(nState);
    }));
    signalMissionLoading.connect(sigc::mem_fun(*this, &Framework::onMissionLoading));
    signalMissionLoaded.connect(sigc::mem_fun(*this, &Framework::onMissionLoaded));
    // The intro's page: the menus follow the video.
    videoScreen = VideoScreen::create();
    videoScreen->signalFinished.connect(sigc::mem_fun(*this, &Framework::showMainMenu));
}

Framework::~Framework()
{
    clearGuiObjects();
    // The slots are cut before the members they use are released.
    for (sigc::connection& slot : widgetSignalSlots)
        slot.disconnect();
    signalMissionLoading.clear();
    signalMissionLoaded.clear();
    renderer.reset();
    // From here exists() is false while the widgets below are released. Code run by their
    // destruction must ask it first, because getInstance would build a new framework.
    s_pInstance = nullptr;
    // Dropped without setFocus, so no LooseFocus event is sent during the teardown.
    focused.Reset();
    popups.clear();
    modals.clear();
    currentScreen.Reset();
    releasePages();
}

void Framework::releasePages()
{
    videoScreen.Reset();
    ingameScreen.Reset();
    netMenuScreen.Reset();
    netRespawnScreen.Reset();
    for (RefPtr<Widget>* pPage : {&mainMenu, &optionsMenu, &aboutMenu, &pauseDialog,
                                  &helpDialog, &exitMission, &netMenu, &netRespawn})
        pPage->Reset();
    campainsMenu.Reset();
    cursor.Reset();
    loadingScreen.Reset();
    debugLayer.Reset();
    messageBox.Reset();
    messageText.Reset();
    messageYes.Reset();
    messageNo.Reset();
    tooltipLayer.Reset();
}

void Framework::setClock(Clock newClock)
{
    clock = std::move(newClock);
}

float Framework::realTime() const
{
    // Setting an empty clock goes back to the frame's time.
    return clock ? clock() : CurrentFrame().fRealTime;
}

void Framework::addInputListener(InputListener* pListener)
{
    // A listener is held once, so it hears each character once. The pointer is not owned: the
    // listener must be removed before it is destroyed.
    if (pListener && std::find(inputListeners.begin(), inputListeners.end(), pListener) == inputListeners.end())
        inputListeners.push_back(pListener);
}

void Framework::removeInputListener(InputListener* pListener)
{
    std::erase(inputListeners, pListener);
}

void Framework::showScreen(Widget* pWidget)
{
    // Focus goes first, so the widget losing it is told while its page is still current. Popups
    // are left alone.
    setFocus(nullptr);
    modals.clear();
    currentScreen = pWidget;
    if (ClientLink* pLink = clientLink())
        pLink->setMainMenuShown(pWidget && pWidget == mainMenu.Get());
    // Hover states follow the cursor from the first frame.
    if (currentScreen && cursor) {
        const float2 point = cursor->position();
        currentScreen->sendMouseMove(point.x, point.y);
    }
    if (cursor)
        cursor->show();
}

void Framework::setupNothing()
{
    showScreen(nullptr);
    // Must follow showScreen, which shows the cursor.
    hideCursor();
}

void Framework::setCursor(Cursor* pCursor)
{
    cursor = pCursor;
}

void Framework::hideCursor()
{
    if (cursor)
        cursor->hide();
}

void Framework::moveCursor(float2 point)
{
    if (cursor)
        cursor->setPosition(point);
}

void Framework::setupIntro()
{
    hideCursor();
    // Set directly, because showScreen would bring the cursor back. When the video finishes, its
    // signal leads to showMainMenu.
    currentScreen = videoScreen;
    videoScreen->play("/VIDEO/logo.ptv");
    m_bSceneUnderGui = false;
}

void Framework::setupIngameScreen()
{
    currentScreen = ingameScreen;
    hideCursor();
    m_bSceneUnderGui = true;
    // Hiding a dialog lets its signalHide slots remove its layer; the clear below takes whatever
    // layers remain.
    for (Widget* pDialog : {pauseDialog.Get(), exitMission.Get()})
        if (pDialog)
            pDialog->hide();
    closeHelpDialog();
    setFocus(nullptr);
    modals.clear();
    if (ClientLink* pLink = clientLink())
        pLink->resumeCameraControl();
}

// Unlike the set-up without a name, this one neither hides the dialogs nor gives the camera back;
// the name is only logged.
void Framework::setupIngameScreen(const StringA& sName)
{
    currentScreen = ingameScreen;
    hideCursor();
    m_bSceneUnderGui = true;
    setFocus(nullptr);
    modals.clear();
    if (ingameScreen)
        Logger::Instance().Log(Logger::Notice, "GUI/menu/framework", __LINE__,
                               "In-game screen current for \"%s\" (HUD mode %d)", sName.c_str(),
                               ingameScreen->getHudMode());
}

void Framework::setupNetMenu()
{
    // The root is fetched again at each visit. While the screen is not created, the last root is
    // kept, and a null one shows an empty page.
    if (netMenuScreen && netMenuScreen->isCreated())
        netMenu = netMenuScreen->getRoot();
    showScreen(netMenu.Get());
    moveCursor({50.0f, 50.0f});
    m_bSceneUnderGui = false;
    // Runs last, so the screen is already the current page when it is entered.
    if (netMenu && netMenuScreen)
        netMenuScreen->onEnter();
}

void Framework::showNetRespawnScreen()
{
    if (netRespawnScreen && netRespawnScreen->isCreated())
        netRespawn = netRespawnScreen->getRoot();
    // Closing hid it.
    if (netRespawn && !netRespawn->visibleFlag())
        netRespawn->show();
    showScreen(netRespawn.Get());
    moveCursor({50.0f, 75.0f});
    // The scene stays visible behind this page, unlike the network menu.
    m_bSceneUnderGui = true;
    if (netRespawn && netRespawnScreen)
        netRespawnScreen->onEnter();
}

void Framework::closeNetRespawnScreen()
{
    if (!netRespawn || !isRoot(netRespawn.Get()))
        return;
    // The screen is told while it is still shown and current. Afterwards no page is current until
    // another set-up chooses one.
    if (netRespawnScreen)
        netRespawnScreen->onLeave();
    netRespawn->hide();
    currentScreen.Reset();
}

void Framework::pushModal(Widget* pWidget, bool bUnparentOnHide)
{
    if (!pWidget)
        return;
    RefPtr<GenericContainer> layer = fullScreenLayer();
    layer->addChildAnchored(pWidget, _PIVOT::Center, 0.0f, true);
    modals.push_back(layer);
    // Both slots go with the layer, so a widget pushed again and again (a
    // drop box's list at every opening) keeps no slot of a layer long gone.
    if (bUnparentOnHide)
        pWidget->signalHide.connect(sigc::track_obj(sigc::mem_fun(*pWidget, &Widget::unparent), *layer));
    // The layer is bound as a plain pointer, used only for comparing. A counted reference would
    // let the widget's own signal keep the layer alive.
    pWidget->signalHide.connect(sigc::track_obj(
        sigc::bind(sigc::mem_fun(*this, &Framework::removeModalLayer), static_cast<Container*>(layer.Get())),
        *layer));
}

RefPtr<GenericContainer> Framework::pushFadeModal(Widget* pWidget)
{
    RefPtr<GenericContainer> layer = fullScreenLayer();
    RefPtr<Image> fade = Image::createSized("ModalBackground", 100.0f, 100.0f);
    layer->addChildAnchored(fade.Get(), _PIVOT::Center, 0.0f, true);
    if (pWidget)
        layer->addChildAnchored(pWidget, _PIVOT::Center, 1.0f, true);
    // pushModal wraps this layer in another and listens to this layer's hiding, not the widget's.
    // To close it, hide the returned layer; hiding only the widget leaves the darkening in place.
    pushModal(layer.Get(), false);
    return layer;
}

// A popup does not become the input root, and hiding it removes its layer without a call to
// unparent the widget.
void Framework::pushPopup(Widget* pWidget, float2 point)
{
    if (!pWidget)
        return;
    RefPtr<GenericContainer> layer = fullScreenLayer();
    layer->addChild(pWidget, point, 0.0f, true);
    popups.push_back(layer);
    pWidget->signalHide.connect(sigc::track_obj(
        sigc::bind(sigc::mem_fun(*this, &Framework::removePopup), static_cast<Container*>(layer.Get())), *layer));
}

void Framework::removeModalLayer(Container* pLayer)
{
    eraseFirst(modals, pLayer);
}

void Framework::removePopup(Container* pLayer)
{
    eraseFirst(popups, pLayer);
}

Widget* Framework::getInputRoot() const
{
    // The last layer pushed wins; the result is null when there is neither a modal nor a page.
    return modals.empty() ? currentScreen.Get() : static_cast<Widget*>(modals.back().Get());
}

void Framework::setFocus(Widget* pWidget)
{
    // Asking again for the same widget sends no events.
    if (focused.Get() == pWidget)
        return;
    // The local reference keeps the old widget alive through its handler, and the member is
    // already given up, so isFocused no longer answers true for it.
    if (RefPtr<Widget> old = std::move(focused))
        old->send(WidgetEvent::LooseFocus);
    focused = pWidget;
    if (pWidget)
        pWidget->send(WidgetEvent::TakeFocus);
}

bool Framework::isFocused(Widget* pWidget) const
{
    // Null is never focused, even while nothing holds the focus.
    return pWidget && focused.Get() == pWidget;
}

} // namespace Gui
