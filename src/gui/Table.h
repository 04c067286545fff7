#pragma once
#include "gui/Container.h"

namespace Gui {

// A grid of columns and rows; each cell covers a range of both. Columns and
// rows are as wide and high as their cells ask; the free space is shared by
// those not held fixed by a cell.
class Table : public Container {
public:
    // How a cell's columns (or rows) and its child use the free space.
    enum CellOptions : uint32_t {
        Fixed = 0,  // columns keep their size; the child its desired size
        Fill = 1,   // columns share the space; the child fills the cell
        Centre = 2, // columns share it; the child is centred
    };

    struct Cell : CellBase {
        uint32_t leftAttach = 0;
        uint32_t topAttach = 0;
        uint32_t rightAttach = 1;
        uint32_t bottomAttach = 1;
        uint32_t xOptions = Fill;
        uint32_t yOptions = Fill;
        float padLeft = 0.0f;
        float padTop = 0.0f;
        float padRight = 0.0f;
        float padBottom = 0.0f;
    };

    // More columns or rows than this cannot be laid out on a screen 100 units
    // wide; an attachment beyond it is refused.
    static constexpr uint32_t kMaxSpan = 1024;

    ~Table() override;
    static RefPtr<Table> create();

    // False, and nothing attached, for an empty or oversized range.
    bool attach(Widget* pWidget, uint32_t leftAttach, uint32_t topAttach, uint32_t rightAttach,
                uint32_t bottomAttach, uint32_t xOptions = Fill, uint32_t yOptions = Fill, float padLeft = 0.0f,
                float padTop = 0.0f, float padRight = 0.0f, float padBottom = 0.0f);

    uint32_t getNumColumns() const noexcept { return uint32_t(colWidths.size()); }
    uint32_t getNumRows() const noexcept { return uint32_t(rowHeights.size()); }
    float columnWidth(uint32_t column) const { return column < colWidths.size() ? colWidths[column] : 0.0f; }
    float rowHeight(uint32_t row) const { return row < rowHeights.size() ? rowHeights[row] : 0.0f; }
    void setSpacing(float columns, float rows) noexcept { colSpacing = columns, rowSpacing = rows; }

    void render(Renderer& renderer) override;
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    float2 recalcDesiredSize() override;
    void removeChild(Widget* pChild) override;
    uint32_t getNumChilds() override { return uint32_t(cells.size()); }
    void updateLayout(Widget* pChild) override;
    void childChanged(Widget* pChild) override;
    RefPtr<Widget> childAt(float2 point) override;
    void allocateChildren() override;
    void init() override;

protected:
    Table() = default;

    std::vector<CellBase*> cellRecords() override { return recordsOf(cells); }
    CellBase* newCell() override { return new Cell; }
    void appendLoadedCell(CellBase& cell) override { appendLoaded(cells, cell); }
    Widget* childAtIndex(uint32_t index) override { return cells[index].widget.Get(); }

private:
    void requestSizes();

    std::vector<Cell> cells;
    float colSpacing = 0.0f;
    float rowSpacing = 0.0f;
    std::vector<float> rowHeights;
    std::vector<float> colWidths;
};

} // namespace Gui
