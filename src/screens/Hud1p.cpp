/*
 * Builds the first-person HUD from its panels and forwards values to them. create runs build
 * before handing the object out, and the other methods rely on that, since they use the panel
 * pointers without null checks. Mission teardown calls clear through a signal connected in build
 * and cut in the destructor.
 */
#include "screens/Hud1p.h"

#include "gui/Box.h"
#include "gui/Cursor.h"
#include "gui/GuiSignals.h"
#include "gui/Image.h"
#include "screens/CommandsPanel.h"
#include "screens/HudUnits.h"
#include "screens/LeftPanel.h"
#include "screens/MessagesPanel.h"
#include "screens/ScreensHost.h"
#include "screens/TorpedosList.h"
#include "screens/WeaponPanel.h"

namespace Gui {

RefPtr<Hud1p> Hud1p::create(StringA& log)
{
    RefPtr<Hud1p> hud(new Hud1p);
    hud->build(log);
    return hud;
}

Hud1p::~Hud1p()
{
    // The slot calls clear on this object, so it is cut before the panels it uses are released.
    m_teardown.disconnect();
}

void Hud1p::build(StringA& log)
{
    GenericContainer::init();
    m_pLeftPanel = LeftPanel::create();
    m_pWeaponPanel = WeaponPanel::create();
    m_pSecondWeaponPanel = WeaponPanel::create();
    m_pMessagesPanel = MessagesPanel::create(log);
    m_pTorpedosList = TorpedosList::create();
    // The commands panel is given the torpedo list, so the list has to exist by now.
    m_pCommandsPanel = CommandsPanel::create(m_pTorpedosList.Get());
    m_pCommandsPanel->hide();

    RefPtr<Image> spacer = Image::create();
    SizeToSprite(*spacer, "Hud.MessagesPanel.temp_line");
    const float2 messages = m_pMessagesPanel->size();
    RefPtr<GenericContainer> messageBox = GenericContainer::create();
    // The box is as wide as the spacer and the messages panel together, which puts the panel to
    // the right of the spacer. With a spacer 4 wide and messages 30 wide, the box is 34 wide and
    // the panel starts at 4.
    messageBox->setSizeRequest(spacer->size().x + messages.x, messages.y);
    messageBox->addChildAnchored(spacer.Get(), _PIVOT::BottomLeft, 0.0f, true);
    messageBox->addChildAnchored(m_pMessagesPanel.Get(), _PIVOT::BottomRight, 0.0f, true);

    RefPtr<VBox> weapons = VBox::create();
    weapons->packEnd(m_pSecondWeaponPanel.Get(), false, Box::Shrink, 0.0f, 0.0f);
    weapons->packEnd(m_pWeaponPanel.Get(), false, Box::Shrink, 0.0f, 0.0f);

    setSizeRequest(100.0f, 100.0f);
    // Connected only after the panels are created, because clear dereferences them.
    if (sigc::signal<void()>* pTeardown = ScreensHost::framework().missionTeardownSignal())
        m_teardown = pTeardown->connect(sigc::mem_fun(*this, &Hud1p::clear));

    addChildAnchored(m_pLeftPanel.Get(), _PIVOT::BottomLeft, 1.0f, true);
    addChildAnchored(weapons.Get(), _PIVOT::BottomRight, 2.0f, true);
    addChildAnchored(messageBox.Get(), _PIVOT::BottomLeft, 3.0f, true);
    addChildAnchored(m_pTorpedosList.Get(), _PIVOT::TopLeft, 4.0f, true);
    addChildAnchored(m_pCommandsPanel.Get(), _PIVOT::TopLeft, 5.0f, true);
}

void Hud1p::render(Renderer& renderer)
{
    // The station plays without a mouse pointer unless one was asked for.
    if (RefPtr<Widget> cursor = cursorQuery().Emit()) {
        const auto* pCursor = dynamic_cast<const Cursor*>(cursor.Get());
        // Checked on every render, so a pointer shown by other code is hidden again unless it has
        // a visibility request. A widget that is not a Cursor cannot carry a request and is hidden
        // whenever it is visible.
        if (cursor->visibleFlag() && !(pCursor && pCursor->getVisibilityRequest()))
            cursor->hide();
    }
    GenericContainer::render(renderer);
}

void Hud1p::clear()
{
    m_pLeftPanel->clear();
    m_pMessagesPanel->clear();
    m_pTorpedosList->clear();
    // Back to the state build leaves it in, so the next mission starts with the commands hidden.
    m_pCommandsPanel->hide();
}

void Hud1p::setWeaponKind(int32_t kind)
{
    m_pWeaponPanel->setWeaponKind(kind);
}

void Hud1p::setSecondWeaponKind(int32_t kind)
{
    m_pSecondWeaponPanel->setWeaponKind(kind);
}

void Hud1p::setAmmoCount(int32_t count, bool asPercent)
{
    m_pWeaponPanel->setAmmoCount(count, asPercent);
}

void Hud1p::setSecondAmmoCount(int32_t count)
{
    // The second panel gets a plain count; only the main panel can be asked for a percentage.
    m_pSecondWeaponPanel->setAmmoCount(count, false);
}

void Hud1p::setAmmoReserve(int32_t reserve)
{
    m_pWeaponPanel->setAmmoReserve(reserve);
}

void Hud1p::clearSecondAmmoReserve()
{
    // Passes the panel's marker for no reserve, which is a different request from a reserve of
    // zero.
    m_pSecondWeaponPanel->setAmmoReserve(WeaponPanel::kNoReserve);
}

void Hud1p::setReloadProgress(float fraction)
{
    m_pWeaponPanel->setReloadProgress(fraction);
}

void Hud1p::setHeat(float fraction)
{
    m_pWeaponPanel->setHeat(fraction);
}

void Hud1p::setCrewCount(int32_t count)
{
    m_pMessagesPanel->setCrewCount(count);
}

void Hud1p::setCompassDirection(const float3& direction)
{
    m_pLeftPanel->setCompassDirection(direction);
}

void Hud1p::refreshMessages()
{
    m_pMessagesPanel->onNewMessage();
}

void Hud1p::toggleMessagesPanel()
{
    m_pMessagesPanel->toggle();
}

void Hud1p::setTorpedoToList(int32_t index, float seconds, bool hostile)
{
    m_pTorpedosList->setTorpedo(index, seconds, hostile);
}

void Hud1p::pushButtonX4()
{
    m_pLeftPanel->setZoomX4();
}

void Hud1p::pushButtonX1()
{
    m_pLeftPanel->setZoomX1();
}

void Hud1p::toggleCommands()
{
    // The widget's own flag is the only state, so a hide from clear is taken into account by the
    // next toggle.
    if (m_pCommandsPanel->visibleFlag())
        m_pCommandsPanel->hide();
    else
        m_pCommandsPanel->show();
}

} // namespace Gui
