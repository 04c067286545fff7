#pragma once
#include "gui/Bin.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/ScrollBar.h"
#include "gui/StretchingContainer.h"
#include "gui/Table.h"

#include <cstdint>

namespace Gui {

// A scrolling view of one widget: a grid of the view area, a vertical and a
// horizontal scroll bar and the corner between them. The widget lies in a
// content holder that moves inside a clipping viewport; each bar is shown by
// its own policy.
class Window : public Bin {
public:
    enum SCROLLBAL_POLICY : uint32_t {
        Always = 0,
        IfNeeded = 1, // when the content is larger than the view on that axis
        Never = 2,
    };

    ~Window() override;
    static RefPtr<Window> create();

    virtual void onHScroll();
    virtual void onVScroll();
    virtual void onViewportResize();
    virtual void onContentResize();

    // The fit flags give the content the viewport's width or height, so
    // that it does not scroll along that axis unless it needs more.
    void setChild(Widget* pWidget, bool fitWidth = false, bool fitHeight = false);
    Widget* getScrolledChild() const noexcept { return scrolled.Get(); }
    void setScrollPolicy(SCROLLBAL_POLICY hPolicy, SCROLLBAL_POLICY vPolicy);
    SCROLLBAL_POLICY getHScrollPolicy() const noexcept { return hPolicy; }
    SCROLLBAL_POLICY getVScrollPolicy() const noexcept { return vPolicy; }
    void setFamily(const StringA& name);
    const StringA& getFamily() const noexcept { return family; }
    // (horizontal, vertical) bar values.
    float2 getScrollPos() const;
    float2 getClientAreaSize() const;
    void resetScroll();
    // Sets the bars' ranges for the content and shows the bars that the
    // policies ask for; the grid is rebuilt only when a bar comes or goes.
    void layoutClient();

    VScrollBar* vScrollBar() const noexcept { return vBar.Get(); }
    HScrollBar* hScrollBar() const noexcept { return hBar.Get(); }
    GenericContainer* viewport() const noexcept { return view.Get(); }
    StretchingContainer* contentHolder() const noexcept { return content.Get(); }
    Image* corner() const noexcept { return cornerImage.Get(); }
    Table* grid() const noexcept { return table.Get(); }

    void allocateChildren() override;
    void onMouseWheel(int32_t steps) override;
    void init() override;

protected:
    Window() = default;

private:
    // The ratio of view to content on one axis (1 for an empty content).
    static float viewRatio(float contentLength, float viewLength) noexcept;
    void rebuildGrid(bool needV, bool needH);

    StringA family;
    RefPtr<Widget> scrolled;
    bool fitWidth = false;
    bool fitHeight = false;
    sigc::connection viewportWatch;
    sigc::connection contentWatch;
    SCROLLBAL_POLICY hPolicy = Never;
    SCROLLBAL_POLICY vPolicy = IfNeeded;
    RefPtr<Table> table;
    RefPtr<VScrollBar> vBar;
    RefPtr<HScrollBar> hBar;
    RefPtr<Image> cornerImage;
    RefPtr<Image> background;
    RefPtr<StretchingContainer> area;
    RefPtr<StretchingContainer> content;
    RefPtr<GenericContainer> view;
    // Set while the grid is placed; a change of bars waits for its end.
    bool placing = false;
    bool gridPending = false;
};

} // namespace Gui
