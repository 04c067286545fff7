#pragma once
#include "core/Matrix.h"
#include "core/Vector.h"
#include "gui/Bin.h"
#include "screens/Representation.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>
#include <vector>

class CAbstractInteractiveObject;
class XmlDocument;

namespace Gui {

class AnimatedImage;
class Image;
class StretchingContainer;
class World;
struct MapCommandSignals;

// The tactical map: the battle seen from above, in the map form (in the
// third-person HUD's panel, or maximised) or the radar form (in the
// first-person HUD). It owns the view (scale, rotation, pan and the chain
// of transforms from the world plane to the screen), its two looks, the
// world that holds the map objects and the record of order signals.
// Transforms: A normalised map space to the screen, B the world plane to
// normalised map space, C = B then A, D the radar centring.
class Map : public Bin {
public:
    // The hosting panel's part: whether the map is maximised, whether a
    // point lies in the panel's map frame, and the game-speed buttons that
    // follow a change of the time-scale limit. Without one the map is never
    // maximised.
    class PanelLink {
    public:
        virtual ~PanelLink() = default;
        virtual bool isMapMaximised() const { return false; }
        virtual bool frameContains(float2 guiPoint) const { (void)guiPoint; return false; }
        virtual void refreshTimeButtons() {}
        // Whether the unit labels stay off: the panel holds the map small.
        virtual bool hidesLabels() const { return !isMapMaximised(); }
    };

    static constexpr float kResetScale = 1.0f / 8000.0f;
    static constexpr float kRadarScale = 1.0f / 1500.0f;
    static constexpr float kMinScale = 0.0001f;
    static constexpr float kMaxScale = 0.001f;
    static constexpr float kZoomStep = 1.3f;
    static constexpr float kResetIconReference = 400.0f;
    // Half the side of the world, in world units.
    static constexpr float kWorldHalfExtent = 12964.0f;
    // Time-scale limits with and without a fight in sight.
    static constexpr float kFightTimeScale = 1.0f;
    static constexpr float kFreeTimeScale = 4.0f;
    // Pan of a mouse move per GUI unit and entry of A.
    static constexpr float kDragFactor = 0.01f;
    static constexpr const char* kRepresentationsFile = "/GUI/MapRepresentations.xml";
    static constexpr const char* kFlatLand = "FlatLand";

    static RefPtr<Map> create();
    ~Map() override;
    void init() override;

    // Reads the list "representation" of the document and takes its first
    // two records, in file order; missing records keep their defaults.
    void readRepresentations(XmlDocument& doc);
    const Representation& representation(int32_t index) const { return m_representations[index & 1]; }

    // ---- the view ----
    void reset();
    // A new mission: the reset, then the outline of the scene's land.
    void onMissionLoaded();
    // Scale, angle and pan; values that are not finite are ignored, and the
    // scale is held to the zoom range.
    void setScale(float scale);
    void setRotate(float angle);
    void setCenter(float2 pan);
    void pan(float2 delta);
    void rotate(float delta);
    // Wheel steps: about the cursor in the map form, about the centre in
    // the radar form.
    void zoom(float steps);
    // The followed object's position and heading and the camera's look
    // direction, all in the map plane.
    void update(float2 position, float2 direction, float2 lookDirection);
    // 0 the map form, 1 the radar form; any other value is ignored.
    void setRepresentation(int32_t kind);
    void setRadarOff(bool off) noexcept { m_bRadarOff = off; }
    bool isRadarOff() const noexcept { return m_bRadarOff; }
    // An icon for the unit, or for a type and relation at a place heading
    // along a direction; nothing for the type None, while the map is hidden
    // or in the radar form with the radar off.
    void add(CAbstractInteractiveObject* pObject);
    void add(float2 position, float2 direction, int32_t type, int32_t relation);
    // A unit's route with its waypoint flags; the first point is the
    // unit's own position. Not in the radar form.
    void addNavalPath(const std::vector<float2>& points, int32_t relation, CAbstractInteractiveObject* pVessel);
    // An island outline of the named map mesh, placed by the transform (or
    // by the scene's land without one) and standing for the island; an
    // empty name changes nothing.
    void setLand(const StringA& name, const float3x2* pTransform, CAbstractInteractiveObject* pIsland);
    // The scripts' clear of the cycle: only while the map is shown.
    void clearDynamicObjects();
    // Recomputes the transforms and hands them to the world (only while
    // the map is shown).
    void refresh();

