#pragma once
#include "menu/ScriptMenu.h"

#include <memory>

namespace Gui {

class NetRespawnImpl;

// The network respawn screen: the page script "netrespawn.py" builds its
// widgets into NetRespawnWidgets, and the implementation lets the player
// pick his name, side and next vessel over them. The framework makes one
// and keeps it.
class NetRespawn : public ScriptMenu {
public:
    static constexpr const char* kScriptName = "netrespawn.py";

    NetRespawn();
    ~NetRespawn() override;

    bool isCreated() const override;
    bool create() override;
    RefPtr<Widget> getRoot() const override;
    void onEnter() override;
    void onLeave() override;

    NetRespawnImpl& impl() const noexcept { return *m_pImpl; }

private:
    std::unique_ptr<NetRespawnImpl> m_pImpl;
};

} // namespace Gui
