#pragma once
#include "core/Array.h"
#include "core/StringA.h"
#include "gui/Bin.h"

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <vector>

class CNavalObject;

namespace Gui {

class GenericContainer;
class GroupsPanel2;
class HBox;
class Hud1p;
class Hud3p;
class Image;
class Label;
class Map;
class PBar2;
class Sprite;
class TextureView;
class ToggleButton;
class TooltipGenCont;
class VBox;
class VSliderBar;
class Window;

// The bar along the bottom edge of the third-person HUD and everything
// anchored to it: minimap frame, throttle, the selected vessel's picture and
// figures, repair buttons, weapon row, message window and command block.
class StaticPanel : public Bin {
public:
    // One weapon button and what its cell shows.
    struct WeaponSlot {
        RefPtr<Image> icon;
        RefPtr<Image> background;
        RefPtr<ToggleButton> button;
        RefPtr<TooltipGenCont> cell;
        RefPtr<Label> ammoLabel;
    };
    // One repair button: engine, fire or hull.
    struct RepairSlot {
        RefPtr<GenericContainer> cell;
        RefPtr<Image> status;
        RefPtr<ToggleButton> button;
    };

    static constexpr int32_t kButtonCount = 12;
    static constexpr int32_t kWeaponSlotCount = 8;
    static constexpr int32_t kRepairEngine = 0;
    static constexpr int32_t kRepairFire = 1;
    static constexpr int32_t kRepairHull = 2;
    // The weapon group of an attack with every weapon.
    static constexpr int32_t kAllWeapons = 7;

    // What the panel reads of the player's command: the group manager's
    // selected vessels and whether the HUD's band selection is drawn.
    class Selection {
    public:
        virtual ~Selection() = default;
        virtual std::vector<CNavalObject*> selectedVessels() const = 0;
        virtual bool isBandSelectionShown() const = 0;
    };

    // The owning third-person HUD is not counted.
    static RefPtr<StaticPanel> create(Hud1p* pHud1p, Hud3p* pHud3p);
    ~StaticPanel() override;

    // Moves the requested throttle one speed level up (+1) or down (-1)
    // from the start value, or from the requested throttle without one.
    void stepThrottle(const float* pStart, int32_t nStep);
    // A repair button: gives the kind the repair priority, or spreads the
    // effort again when the kind has it already.
    void pressRepair(int32_t nKind);
    // The same toggle on one vessel, without asking the selection.
    static void toggleRepair(CNavalObject& vessel, int32_t nKind);
    // The minimap fills the screen, or with restore set goes back into its
    // frame; either way an armed attack is dropped.
    void setMapMaximised(bool bRestore);
    // The lent map into the frame.
    void placeMapInFrame();
    // The map frame passes its mouse buttons, wheel and moves on to the
    // lent map.
    void forwardFrameMouse();
    // The weapon row back into the console.
    void placeWeaponRow();
    // The map leaves the maximised view's texture.
    void restoreMapView();
    // The message label shows the log again, newest line in view.
    void refreshMessageLog();

    // Null: no selection, repair buttons do nothing.
    void setSelection(Selection* pSelection) noexcept { m_pSelection = pSelection; }

    // Creates every child with the message log shown in the message window.
    void build(const StringA& log);
    // A container of the size holding the label at its centre.
    static RefPtr<GenericContainer> makeLabelBox(float2 size, Label* pLabel);
    // A game-speed button's face: the text and a hidden dark cover.
    static void makeTextFace(ToggleButton& button, const StringA& text, RefPtr<Image>& cover);
    // The four edge strips of the map frame that set m_edgeHover.
    void watchMapEdges();
    // Game speed: one step up, a speed button's click, and the buttons
    // redrawn to show the current root's speed.
    void speedUp();
    void pressTimeButton(int32_t k);
    void refreshTimeButtons();
    // Disarms a chosen weapon: the next click on the scene is no attack.
    void cancelAttack();
    // The arrow cursor and every weapon for the next attack; an armed
    // attack stays armed.
    void resetAttackCursor();

    sigc::signal<void(int32_t)> signalModeChanged;

    std::array<RefPtr<ToggleButton>, kButtonCount> m_buttons;
    std::array<RefPtr<Image>, 4> m_timeOverlays;
    bool m_bThrottleChanged = false;
    ARRAY<WeaponSlot> m_weaponSlots;
    RefPtr<Map> m_pMap;
    RefPtr<Image> m_pMapBorder;
    bool m_bMapMaximised = false;
    RefPtr<HBox> m_pWeaponRow;
    float m_fRequestedThrottle = 0.0f;
    int32_t m_nWeaponKind = kAllWeapons;
    int32_t m_nReleaseMode = 2;
    bool m_bForceShowRetreat = false;
    RefPtr<VSliderBar> m_pThrottleSlider;
    RefPtr<GroupsPanel2> m_pGroupsPanel;
    RefPtr<Image> m_pNavalPanel;
    const Sprite* m_pNavalPanelEmpty = nullptr;
    const Sprite* m_pNavalPanelFull = nullptr;
    std::array<RefPtr<Label>, 3> m_labels;
    std::array<RepairSlot, 3> m_repairSlots;
    const Sprite* m_pRepairGood = nullptr;
    const Sprite* m_pRepairNormal = nullptr;
    const Sprite* m_pRepairCritical = nullptr;
    RefPtr<PBar2> m_pHealthBar;
    bool m_bAttackArmed = false;
    RefPtr<HBox> m_pTimeRow;
    RefPtr<HBox> m_pCommandRow;
    RefPtr<HBox> m_pFormationRow;
    RefPtr<GenericContainer> m_pMarkerBox;
    RefPtr<VBox> m_pCommandColumn;
    RefPtr<VBox> m_pRoot;
    RefPtr<TextureView> m_pMapView;
    RefPtr<GenericContainer> m_pBottomBar;
    RefPtr<Hud1p> m_pHud1p;
    Hud3p* m_pHud3p = nullptr;
    bool m_bThrottleFromButton = false;
    RefPtr<GenericContainer> m_pSpeedLevelBox;
    RefPtr<VBox> m_pSpeedLevelColumn;
    bool m_bDragging = false;
    bool m_bWeaponJustChosen = false;
    std::array<bool, 4> m_edgeHover{};
    RefPtr<GenericContainer> m_pConsole;
    RefPtr<GenericContainer> m_pMapBox;
    RefPtr<Label> m_pMessageLabel;
    RefPtr<Window> m_pMessageWindow;
    RefPtr<GenericContainer> m_pUpperArea;

protected:
    StaticPanel(Hud1p* pHud1p, Hud3p* pHud3p);

private:
    Selection* m_pSelection = nullptr;
};

} // namespace Gui
