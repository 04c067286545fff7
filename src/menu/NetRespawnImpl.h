#pragma once
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "gui/Widget.h"
#include "menu/NavalsDataBase.h"
#include "menu/NetRespawnLink.h"

#include <sigc++/connection.h>

#include <cstdint>
#include <vector>

namespace Gui {

class GenericContainer;
class Label;
class NetRespawnWidgets;

// Everything behind the network respawn screen's widgets: the own name,
// the side, the vessel types the side may sail with the chosen one's
// preview and description, and the players' table. Main thread only.
class NetRespawnImpl {
public:
    static constexpr const char* kLabelStyle = "NewMenu.TimesSmall1";
    static constexpr const char* kDefaultNameKey = "Default Player";
    // The two sides of the team game.
    static constexpr uint32_t kFirstSide = 16;
    static constexpr uint32_t kSecondSide = 32;
    // The own name travels in a message of at most this many characters.
    static constexpr uint32_t kMaxNameLength = 31;
    // Characters a player name never holds.
    static constexpr const char* kRefusedNameCharacters = "\\/:*?\"<>|\t&\x1a\n'\r";
    static constexpr float kPreviewDistance = 100.0f;
    // A camera this far west would show the preview among the islands.
    static constexpr float kPreviewWestLimit = 6000.0f;
    static constexpr float kPreviewShift = 10000.0f;
    static constexpr uint32_t kFirstShipLabels = 5;

    NetRespawnImpl();
    ~NetRespawnImpl();
    NetRespawnImpl(const NetRespawnImpl&) = delete;
    NetRespawnImpl& operator=(const NetRespawnImpl&) = delete;

    RefPtr<Widget> root() const;
    void releaseRoot();
    // Decorates and wires the record's widgets; once.
    void initialize();

    void open();
    void close();
    void showPreview();
    void onSideChanged();
    void select();
    void cancel();
    void exitToMainMenu();

    void fillNavalList();
    void refreshPlayers();
    void fillPlayerName();
    // 16 while the side box's first entry is selected, else 32.
    uint32_t sideFlag() const;
    // The vessel type of the selected row; empty without one.
    StringA selectedNavalType() const;

    const NavalsDataBase& navals() const noexcept { return m_navals; }
    Label* descriptionLabel() const noexcept { return m_description.Get(); }
    // Where the last preview was asked for, and whether it was moved east.
    const float3& previewPoint() const noexcept { return m_vcPreview; }
    bool previewMoved() const noexcept { return m_bPreviewMoved; }

private:
    NetRespawnWidgets& widgets() const;
    NetRespawnLink* link() const { return NetRespawnLink::get(); }
    bool isCurrent() const;
    void takeGameMode(NetRespawnLink& link);
    Label& shipLabel(uint32_t nIndex);
    StringA shipName(const StringA& sType) const;
    void showDescription(const StringA& sType);
    StringA nameForPlay() const;
    void setCameraControl(bool bOn);

    RefPtr<GenericContainer> m_root;
    RefPtr<Label> m_description;
    std::vector<RefPtr<Label>> m_shipLabels;
    NavalsDataBase m_navals;
    std::vector<sigc::connection> m_slots;
    sigc::connection m_playersChanged;
    const void* m_pGameMode = nullptr;
    // The session's vessel types and the positions the side may sail, as
    // the ship list shows them.
    std::vector<StringA> m_types;
    std::vector<int32_t> m_available;
    float3 m_vcPreview{};
    bool m_bPreviewMoved = false;
};

} // namespace Gui
