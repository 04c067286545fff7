#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"
#include "gui/StretchingContainer.h"
#include "screens/MapOverlays.h"
#include "screens/MapSpace.h"

#include "world/ObjectPtr.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CAbstractInteractiveObject;
class CNavalObject;

namespace Gui {

class GenericContainer;
class Grid;
class GroupManager;
class Icon;
class Image;
class Hud3p;
class Land;
class Map;
class Path;
class PathJoint;
class PBar2;
class PhantomIcon;
class StaticPanel;
class RenderWidgetAdapter;
class Sprite;

// The content layer of the tactical map: it keeps the full transform from
// map space to the screen (the map's radar centring, then its combined
// view), converts points both ways through it and holds the map objects in
// its object container, over the stencil image of the naval areas. Scripts
// rebuild its dynamic objects every cycle (clear them, add an icon per
// unit); each draw first hides what the player's side cannot see and
// leaves a ghost where a contact was lost.
class World : public StretchingContainer {
public:
    static constexpr float kGhostLayer = 2.0f;
    static constexpr float kPathLayer = 4.0f;
    static constexpr float kLandLayer = 3.1f;
    static constexpr float kFlagScale = 1.5f;
    static constexpr float kIconLayer = 100.0f;
    static constexpr uint32_t kPoolSize = 8;
    static constexpr uint32_t kGhostColor = 0xFFF8AC81;
    static constexpr uint32_t kWhite = 0xFFFFFFFF;
    // Speed factors from metres per second: km/h and knots.
    static constexpr float kMetricSpeed = 3.6f;
    static constexpr float kKnotSpeed = 1.944f;

    // Layers inside the object container.
    static constexpr float kStencilLayer = 1.0f;
    static constexpr float kAdapterLayer = 3.0f;
    // The layers of the object container and of the grid in the world.
    static constexpr float kObjectsLayer = 1.0f;
    static constexpr float kGridLayer = 2.0f;
    static constexpr uint32_t kDefaultStencilTint = 0xB2006600;

    static RefPtr<World> create();
    ~World() override;
    void init() override;

    void setMap(Map* pMap) noexcept { m_pMap = pMap; }
    Map* getMap() const noexcept { return m_pMap; }

    // Takes the radar centring D; the full transform becomes D followed by
    // the map's combined transform as it stands.
    void setViewTransform(const float3x2& radarCentring);
    const float3x2& radarTransform() const noexcept { return m_radar; }
    const float3x2& fullTransform() const noexcept { return m_full; }
    // Icons keep their size on screen: diag(1 / (scale * reference size)).
    const float2x2& iconScale() const noexcept { return m_iconScale; }

    // diag(1 / (scale * reference size)) from the map as it stands now.
    float2x2 currentIconScale() const;

    float2 screenToWorld(float2 guiPoint) const;
    float2 worldToScreen(float2 mapPoint) const;

    // Everything the world holds goes; the stencil image and the render
    // adapter are put back.
    void clear() override;
    // Everything added since the last cycle goes; icons return to the pool.
    void clearDynamicObjects();
    void updateSpeedUnit();
    float speedFactor() const noexcept { return m_fSpeedFactor; }

    // An icon for the unit (or for no object) with the placement in map
    // space, in the sprite of its type and relation; the map has decided
    // that the icon may be added.
    void addIcon(const float3x2& placement, int32_t type, int32_t relation, CAbstractInteractiveObject* pObject);
    RefPtr<Icon> acquireIcon(const CAbstractInteractiveObject* pObject);
    void releaseIcon(const RefPtr<Icon>& icon);
    // The sprite name "<form>.<relation><type>[Under]" of a unit; written
    // into the buffer, which it returns.
    const char* spriteName(char (&buffer)[96], int32_t type, int32_t relation,
                           const CAbstractInteractiveObject* pObject);
    static uint32_t relationColor(int32_t relation);

    // Hides the contacts the player's side does not see, drops old ghosts
    // and leaves new ones; the first step of every draw.
    void syncVisibility();
    void render(Renderer& renderer) override;

    bool isSelected(const CAbstractInteractiveObject* pObject);
    void setSelected(const CAbstractInteractiveObject* pObject, bool selected);
    uint32_t colorOf(const CAbstractInteractiveObject* pObject);
    bool hasColor(const CAbstractInteractiveObject* pObject) const;
    void setColor(const CAbstractInteractiveObject* pObject, uint32_t color);
    void removeColor(const CAbstractInteractiveObject* pObject);

    // A route through the points (the first the vessel's own position) with
    // a flag on every waypoint, in the relation's flag sprite; the vessel
    // may be null.
    void addNavalPath(const std::vector<float2>& points, int32_t relation, CAbstractInteractiveObject* pVessel);
    RefPtr<Path> buildPath(const std::vector<float2>& points, const StringA& flagSprite,
                           CAbstractInteractiveObject* pVessel);
    void buildWaypointFlags(const std::vector<float2>& points, CAbstractInteractiveObject* pVessel);

