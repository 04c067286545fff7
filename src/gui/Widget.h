#pragma once
#include "core/RefClass.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"
#include "gui/GuiRect.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace Gui {

class Container;
class Renderer;
class TooltipWnd;

// The mouse and focus events that carry no argument, in the order of their
// handler and signal pairs.
enum class WidgetEvent : uint32_t {
    Show,
    Hide,
    TakeFocus,
    LooseFocus,
    LButtonPress,
    LButtonRelease,
    MButtonPress,
    MButtonRelease,
    RButtonPress,
    RButtonRelease,
    DoubleClick,
    MouseEnter,
    MouseLeave,
    PositionChange,
    SizeChange,
};

// The base of every GUI element: a rectangle in its parent's coordinates
// placed by a pivot, requested and desired sizes, visibility, picking, the
// uncounted link to its container, and the handler and signal pairs through
// which it is told about input and changes. Whoever delivers an event calls
// the handler first and then emits the signal (see send).
// Made only by the create factories, which adopt the widget into a counted
// reference and run init.
class Widget : public RefClass<0>, public EdaxStruct, public sigc::trackable {
public:
    using VoidSignal = sigc::signal<void()>;
    using KeySignal = sigc::signal<void(uint32_t)>;

    VoidSignal signalShow;
    VoidSignal signalHide;
    VoidSignal signalTakeFocus;
    VoidSignal signalLooseFocus;
    VoidSignal signalLButtonPress;
    VoidSignal signalLButtonRelease;
    VoidSignal signalMButtonPress;
    VoidSignal signalMButtonRelease;
    VoidSignal signalRButtonPress;
    VoidSignal signalRButtonRelease;
    VoidSignal signalDoubleClick;
    KeySignal signalKeyPress;
    KeySignal signalKeyRelease;
    KeySignal signalVirtualKeyPress;
    sigc::signal<void(int32_t)> signalWheelScroll;
    sigc::signal<void(float, float)> signalMouseMove;
    VoidSignal signalMouseEnter;
    VoidSignal signalMouseLeave;
    VoidSignal signalPositionChange;
    VoidSignal signalSizeChange;

    // A second left release this soon after the first is a double click.
    static constexpr float kDoubleClickSeconds = 0.5f;
    // The time of "no release yet": no clock value lies within reach of it,
    // so a first release is never taken for the second of a pair.
    static constexpr float kNeverReleased = -std::numeric_limits<float>::infinity();

    using RefClass<0>::AddRef;
    // A widget is destroyed only by its last reference, whichever base is
    // asked to release it.
    void Release() override { RefClass<0>::Release(); }

    Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    ~Widget() override;

    static RefPtr<Widget> create();

    // Virtual operations, in the order every widget class keeps.
    virtual void render(Renderer& renderer);
    virtual void clearSignals();
    // Every signal of the widget that scripts can connect to: the twenty,
    // then those its class adds.
    virtual void scriptSignals(std::vector<sigc::signal_base*>& signals);
    virtual void setFocus();
    virtual void cancelFocus();
    virtual float optimalWidth(float height);
    virtual float optimalHeight(float width);
    virtual float2 recalcDesiredSize();
    // The point in screen coordinates, edges included.
    virtual bool CheckPointIn(float2 point);
    virtual void showTooltip();
    virtual void hideTooltip();
    virtual void onUnparent();
    virtual void onShow();
    virtual void onHide();
    virtual void onTakeFocus();
    virtual void onLooseFocus();
    virtual void onLButtonPress();
    virtual void onLButtonRelease();
    virtual void onMButtonPress();
    virtual void onMButtonRelease();
    virtual void onRButtonPress();
    virtual void onRButtonRelease();
    virtual void onDoubleClick();
    virtual void onKeyPress(uint32_t code);
    virtual void onKeyRelease(uint32_t code);
    virtual void onVirtualKeyPress(uint32_t code);
    virtual void onMouseWheel(int32_t steps);
    virtual void onMouseMove(float x, float y);
    virtual void onMouseEnter();
    virtual void onMouseLeave();
    virtual void onPositionChange();
    virtual void onSizeChange();
    virtual void init();

