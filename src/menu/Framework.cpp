#include "menu/Framework.h"

#include "config/FrameValues.h"
#include "config/StartParameters.h"
#include "gui/Button.h"
#include "gui/Cursor.h"
#include "gui/GenericContainer.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Renderer.h"
#include "gui/Skin.h"
#include "menu/LoadingScreen.h"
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
    delete s_pInstance;
    Skin::release();
}

Framework::Framework()
    : renderer(std::make_unique<Renderer>(g_pAPI3D))
{
    widgetSignalSlots.push_back(
        modalRequest().connect([this](Widget* pWidget) { pushModal(pWidget, true); }));
    widgetSignalSlots.push_back(focusRequest().connect(sigc::mem_fun(*this, &Framework::setFocus)));
    widgetSignalSlots.push_back(focusQuery().connect(sigc::mem_fun(*this, &Framework::isFocused)));
    widgetSignalSlots.push_back(overlayRequest().connect(sigc::mem_fun(*this, &Framework::pushPopup)));
    signalMissionLoading.connect(sigc::mem_fun(*this, &Framework::onMissionLoading));
    signalMissionLoaded.connect(sigc::mem_fun(*this, &Framework::onMissionLoaded));
}

Framework::~Framework()
{
    clearGuiObjects();
    for (sigc::connection& slot : widgetSignalSlots)
        slot.disconnect();
    signalMissionLoading.clear();
    signalMissionLoaded.clear();
    renderer.reset();
    s_pInstance = nullptr;
    focused.Reset();
    popups.clear();
    modals.clear();
    currentScreen.Reset();
}

void Framework::setClock(Clock newClock)
{
    clock = std::move(newClock);
}

float Framework::realTime() const
{
    return clock ? clock() : CurrentFrame().fRealTime;
}

void Framework::addInputListener(InputListener* pListener)
{
    if (pListener && std::find(inputListeners.begin(), inputListeners.end(), pListener) == inputListeners.end())
        inputListeners.push_back(pListener);
}

void Framework::removeInputListener(InputListener* pListener)
{
    std::erase(inputListeners, pListener);
}

void Framework::render() {}

void Framework::showScreen(Widget*) {}
void Framework::setupNothing() {}
void Framework::setupIntro() {}
void Framework::setupIngameScreen() {}
void Framework::setupIngameScreen(const StringA&) {}
void Framework::setupOptionsMenu(bool) {}
void Framework::setupAboutMenu() {}
void Framework::setupNetMenu() {}
void Framework::showNetRespawnScreen() {}

void Framework::pushModal(Widget* pWidget, bool bUnparentOnHide)
{
    if (!pWidget)
        return;
    RefPtr<GenericContainer> layer = fullScreenLayer();
    layer->addChildAnchored(pWidget, _PIVOT::Center, 0.0f, true);
    modals.push_back(layer);
    if (bUnparentOnHide)
        pWidget->signalHide.connect(sigc::mem_fun(*pWidget, &Widget::unparent));
    pWidget->signalHide.connect(
        sigc::bind(sigc::mem_fun(*this, &Framework::removeModalLayer), static_cast<Container*>(layer.Get())));
}

RefPtr<GenericContainer> Framework::pushFadeModal(Widget* pWidget)
{
    RefPtr<GenericContainer> layer = fullScreenLayer();
    RefPtr<Image> fade = Image::createSized("ModalBackground", 100.0f, 100.0f);
    layer->addChildAnchored(fade.Get(), _PIVOT::Center, 0.0f, true);
    if (pWidget)
        layer->addChildAnchored(pWidget, _PIVOT::Center, 1.0f, true);
    pushModal(layer.Get(), false);
    return layer;
}

void Framework::pushPopup(Widget* pWidget, float2 point)
{
    if (!pWidget)
        return;
    RefPtr<GenericContainer> layer = fullScreenLayer();
    layer->addChild(pWidget, point, 0.0f, true);
    popups.push_back(layer);
    pWidget->signalHide.connect(
        sigc::bind(sigc::mem_fun(*this, &Framework::removePopup), static_cast<Container*>(layer.Get())));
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
    return modals.empty() ? currentScreen.Get() : static_cast<Widget*>(modals.back().Get());
}

void Framework::setFocus(Widget* pWidget)
{
    if (focused.Get() == pWidget)
        return;
    if (RefPtr<Widget> old = std::move(focused))
        old->send(WidgetEvent::LooseFocus);
    focused = pWidget;
    if (pWidget)
        pWidget->send(WidgetEvent::TakeFocus);
}

bool Framework::isFocused(Widget* pWidget) const
{
    return pWidget && focused.Get() == pWidget;
}

void Framework::registerGuiObject(Widget*) {}

void Framework::clearGuiObjects()
{
    scriptWidgets.clear();
}

} // namespace Gui
