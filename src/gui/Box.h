#pragma once
#include "gui/Container.h"

namespace Gui {

// Children in a row (HBox) or a column (VBox): each keeps its desired length
// or takes a share of the free space, with padding and spacing between.
class Box : public Container {
public:
    // How a child uses the free space along the box.
    enum PRIMARY_PACK_TYPE : uint32_t {
        Shrink = 0, // keeps its desired length
        Expand = 1, // grows by an equal share
        Pad = 2,    // keeps its length, centred in an equal share
    };

    struct Cell : CellBase {
        bool fill = false;
        PRIMARY_PACK_TYPE packType = Shrink;
        float padBefore = 0.0f;
        float padAfter = 0.0f;
    };

    ~Box() override;

    // At the front of the list (pads swapped) or at its end.
    virtual void packStart(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2) = 0;
    virtual void packEnd(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2) = 0;

    void setSpacing(float value) noexcept { spacing = value; }
    float getSpacing() const noexcept { return spacing; }
    uint32_t getOrientation() const noexcept { return orientation; }
    const Cell* cellAt(uint32_t index) const { return index < cells.size() ? &cells[index] : nullptr; }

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
    // 0 horizontal, 1 vertical.
    explicit Box(uint32_t orientation) : orientation(orientation) {}

    void pack(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2, bool atStart);

    std::vector<CellBase*> cellRecords() override { return recordsOf(cells); }
    CellBase* newCell() override { return new Cell; }
    void appendLoadedCell(CellBase& cell) override { appendLoaded(cells, cell); }
    Widget* childAtIndex(uint32_t index) override { return cells[index].widget.Get(); }

private:
    // Along the box and across it.
    float mainLength(float2 size) const noexcept { return orientation == 0 ? size.x : size.y; }
    float crossLength(float2 size) const noexcept { return orientation == 0 ? size.y : size.x; }
    float sumAlong();
    float largestAcross();

    std::vector<Cell> cells;
    float spacing = 0.0f;
    uint32_t orientation;
};

class HBox : public Box {
public:
    static RefPtr<HBox> create();
    void packStart(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2) override;
    void packEnd(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2) override;

protected:
    HBox() : Box(0) {}
};

class VBox : public Box {
public:
    static RefPtr<VBox> create();
    void packStart(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2) override;
    void packEnd(Widget* pWidget, bool fill, PRIMARY_PACK_TYPE packType, float pad1, float pad2) override;

protected:
    VBox() : Box(1) {}
};

} // namespace Gui
