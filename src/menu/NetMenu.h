#pragma once
#include "core/StringA.h"
#include "menu/ScriptMenu.h"

#include <cstdint>
#include <memory>

namespace Gui {

class NetMenuImpl;

// The network menu: the page script "netmenu.py" builds its widgets into
// NetMenuWidgets, and the implementation browses, joins and keeps the
// favourite servers over them. The framework makes one and keeps it.
class NetMenu : public ScriptMenu {
public:
    static constexpr const char* kScriptName = "netmenu.py";

    NetMenu();
    ~NetMenu() override;

    bool isCreated() const override;
    bool create() override;
    RefPtr<Widget> getRoot() const override;
    void onEnter() override;
    void onLeave() override {}

    // A text the network system leaves for the next time the menu is
    // entered (a lost or closed connection), shown once in the error box.
    void setPendingMessage(const StringA& sText, const StringA& sDetail);
    // The title of the network mission with that id; empty for -1 or an
    // unknown id.
    StringA getMissionTitle(int32_t nMissionId) const;
    // A finished host look-up of a favourite.
    void onHostResolved(uintptr_t nHandle, uint32_t dwStatus);

    NetMenuImpl& impl() const noexcept { return *m_pImpl; }

private:
    std::unique_ptr<NetMenuImpl> m_pImpl;
};

} // namespace Gui