    // The kind in use; with none in use the map form is chosen first.
    int32_t getRepresentationKind();
    const Representation* currentRepresentation() const noexcept { return m_pRepresentation; }

    float getScale() const noexcept { return m_fScale; }
    float getRotation() const noexcept { return m_fRotation; }
    float2 getPan() const noexcept { return m_vPan; }
    float getMapScale() const noexcept { return m_fMapScale; }
    float iconReferenceSize() const noexcept { return m_fIconReference; }
    const float3x2& screenTransform() const noexcept { return m_A; }
    const float3x2& viewTransform() const noexcept { return m_B; }
    const float3x2& combinedTransform() const noexcept { return m_C; }
    const float3x2& radarTransform() const noexcept { return m_D; }
    float2 lastCursor() const noexcept { return m_vLastCursor; }
    bool isMiddleHeld() const noexcept { return m_bMiddleHeld; }
    bool isLeftHeld() const noexcept { return m_bLeftHeld; }
    bool isRightHeld() const noexcept { return m_bRightHeld; }

    World& getWorld() const noexcept { return *m_pWorld; }
    MapCommandSignals& commands() const noexcept { return *m_pCommands; }
    Image& background() const noexcept { return *m_pBackground; }
    AnimatedImage& directionCone() const noexcept { return *m_pCone; }

    void setPanelLink(PanelLink* pLink) noexcept { m_pPanel = pLink; }
    bool panelHidesLabels() const { return m_pPanel && m_pPanel->hidesLabels(); }

    // ---- events ----
    void onTakeFocus() override;
    void onLooseFocus() override;
    void onLButtonPress() override;
    void onLButtonRelease() override;
    void onMButtonPress() override;
    void onMButtonRelease() override;
    void onRButtonPress() override;
    void onRButtonRelease() override;
    void onMouseWheel(int32_t steps) override;
    void onMouseMove(float x, float y) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void allocateChildren() override;

    // The view is changed through these; the map's own handlers are
    // connected at initialisation.
    sigc::signal<void(float2)> signalPan;
    sigc::signal<void(float)> signalRotate;
    sigc::signal<void(float)> signalZoom;

protected:
    Map();

private:
    void forgetPointer();
    void limitTimeScale();
    void limitPan();
    void recomputeView();
    // The screen transform A and the icon reference size from the map's
    // clip rectangle.
    void placeOnScreen();
    float screenAspect() const;
    // The scale held to the zoom range.
    void applyScale(float scale);
    void wheelCamera(int32_t steps);

    float2 m_vLastCursor{-1.0f, -1.0f};
    bool m_bMiddleHeld = false;
    bool m_bLeftHeld = false;
    bool m_bRightHeld = false;
    bool m_bRecomputing = false;
    bool m_bRadarOff = false;
    RefPtr<StretchingContainer> m_pLayers;
    RefPtr<Image> m_pBackground;
    RefPtr<AnimatedImage> m_pCone;
    float3x2 m_A = float3x2::Identity();
    float3x2 m_B = float3x2::Identity();
    float3x2 m_C = float3x2::Identity();
    float3x2 m_D = float3x2::Identity();
    float m_fIconReference = kResetIconReference;
    float m_fRotation = 0.0f;
    float m_fScale = kResetScale;
    float2 m_vPan{0.0f, 0.0f};
    float m_fMapScale = kResetScale;
    RefPtr<World> m_pWorld;
    const Representation* m_pRepresentation = nullptr;
    Representation m_representations[2] = {Representation(Representation::kMap),
                                           Representation(Representation::kRadar)};
    std::unique_ptr<MapCommandSignals> m_pCommands;
    PanelLink* m_pPanel = nullptr;
};

} // namespace Gui
