#pragma once
#include "gui/Container.h"

namespace Gui {

// Every child fills the chamber; children lie in layers, later ones on top.
class StretchingContainer : public Container {
public:
    struct Cell : CellBase {
        float layer = 0.0f;
    };

    ~StretchingContainer() override;
    static RefPtr<StretchingContainer> create();

    // Above every child of a lower or equal layer.
    void addChild(Widget* pWidget, float layer);

    void render(Renderer& renderer) override;
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    void removeChild(Widget* pChild) override;
    uint32_t getNumChilds() override { return uint32_t(cells.size()); }
    void updateLayout(Widget* pChild) override;
    void childChanged(Widget* pChild) override;
    RefPtr<Widget> childAt(float2 point) override;
    void allocateChildren() override;

protected:
    StretchingContainer() = default;

    std::vector<CellBase*> cellRecords() override { return recordsOf(cells); }
    CellBase* newCell() override { return new Cell; }
    void appendLoadedCell(CellBase& cell) override { appendLoaded(cells, cell); }
    Widget* childAtIndex(uint32_t index) override { return cells[index].widget.Get(); }

private:
    std::vector<Cell> cells;
};

} // namespace Gui
