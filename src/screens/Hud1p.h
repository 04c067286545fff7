#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "gui/GenericContainer.h"

#include <sigc++/sigc++.h>

#include <cstdint>

namespace Gui {

class CommandsPanel;
class LeftPanel;
class MessagesPanel;
class TorpedosList;
class WeaponPanel;

// The first-person HUD: the view from a station of the player's boat. It
// lays out the left panel, two weapon panels, the messages panel, the
// torpedo list and the commands panel, resets them after a mission and
// passes the HUD update's values on. The HUD context swaps it in for the
// first-person mode.
class Hud1p : public GenericContainer {
public:
    static RefPtr<Hud1p> create(StringA& log);
    ~Hud1p() override;

    virtual void build(StringA& log);
    void render(Renderer& renderer) override;
    // Resets the panels' shown values; the weapon panels keep theirs.
    void clear() override;

    LeftPanel* getLeftPanel() const noexcept { return m_pLeftPanel.Get(); }
    WeaponPanel* getWeaponPanel() const noexcept { return m_pWeaponPanel.Get(); }
    WeaponPanel* getSecondWeaponPanel() const noexcept { return m_pSecondWeaponPanel.Get(); }
    MessagesPanel* getMessagesPanel() const noexcept { return m_pMessagesPanel.Get(); }
    TorpedosList* getTorpedosList() const noexcept { return m_pTorpedosList.Get(); }
    CommandsPanel* getCommandsPanel() const noexcept { return m_pCommandsPanel.Get(); }

    void setWeaponKind(int32_t kind);
    void setSecondWeaponKind(int32_t kind);
    void setAmmoCount(int32_t count, bool asPercent);
    void setSecondAmmoCount(int32_t count);
    void setAmmoReserve(int32_t reserve);
    void clearSecondAmmoReserve();
    void setReloadProgress(float fraction);
    void setHeat(float fraction);
    void setCrewCount(int32_t count);
    void setCompassDirection(const float3& direction);
    void refreshMessages();
    void toggleMessagesPanel();
    void setTorpedoToList(int32_t index, float seconds, bool hostile);
    void pushButtonX4();
    void pushButtonX1();
    // Shows the commands panel when hidden, hides it when shown.
    void toggleCommands();

protected:
    Hud1p() = default;

private:
    RefPtr<LeftPanel> m_pLeftPanel;
    RefPtr<WeaponPanel> m_pWeaponPanel;
    RefPtr<WeaponPanel> m_pSecondWeaponPanel;
    RefPtr<MessagesPanel> m_pMessagesPanel;
    RefPtr<TorpedosList> m_pTorpedosList;
    RefPtr<CommandsPanel> m_pCommandsPanel;
    sigc::connection m_teardown;
};

} // namespace Gui
