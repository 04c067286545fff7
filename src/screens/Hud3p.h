#pragma once
#include "core/FrameSignal.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "gui/GenericContainer.h"
#include "gui/GuiRect.h"

#include <sigc++/sigc++.h>

#include <cstdint>

class CCameraPolicy_Tactic;

namespace Gui {

class Hud1p;
class Image;
class SidePanel;
class SidePanelController;
class StaticPanel;
class StretchingContainer;

// The third-person HUD: the player commands from above with the mouse. It
// holds the static panel along the bottom edge, scrolls the tactical camera
// while the cursor rests on a screen edge, and draws the band whose
// rectangle selects units.
class Hud3p : public GenericContainer {
public:
    // Layers of the HUD's own children.
    static constexpr float kPlayAreaLayer = 1.0f;
    static constexpr float kOverlayLayer = 2.0f;
    static constexpr float kStaticPanelLayer = 3.0f;
    static constexpr float kSelectionLayer = 666.0f;
    static constexpr float kSidePanelLayer = 1000.0f;
    static constexpr float kControllerLayer = 1100.0f;
    static constexpr float kTopLayer = 40000.0f;
    // Arrows on the maximised map's edges.
    static constexpr float kMapArrowLayer = 99.0f;
    // From this long on an edge the scroll stops until the cursor leaves it.
    static constexpr float kEdgeRampSeconds = 7.0f;
    static constexpr float kEdgeRampRate = 1.5f;
    // The bottom arrow stands above the static panel.
    static constexpr float kBottomArrowRise = 14.48f;
    // The band's start while none is drawn.
    static constexpr float2 kNoDrag{100.0f, 100.0f};
    // Left, top, right, bottom.
    static constexpr const char* kArrowSprites[4] = {"Hud3.LeftArrow", "Hud3.TopArrow", "Hud3.RightArrow",
                                                     "Hud3.BottomArrow"};

    static RefPtr<Hud3p> create(Hud1p* pHud1p, const StringA& log = StringA());
    ~Hud3p() override;

    virtual void build(const StringA& log);
    void render(Renderer& renderer) override;

    RefPtr<StaticPanel> getStaticPanel() const;
    RefPtr<SidePanel> getSidePanel() const;
    RefPtr<SidePanelController> getSidePanelController() const;
    GenericContainer* getPlayArea() const noexcept { return m_pPlayArea.Get(); }
    GenericContainer* getTopLayer() const noexcept { return m_pTopLayer.Get(); }
    GenericContainer* getOverlayLayer() const noexcept { return m_pOverlayLayer.Get(); }
    GenericContainer* getSelectionFrame() const noexcept { return m_pSelectionFrame.Get(); }
    Image* getArrow(int32_t edge) const noexcept;

    void updateEdgeScroll();
    // The four edge arrows leave the screen and the map's frame.
    void removeArrows();
    // Scrolls the tactical camera of the current root by screen axes (x to
    // the right, y forward); nothing without a tactical policy on top.
    void scrollTacticalCamera(float dx, float dy);
    // The focus step of a scroll by (dx, dy) on that policy for a camera
    // looking along the direction.
    static float2 tacticalScrollStep(const CCameraPolicy_Tactic& policy, const float3& vcDirection, float dx,
                                     float dy);

    // Whether a key of a camera command is held: the input system's keys
    // unless another source is set (null goes back to them).
    using CommandHeldQuery = bool (*)(uint32_t dwCommand);
    static void setCommandHeldQuery(CommandHeldQuery pfnQuery) noexcept;
    static bool commandHeld(uint32_t dwCommand);

    void beginSelection(float2 point);
    void dragSelection(float2 point);
    void endSelection(float2 point);
    void lockSelection();
    void unlockSelection() noexcept { m_bSelectionLocked = false; }
    bool isSelectionLocked() const noexcept { return m_bSelectionLocked; }
    float2 getDragStart() const noexcept { return m_vDragStart; }

    // The current profile's AI complexity.
    static int32_t getDifficultyLevel();
    static void showInfoBars(Hud3p& hud, bool show);

    float getEdgeTime() const noexcept { return m_fEdgeTime; }
    bool isCursorVisible() const noexcept { return m_bCursorVisible; }
    float2 getSavedCursor() const noexcept { return m_vSavedCursor; }

    sigc::signal<void(Rect)> signalSelectRect;
    // Emitted at the start of every drawn frame.
    FrameSignal<void()> signalFrame;
    sigc::signal<void(bool)> signalTacticalView;

protected:
    explicit Hud3p(Hud1p* pHud1p);

private:
    enum Edge : int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

    void buildSidePanel();
    void buildLayers();
    void buildSelectionFrame();
    void connectSignals();
    void showMapArrows();
    void followMouseCapture(bool captured);
    void scrollAtScreenEdges();
    void placeEdgeArrow(Edge edge, bool touched);
    // A press or release that lies on the bottom bar beside the map.
    bool onBarOutsideMap(float2 point) const;
    static float2 cursorPoint();

    RefPtr<StaticPanel> m_pStaticPanel;
    RefPtr<SidePanel> m_pSidePanel;
    RefPtr<SidePanelController> m_pSidePanelController;
    RefPtr<Image> m_pArrows[4];
    float m_fEdgeTime = 0.0f;
    RefPtr<Hud1p> m_pHud1p;
    bool m_bCursorVisible = true;
    float2 m_vSavedCursor{50.0f, 50.0f};
    bool m_bMaySaveCursor = true;
    bool m_bRestoreCursor = false;
    RefPtr<GenericContainer> m_pSelectionFrame;
    // The band's fill, sized with the frame.
    RefPtr<StretchingContainer> m_pSelectionFill;
    bool m_bSelectionLocked = false;
    sigc::connection m_teardown;
    sigc::connection m_panelTeardown;
    float2 m_vDragStart = kNoDrag;
    RefPtr<GenericContainer> m_pPlayArea;
    RefPtr<GenericContainer> m_pTopLayer;
    RefPtr<GenericContainer> m_pOverlayLayer;
};

} // namespace Gui
