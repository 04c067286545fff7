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
        virtual const std::vector<CNavalObject*>& selectedVessels() const = 0;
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

    // The display of the selection, every frame in the third-person view:
    // picture, figures, repair states, weapon cells and command buttons.
    void update();
    // One weapon cell with its count: -1 hides it, 0 shows it covered and
    // unpickable. Nothing changes while an attack is armed.
    void showWeaponSlot(int32_t nCount, int32_t k, bool bPercentage);
    // The weapon row emptied: every cell leaves it.
    void clearWeaponButtons();
    // One attack row's cell back into the row with its count, its button
    // pressed while the row fires; -1 leaves it out.
    void setWeaponButton(int32_t nCount, int32_t k, bool bActive);
    // Both throttle sliders to the band of the level (-1 astern to 1
    // ahead); with apply set the level is also passed to the vessel.
    void setThrottle(float fLevel, bool bApply);
    // A speed-level button: only with one vessel selected, and never
    // astern, which the vessel's orders cannot carry.
    void pressSpeedLevel(float fLevel);
    // A weapon button arms an attack with its weapon group (0: every
    // weapon); the smoke button arms nothing.
    void chooseWeapon(int32_t k);
    // A formation button shows its formation as chosen, with several
    // vessels selected.
    void showFormationChoice(int32_t k);
    // Resets what the panel shows when a mission ends.
    virtual void clear();
    // The vessel's share of the repair effort for a button's kind.
    static float repairShareOf(const CNavalObject& vessel, int32_t nKind);
    // Throttle slider positions of the band that holds the level: the
    // panel's own and the first-person HUD's.
    static float2 throttleBand(float fLevel);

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
    // The current camera draws into a texture of the view's pixel size,
    // which the view shows.
    void showSceneInFrame();
    // The map's speed unit per world unit per second.
    float speedFactor() const;
    void showNoVessel();
    void showOneVessel(CNavalObject& vessel);
    void showSeveralVessels(const std::vector<CNavalObject*>& vessels);
    // A throttle chosen on the panel goes to the one selected vessel.
    void passThrottle(CNavalObject& vessel);
    void showRepairStates(const CNavalObject& vessel);
    void showWeaponButtons(CNavalObject* const* ppVessels, size_t n, bool bSmokePressed);
    void showCommandButtons(uint32_t states, bool bSomeSeesEnemy);
    // The formation button of the leader's group when exactly that group
    // is selected.
    void showLeaderFormation(const std::vector<CNavalObject*>& vessels, CNavalObject* pLeader);

    // A cell's count and pickability, the cell packed at the row's end.
    void fillWeaponSlot(int32_t nCount, int32_t k, bool bPercentage);

    Selection* m_pSelection = nullptr;
};

} // namespace Gui
