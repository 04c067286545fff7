#pragma once
#include "core/Matrix.h"
#include "core/RefClass.h"
#include "screens/StaticPanel.h"
#include "screens/TextMessageStyle.h"
#include "world/ObjectPtr.h"

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CAbstractInteractiveObject;
class CNavalObject;
class CCameraPolicy_Tactic;
namespace NAI {
class CNavalAI;
}

namespace Gui {

class GroupsPanel2;
class Hud;
class Hud3p;
class UnitButton;
struct MapCommandSignals;

// The player's units in the third-person view: which vessels the player
// commands, which of them are selected and which one the camera follows.
// It reacts to the vessels' own signals and steps once per frame through a
// thinking object under the current scene root. Owned by the groups panel.
class GroupManager : public RefClass<1>, public StaticPanel::Selection, public sigc::trackable {
public:
    using Units = std::vector<CNavalObject*>;
    static constexpr size_t kMaxUnits = 16;
    // AI status of a vessel as the manager reads it.
    static constexpr int32_t kCommon = 0;
    static constexpr int32_t kChild = 1;
    static constexpr int32_t kLeader = 2;
    static constexpr uint8_t kEmptySlot = 0xFF;

    // What was saved when the player left the tactical view.
    struct TacticViewSave {
        Units units;
        std::map<CNavalObject*, uint8_t> renderers;
        CCameraPolicy_Tactic* pPolicy = nullptr;
        float fViewDistance = 0.0f;
        float3 vcTarget{0.0f, 0.0f, 0.0f};
        float3 vcDirection{0.0f, 0.0f, 1.0f};
        void clear()
        {
            units.clear();
            renderers.clear();
            pPolicy = nullptr;
        }
    };

    explicit GroupManager(GroupsPanel2* pPanel);
    ~GroupManager() override;

    void setUnits(Units units);
    void clear(bool bDetachButtons);
    void refresh();
    void applyFocus(const Units& selection);
    void selectRequested(Units& request);
    void selectGroupOf(CNavalObject* pVessel);
    void selectAll();
    void focusNext(bool bBackwards);
    void requestFocus(CNavalObject* pVessel);
    void syncRadio();
    void think();
    void onHudModeChanged(int32_t nMode);

    void pushCursorKind(int32_t nKind);
    void popCursorKind();
    void resetCursorKind();

    // Orders to the selected units. The button orders act only through the
    // gate: cursor shown, in-game screen current, a selection, no band.
    static constexpr int32_t kAutoFormation = 6;
    bool orderGate() const;
    // A formation group of the vessels (code 0: the first leader's
    // formation, else a column); the new leader, null for none.
    CNavalObject* makeFormation(int32_t nCode, const Units& vessels);
    void pressFormation(int32_t nCode);
    void retreat();
    void zigzag();
    void moveAhead();
    // The crew button's state goes to every selected unit's crew: all of
    // its weapon posts below deck, or all up.
    void crewInside();
    void weaponClicked(int32_t nKind);
    // A weapon button's right click: that kind holds fire (0 every kind,
    // after dropping the targets; 7 stops the smoke).
    void holdFire(int32_t nKind);
    void attackTarget(CAbstractInteractiveObject* pTarget, int32_t nKind);
    void defendTarget(CAbstractInteractiveObject* pTarget);
    void deleteAllWaypoints();
    void removeLastWaypoint();
    // A unit's radio (0) or radar (1) was destroyed.
    void onSystemDestroyed(CNavalObject* pUnit, int32_t nIndex);
    // The first 16 of the selection: their leaders, and the rest that is
    // not among the first 15 members of a leader's group.
    static void splitLeadersAndOthers(const Units& selection, Units& leaders, Units& others);
    // The translation of a printf format when its conversions are the
    // key's, else the key.
    static StringA checkedFormat(const StringA& key, const StringA& translation);

    // The mouse on the 3D scene (the HUD's play area), through the pointer
    // gate: cursor shown, in-game screen current, map not maximised.
    // Collision group masks of the picks: hover and right click, left
    // click, double click, and the grabbed buoy.
    static constexpr uint32_t kHoverMask = 0x2800018;
    static constexpr uint32_t kLeftClickMask = 0x2000008;
    static constexpr uint32_t kNavalMask = 0x8;
    static constexpr uint32_t kBuoyMask = 0x800000;
    bool pointerGate() const;
    // The play area's wheel, releases, double click and moves come here.
    void hookView(Hud3p& hud);
    void onViewPointerMove(float x, float y);
    void onViewLeftRelease();
    void onViewRightRelease();
    void onViewDoubleClick();
    void onViewWheel(int32_t nDelta);
    void onBandSelect(Rect rect);
    void onVesselLeftClick(CNavalObject* pVessel);
    void onBaseLeftClick(CAbstractInteractiveObject* pBase);
    void onTargetRightClick(CAbstractInteractiveObject* pObject);
    // The cursor that tells what a click on the target would do.
    void targetCursorKind(CAbstractInteractiveObject* pTarget);
    void vesselCursorKind(CNavalObject* pVessel);
    void handCursor(CAbstract3DObject* pObject);
    // The grabbed buoy's waypoint follows the pointer to the sea point
    // under it.
    void dragBuoy(float2 at);
    // A right click on a buoy removes its waypoint from its unit's route.
    void removeBuoyWaypoint(CAbstract3DObject* pObject);
    // A unit's edited route, as the map reports its own edits.
    void reportWaypoints(CNavalObject* pUnit, const std::vector<float2>& points);
    static int32_t weaponCursor(int32_t nWeapon);
    CAbstract3DObject* getHovered() const noexcept { return m_hovered.Get(); }