    // Keeps and shows an outline that loaded; one that did not is dropped.
    void addLand(const RefPtr<Land>& land);
    const std::vector<RefPtr<Land>>& lands() const noexcept { return m_lands; }

    const std::vector<RefPtr<Icon>>& icons() const noexcept { return m_icons; }
    const std::vector<RefPtr<Path>>& paths() const noexcept { return m_paths; }
    const std::vector<RefPtr<PathJoint>>& waypointFlags() const noexcept { return m_flags; }
    const std::vector<RefPtr<PhantomIcon>>& ghosts() const noexcept { return m_ghosts; }
    const std::vector<RefPtr<Icon>>& pool() const noexcept { return m_pool; }
    const std::vector<CAbstractInteractiveObject*>& contacts() const noexcept { return m_snapshot; }
    uint32_t deathPlaceCount() const noexcept { return m_deathPlaces; }
    const Sprite* navalAreaSprite() const noexcept { return m_pNavalArea; }

    // The look of the representation in use.
    void setGridColor(const float4& color);
    const float4& gridColor() const noexcept { return m_gridColor; }
    bool isGridShown() const noexcept { return m_bGridShown; }
    // The stencil image's tint: the colour of the naval areas.
    void setStencilColor(const float4& color);
    void showStencil();
    void hideStencil();
    // Centres the map form on the units (without a list: the selected
    // vessels, else every friendly one); false when it finds none.
    bool centerOnUnits(const std::vector<CNavalObject*>* pUnits = nullptr);

    // ---- overlays of the map form (WorldOverlays.cpp, WorldLabels.cpp) ----
    static constexpr float kLabelBarLayer = 33.0f;
    static constexpr float kConeReach = 2000.0f;
    static constexpr uint32_t kConeNearColor = 0x60FF0011;
    static constexpr uint32_t kConeFarColor = 0x00FF0011;
    // The detector, line, cone and fire-range sprites; once, at init.
    void createResources();
    const MapOverlays* overlays() const noexcept { return m_pOverlays.get(); }
    // The render adapter's layer: the fire ranges, then the line list.
    void drawAdapterLayer(Renderer& renderer);
    void drawDetectionAreas(Renderer& renderer);
    void drawFireRanges(Renderer& renderer);
    // The first 256 lines (the order lines, then the routes' segments) as
    // tapered quads in one draw.
    void drawLines(Renderer& renderer);
    void drawCameraCone(Renderer& renderer);
    void drawLabels(Renderer& renderer);
    // The quads of the last line draw.
    uint32_t drawnLineCount() const noexcept { return m_drawnLines; }
    // The unit's label text: its name, then "<speed> <unit>".
    const char* labelText(const CAbstractInteractiveObject& object);

    // ---- order lines of the player's units (WorldOrders.cpp) ----
    static constexpr uint32_t kAttackColor = 0xFFCC0000;
    static constexpr uint32_t kSelectedAttackColor = 0xFFFF0000;
    static constexpr uint32_t kMoveColor = 0xFF00FF00;
    static constexpr uint32_t kDefendColor = 0xFFFFFF00;
    // A line between two map points.
    void addLine(float2 fromMap, float2 toMap, uint32_t color);
    const std::vector<MapLine>& lines() const noexcept { return m_lines; }
    void addAttackLines(CNavalObject& vessel);
    void addMoveLine(CNavalObject& vessel);
    void addDefendLine(CNavalObject& vessel);
    void showWaypoints(CNavalObject& vessel);

    // The unit-group manager of the third-person HUD; null without one.
    static GroupManager* groupManager();

    // ---- the player's pointer and the map's orders ----
    void onLButtonPress() override;
    void onLButtonRelease() override;
    void onRButtonRelease() override;
    void onMouseMove(float x, float y) override;
    void onMouseLeave() override;
    // A waypoint flag was pressed: its waypoint follows the pointer until
    // the left button is released.
    void beginWaypointDrag(PathJoint* pFlag);
    // The map's selection becomes the units', centring on them unless the
    // map fills the screen.
    void selectUnits(const std::vector<CNavalObject*>& units);
    // The vessels whose icons lie in the rectangle (GUI units) are asked
    // for as the selection; nothing when the rectangle leaves the map.
    void selectInRect(Rect rect);
    // The maximised map takes the play area's mouse and the camera keys
    // (bLeave false), or gives them back to the scene (bLeave true).
    void setTacticalMode(bool bLeave);
    // One frame of keyboard and edge scrolling of the maximised map.
    void scrollByKeys();
    // Joins the third-person HUD's band selection and map switch.
    void connectHudSignals();
    // The play area's mouse steers the map.
    void forwardMouseEvents(Widget& source);

