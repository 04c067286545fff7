#pragma once
#include "gui/Container.h"

namespace Gui {

class Debugger;

// Free placement: each child sits where it was put, by its pivot, and
// follows a resize of the container by that pivot (a BottomRight child stays
// in the bottom-right corner). Children with fit make the container grow to
// hold them. Children lie in depth order, deeper ones on top.
class GenericContainer : public Container {
public:
    struct Cell : CellBase {
        bool fit = false;
        float depth = 0.0f;
        // The placing pass that moved the child last.
        uint32_t placedPass = 0;
    };

    ~GenericContainer() override;
    static RefPtr<GenericContainer> create();

    // The point names the child's pivot point, from the container's outer
    // top-left corner.
    void addChild(Widget* pWidget, float2 point, float depth, bool fit);
    // At the pivot's point of the chamber.
    void addChildAnchored(Widget* pWidget, _PIVOT childPivot, float depth, bool fit);
    // The point is measured from the chamber's top-left corner.
    void moveChild(Widget* pWidget, float2 point);
    const Cell* findCell(const Widget* pWidget) const;

    void render(Renderer& renderer) override;
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    void removeChild(Widget* pChild) override;
    uint32_t getNumChilds() override { return uint32_t(cells.size()); }
    void updateLayout(Widget* pChild) override;
    void childChanged(Widget* pChild) override;
    RefPtr<Widget> childAt(float2 point) override;
    void allocateChildren() override;
    void init() override;

protected:
    GenericContainer() = default;

    std::vector<CellBase*> cellRecords() override { return recordsOf(cells); }
    CellBase* newCell() override { return new Cell; }
    // A loaded child takes depth 0, after the others of that depth.
    void appendLoadedCell(CellBase& cell) override;
    Widget* childAtIndex(uint32_t index) override { return cells[index].widget.Get(); }

private:
    // Widens the container so that the child's right and bottom edges,
    // taken from the chamber's corner, lie inside the chamber.
    void grow(const Widget& child);
    // Where a child of the depth goes: after every cell not deeper.
    std::vector<Cell>::iterator placeFor(float depth);
    // One pass: every child follows the change of size since the last pass.
    void placeChildren();

    std::vector<Cell> cells;
    // The size at the previous allocation.
    float2 prevSize{0.0f, 0.0f};
    // Counts the passes; a cell added during one is not moved by it.
    uint32_t passes = 0;
    // A child's handler resized the container during a pass: once it ends,
    // the children follow the new size too.
    bool resizedWhilePlacing = false;
    static constexpr uint32_t kMaxPasses = 4;
};

// The tooltip layer: staying on it does not hide a tooltip.
class TooltipGenCont : public GenericContainer {
public:
    static RefPtr<TooltipGenCont> create();
    void onUnparent() override;

protected:
    TooltipGenCont() = default;
};

// The framework's debug layer over the whole screen, holding the log
// console.
class DebugLayer : public GenericContainer {
public:
    static RefPtr<DebugLayer> create();
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    void init() override;
    Debugger* getDebugger() const noexcept { return debugger.Get(); }

protected:
    DebugLayer() = default;

private:
    RefPtr<Debugger> debugger;
};

} // namespace Gui