    // The map's reports (the record's handlers).
    // A ray to the sea must go down by more than this.
    static constexpr float kSeaRayEpsilon = 0.001f;
    // The sea point under a GUI point; (1e12, 1e12, 1e12) for none.
    // The matrix works relative to the origin, the eye and the answer do not.
    static float3 seaPointUnder(float2 gui, const float4x4& inverseViewProjection, const float3& eye,
                                const float3& origin = float3(0.0f, 0.0f, 0.0f));
    float3 onPointQuery(float2 gui) const;
    // The tactical camera glides to the sea point (x, z).
    void glideCameraTo(float2 point);
    void onMoveOrder(float2 point);
    void onWaypointsEdited(CNavalObject* pVessel, const std::vector<float2>& points);
    bool onSeaClickFilter(float2 point) const;
    void formationMove(const Units& units, float2 point);
    static void dropWaypoints(CNavalObject* pVessel);
    static bool controlHeld();

    // Handlers of the units' signals.
    void onUnitDamaged(CNavalObject* pUnit);
    void onUnitLost(CNavalObject* pUnit);
    void onWaypointsChanged(int32_t nCount, CNavalObject* pUnit);
    // Handlers of the unit buttons, gated as the buttons ask.
    void onButtonClick(CNavalObject* pUnit);
    void onButtonRightRelease(CNavalObject* pUnit);
    void onButtonDoubleClick(CNavalObject* pUnit);

    // What the static panel reads.
    const std::vector<CNavalObject*>& selectedVessels() const override { return m_selection; }
    bool isBandSelectionShown() const override;

    const Units& getUnits() const noexcept { return m_units; }
    const Units& getSelection() const noexcept { return m_selection; }
    bool isAttached() const noexcept { return m_bAttached; }
    MapCommandSignals* getMapCommands() const noexcept { return m_pMapCommands; }
    // The waypoint counts not yet applied (unit, count).
    const std::vector<std::pair<CNavalObject*, int32_t>>& pendingLines() const noexcept { return m_pendingLines; }
    // The count last applied to each unit's buoys.
    int32_t buoyCount(CNavalObject* pUnit) const;
    const TextMessageStyle& messageStyle() const noexcept { return m_messageStyle; }
    const std::array<uint8_t, 4>& cursorRing() const noexcept { return m_cursorRing; }
    CAbstract3DObject* getDragged() const noexcept { return m_dragged.Get(); }
    void setDragged(CAbstract3DObject* pObject) { m_dragged.Reset(pObject); }

    // Whether a Control key is held; the input system's keys unless replaced.
    using ControlHeldQuery = bool (*)();
    static void setControlHeldQuery(ControlHeldQuery pfnQuery) noexcept;

    // The vessel's naval AI; null without one.
    static NAI::CNavalAI* aiOf(const CNavalObject* pVessel);
    // The AI status of a vessel: Common without an AI.
    static int32_t statusOf(const CNavalObject* pVessel);
    // The vessel leaves its group: a leader dissolves it.
    static void leaveGroup(CNavalObject* pVessel);
    // "Map.Friend" and the name of the vessel's kind.
    static StringA pictureOf(const CNavalObject& vessel);
    // The vessel's name as the player reads it.
    static StringA displayNameOf(const CNavalObject& vessel);

private:
    // The in-game screen's HUD context; null without one.
    static Hud* hudContext();
    bool isUnit(const CNavalObject* pVessel) const;
    bool isSelected(const CNavalObject* pVessel) const;
    UnitButton* buttonOf(CNavalObject* pVessel) const;
    void attachUnits();
    void attachToMap();
    // The static panel's command buttons.
    void connectCommandButtons();
    void connectMapHandlers();
    // The map record's selection request: the units with a working radio.
    void onSelectRequest(Units& request);
    void ensureThinker();
    void addUnit(CNavalObject* pUnit);
    void applyFocusRequest(CNavalObject* pVessel);
    void applyBuoys(CNavalObject* pUnit, int32_t nCount);
    // Whether a unit button's event may act: cursor shown, in-game screen
    // current, no band selection.
    bool buttonsLive() const;
    void cancelPendingAttack() const;
    StaticPanel* staticPanel() const;
    // The play area's hookup and the band selection, on the first attach.
    void hookViewOnce();
    // The focus for a click on open water: the HUD's vessel when it is a
    // unit, else the first leader, else the first unit.
    CNavalObject* focusCandidate() const;
    static void grabFocusWithoutCamera(CNavalObject* pVessel);

    TextMessageStyle m_messageStyle;
    GroupsPanel2* m_pPanel;
    MapCommandSignals* m_pMapCommands = nullptr;
    Units m_units;
    ObjectPtr m_dragged;
    ObjectPtr m_hovered;
    std::vector<std::pair<CNavalObject*, int32_t>> m_pendingLines;
    Units m_lostUnits;
    Units m_focusRequests;
    bool m_bAttached = false;
    std::array<uint8_t, 4> m_cursorRing{kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};
    uint8_t* m_pCursorTop = m_cursorRing.data();
    Units m_selection;
    std::vector<sigc::connection> m_unitConnections;
    // The map's and the static panel's signals this manager listens to: their
    // owners may outlive it.
    std::vector<sigc::connection> m_attachConnections;
    TacticViewSave m_tacticSave;
    // The thinking objects made for this manager, one per scene root.
    std::vector<ObjectPtr> m_thinkers;
    std::map<CNavalObject*, int32_t> m_buoys;
    sigc::connection m_modeConnection;
    bool m_bViewHooked = false;
};

} // namespace Gui