    // Event delivery: the handler, then the signal of the same row.
    void send(WidgetEvent event);
    void sendKeyPress(uint32_t code);
    void sendKeyRelease(uint32_t code);
    void sendVirtualKeyPress(uint32_t code);
    void sendWheel(int32_t steps);
    void sendMouseMove(float x, float y);

    // Geometry, in GUI space.
    void setRect(const Rect& newRect);
    void setPosition(float2 point);
    void setSize(float width, float height);
    void setSizeRequest(float width, float height);
    void setSizeRequest(float2 size) { setSizeRequest(size.x, size.y); }
    float2 getDesiredSize();
    const Rect& windowRect() const noexcept { return rect; }
    float2 size() const noexcept { return {rect.width(), rect.height()}; }
    float2 position() const noexcept { return rect.basicPoint(pivot); }
    float2 getSizeRequest() const noexcept { return sizeRequest; }
    // The fields themselves, for script objects that refer into the widget:
    // writing through them neither re-lays the widget out nor tells anybody.
    Rect& windowRectField() noexcept { return rect; }
    float2& sizeRequestField() noexcept { return sizeRequest; }
    void setPivot(_PIVOT newPivot) noexcept { pivot = newPivot; }
    _PIVOT getPivot() const noexcept { return pivot; }
    void setGeometryLock(bool lock) noexcept { geometryLock = lock; }
    Rect globalRect() const;
    Rect clipRect() const;

    // Visibility and picking.
    void show();
    void hide();
    void show(bool flag);
    void showModal();
    bool visibleFlag() const noexcept { return visible; }
    bool isVisibleInTree() const;
    void switchPickable(bool flag) noexcept { pickable = flag; }
    bool isPickable() const noexcept { return pickable; }
    void setCapturesKeyboard(bool flag) noexcept { capturesKeyboard = flag; }
    bool getCapturesKeyboard() const noexcept { return capturesKeyboard; }

    // Hierarchy.
    RefPtr<Container> getParent() const;
    Container* parentContainer() const noexcept { return parent; }
    RefPtr<Container> owner();
    void setParent(Container* container);
    void unparent();

    bool inFocus();

    // A fresh tooltip window in place of the present one, which leaves the
    // tooltip layer if it is shown there.
    void createTooltip();
    // A fresh window showing the tooltip record of the key; an empty key
    // changes nothing.
    void setTooltip(const StringA& key);
    // The key of the tooltip window's record; empty without a window.
    StringA getTooltip() const;
    TooltipWnd* getTooltipWnd() const noexcept;
    // The blink highlight.
    void startBlinking(const StringA& bitmap = "BlinkImage", float value = 5.0f);
    void stopBlinking();

    // Draws the widget as if it lay by its pivot at the point inside the
    // area, without notifying anybody.
    void renderAt(const Rect& area, float2 point, Renderer& renderer);

    // The class name as layout files and the class registry write it
    // ("Gui__Label").
    StringA writtenClassName() const;

    void Transfer(EdaxArchive& ar) override;
    // Records named in this widget's files come from the GUI's class registry.
    EdaxStruct* CreateItem(const StringA& sClassId) override;
    StringA GetDefaultFileName() const override;

protected:
    // Marks the desired size stale, recomputes it and takes it as the size.
    void applyDesiredSize();
    void markDesiredSizeStale() noexcept { desiredSize = {-1.0f, -1.0f}; }
    // Drops the parent link when it points at the container (containers
    // call it for every child they let go).
    void forgetParent(const Container* container) noexcept;
    friend class Container;

    // The tooltip window (a TooltipWnd whenever set) and the blink image.
    RefPtr<Widget> tooltip;
    Container* parent = nullptr;
    RefPtr<Widget> blinkImage;
    float lastReleaseTime = kNeverReleased;
    float2 lastReleasePos{0.0f, 0.0f};
    Rect rect;
    float2 sizeRequest{0.0f, 0.0f};
    float2 desiredSize{0.0f, 0.0f};
    _PIVOT pivot = _PIVOT::TopLeft;
    bool visible = true;
    bool geometryLock = false;
    bool pickable = true;
    bool capturesKeyboard = false;
};

// The handler-then-signal row of an argument-free event.
Widget::VoidSignal& signalOf(Widget& widget, WidgetEvent event);

} // namespace Gui