    bool isLeftHeld() const noexcept { return m_bLeftHeld; }
    bool isWaypointDragActive() const noexcept { return m_bDragActive; }
    int32_t draggedWaypoint() const noexcept { return m_nDragWaypoint; }
    // The vessel whose route is being dragged and its edited points (its
    // own position first); a rebuilt route of that vessel keeps them.
    CAbstractInteractiveObject* editedVessel() const;
    const std::vector<float2>& editedPoints() const noexcept { return m_editedPoints; }

    GenericContainer& objects() const noexcept { return *m_pObjects; }
    Grid& grid() const noexcept { return *m_pGrid; }
    Image& stencil() const noexcept { return *m_pStencil; }
    RenderWidgetAdapter& adapter() const noexcept { return *m_pAdapter; }

protected:
    World();

private:
    void placeFixedChildren();
    bool isRadarForm() const;
    void applyUnitRules(Icon& icon, CAbstractInteractiveObject& object, int32_t relation);
    uint32_t iconColor(CAbstractInteractiveObject* pObject);
    // Icons and waypoint flags whose unit is destroyed leave the map.
    void dropGoneUnits();
    void expireGhosts();
    void makeGhosts();
    bool hasIcon(const CAbstractInteractiveObject* pObject) const;
    void watchDeath(CAbstractInteractiveObject* pVessel);
    void addDeathPlace(CAbstractInteractiveObject* pVessel);
    static bool skipsVisibility();
    // Icons back in the pool that still stand in the container.
    bool isParked(const Icon& icon) const;
    void unpark(const Icon& icon);
    void takeOutParked();
    // The third-person HUD's static panel and the HUD; null without them.
    static StaticPanel* hostPanel();
    static Hud3p* hostHud();
    static bool isAttackArmed();
    // Whether the order lines of the unit are drawn: a friendly vessel with
    // a working radio that is one of the player's units.
    bool showsOrdersOf(CAbstractInteractiveObject& object);
    void drawLabelOf(Renderer& renderer, CAbstractInteractiveObject& object, const Icon& icon);
    static void disarmAttack();
    // The path (a child of the objects) that draws the vessel's route.
    Widget* pathOf(const CAbstractInteractiveObject* pVessel) const;
    void forgetDrag();
    void dragWaypointTo(float2 guiPoint);
    bool removeFlagWaypointAt(float2 guiPoint);
    bool iconAt(float2 guiPoint) const;

    Map* m_pMap = nullptr;
    float3x2 m_radar = float3x2::Identity();
    float3x2 m_full = float3x2::Identity();
    float2x2 m_iconScale;
    float4 m_gridColor{0.7f, 0.7f, 0.7f, 0.0f};
    bool m_bGridShown = true;
    RefPtr<Grid> m_pGrid;
    RefPtr<GenericContainer> m_pObjects;
    RefPtr<Image> m_pStencil;
    RefPtr<RenderWidgetAdapter> m_pAdapter;
    const Sprite* m_pNavalArea = nullptr;
    std::vector<RefPtr<Land>> m_lands;
    std::vector<RefPtr<Icon>> m_icons;
    std::vector<RefPtr<Path>> m_paths;
    std::vector<RefPtr<PathJoint>> m_flags;
    // The press of every waypoint flag starts a drag of its waypoint.
    std::vector<sigc::connection> m_flagConnections;
    std::vector<CAbstractInteractiveObject*> m_snapshot;
    std::vector<RefPtr<PhantomIcon>> m_ghosts;
    // The friendly units of the visibility pass, kept for its next run.
    std::vector<CAbstractInteractiveObject*> m_observers;
    std::map<const CAbstractInteractiveObject*, uint32_t> m_fireSectors;
    std::map<const CAbstractInteractiveObject*, bool> m_selection;
    // Spare icons; a null slot is free.
    std::vector<RefPtr<Icon>> m_pool;
    // Pooled icons left in the container until the next draw.
    std::vector<RefPtr<Icon>> m_parked;
    std::vector<ObjectPtr> m_watched;
    uint32_t m_deathPlaces = 0;
    float m_fSpeedFactor = kMetricSpeed;
    // The pointer: left button, waypoint drag and the edited route.
    bool m_bLeftHeld = false;
    bool m_bDragActive = false;
    int32_t m_nDragWaypoint = -1;
    ObjectPtr m_dragVessel;
    ObjectPtr m_editedVessel;
    std::vector<float2> m_editedPoints;
    sigc::connection m_selectRectConnection;
    // The overlays: resources, the frame's line list and the label bar.
    std::unique_ptr<MapOverlays> m_pOverlays;
    std::vector<MapLine> m_lines;
    // A unit's route: its position, then its waypoints.
    std::vector<float2> m_route;
    uint32_t m_drawnLines = 0;
    RefPtr<PBar2> m_pHealthBar;
    StringA m_kmh;
    StringA m_knots;
    char m_label[160] = {};
    std::vector<sigc::connection> m_forwarded;
};

} // namespace Gui
