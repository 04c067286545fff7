/*
 * Lays children out in a grid whose cells may span several columns and rows. attach and
 * removeChild change the cells and apply the desired size; recalcDesiredSize has requestSizes
 * measure the children into colWidths and rowHeights, and the optimal sizes are sums of these.
 * allocateChildren spreads the difference between real and optimal size over the columns and rows
 * not held fixed, then sets the children's rectangles. It spreads on copies, so repeated layouts
 * do not build on one another.
 */
#include "gui/Table.h"

#include "core/Logger.h"
#include "gui/WidgetFactory.h"

#include <algorithm>
#include <numeric>

namespace Gui {

namespace {

constexpr const char* kTableLog = "gui\\table";

float Sum(const std::vector<float>& values, uint32_t first, uint32_t end)
{
    end = std::min<uint32_t>(end, uint32_t(values.size()));
    return first < end ? std::accumulate(values.begin() + first, values.begin() + end, 0.0f) : 0.0f;
}

// Grows the spanned entries so that together they hold the need: evenly when
// they are all empty, else in proportion to their sizes.
void ShareNeed(std::vector<float>& sizes, uint32_t first, uint32_t end, float wanted)
{
    // Sizes are only raised: a range that already holds the need is left alone. With 2 and 6 and a
    // wanted 12, the missing 4 is split 1 to 3, giving 3 and 9; with 0 and 0, both become 6. The
    // sum is taken before the loop so that the entries are scaled by the same total.
    const float sum = Sum(sizes, first, end);
    const float need = wanted - sum;
    if (need <= 0.0f)
        return;
    for (uint32_t i = first; i < end; ++i)
        sizes[i] = sum == 0.0f ? need / float(end - first) : sizes[i] + sizes[i] / sum * need;
}

// The working sizes of allocation: every entry not held fixed takes an equal
// share of the extra space.
// The running sums of the sizes, one more than there are: the start of each
// column or row and the end of the last, so that a span costs two reads.
std::vector<float> Starts(const std::vector<float>& sizes)
{
    // Sizes 2, 3, 4 give starts 0, 2, 5, 9; the extra slot at the front holds the 0.
    std::vector<float> starts(sizes.size() + 1, 0.0f);
    std::partial_sum(sizes.begin(), sizes.end(), starts.begin() + 1);
    return starts;
}

// The length from the start of one column or row to the start of another,
// both clamped to the end.
float Span(const std::vector<float>& starts, uint32_t first, uint32_t end)
{
    const size_t last = starts.size() - 1;
    const size_t a = std::min<size_t>(first, last), b = std::min<size_t>(end, last);
    return a < b ? starts[b] - starts[a] : 0.0f;
}

std::vector<float> Grown(const std::vector<float>& sizes, const std::vector<bool>& fixed, float extra)
{
    // The extra may be negative, and the free entries then shrink: widths 4, 6, 5 with the middle
    // one fixed become 7, 6, 8 for an extra of 6 and 3, 6, 4 for an extra of -2. If all are fixed,
    // the extra stays unused.
    std::vector<float> grown = sizes;
    const auto free = std::count(fixed.begin(), fixed.end(), false);
    if (free == 0)
        return grown;
    for (size_t i = 0; i < grown.size(); ++i)
        if (!fixed[i])
            grown[i] += extra / float(free);
    return grown;
}

} // namespace

Table::~Table()
{
    forgetCells(cells);
}

RefPtr<Table> Table::create()
{
    return adoptNew(new Table);
}

void Table::init()
{
    colSpacing = rowSpacing = 0.0f;
    allocating = false;
    Container::init();
}

bool Table::attach(Widget* pWidget, uint32_t leftAttach, uint32_t topAttach, uint32_t rightAttach,
                   uint32_t bottomAttach, uint32_t xOptions, uint32_t yOptions, float padLeft, float padTop,
                   float padRight, float padBottom)
{
    if (!pWidget)
        return false;
    // Ranges are half open: column 2 alone is 2 to 3, and equal ends cover nothing. The upper
    // limit also bounds the vectors in requestSizes, whose lengths come from these numbers.
    if (leftAttach >= rightAttach || topAttach >= bottomAttach || rightAttach > kMaxSpan || bottomAttach > kMaxSpan) {
        Logger::Instance().Log(Logger::Error, kTableLog, __LINE__,
                               "Table cell (%u, %u)-(%u, %u) refused: empty or more than %u columns or rows",
                               leftAttach, topAttach, rightAttach, bottomAttach, kMaxSpan);
        return false;
    }
    RefPtr<Widget> incoming(pWidget);
    if (!adopt(*incoming))
        return false;
    Cell cell;
    cell.widget = incoming;
    cell.leftAttach = leftAttach;
    cell.topAttach = topAttach;
    cell.rightAttach = rightAttach;
    cell.bottomAttach = bottomAttach;
    cell.xOptions = xOptions;
    cell.yOptions = yOptions;
    cell.padLeft = padLeft;
    cell.padTop = padTop;
    cell.padRight = padRight;
    cell.padBottom = padBottom;
    cells.push_back(std::move(cell));
    applyDesiredSize();
    return true;
}

void Table::removeChild(Widget* pChild)
{
    if (eraseCell(cells, pChild))
        applyDesiredSize();
}

void Table::render(Renderer& renderer)
{
    renderCells(cells, renderer);
}

void Table::requestSizes()
{
    if (cells.empty())
        return;
    uint32_t rows = 0;
    uint32_t columns = 0;
    for (const Cell& cell : cells) {
        rows = std::max(rows, cell.bottomAttach);
        columns = std::max(columns, cell.rightAttach);
    }
    if (rows == 0 || columns == 0)
        return;
    rowHeights.assign(rows, 0.0f);
    colWidths.assign(columns, 0.0f);
    auto wanted = [this](Cell& cell) {
        const float2 d = cell.widget->getDesiredSize();
        return float2{d.x + colSpacing + cell.padLeft + cell.padRight, d.y + rowSpacing + cell.padTop + cell.padBottom};
    };
    // Cells of a single column or row come first and set the sizes directly. Spanning cells follow
    // and add only what is still missing: over columns of 3 and 5, a cell that wants 8 changes
    // nothing. In the reverse order the span would claim space before the columns had theirs.
    for (Cell& cell : cells) {
        const float2 w = wanted(cell);
        if (cell.rightAttach - cell.leftAttach == 1)
            colWidths[cell.leftAttach] = std::max(colWidths[cell.leftAttach], w.x);
        if (cell.bottomAttach - cell.topAttach == 1)
            rowHeights[cell.topAttach] = std::max(rowHeights[cell.topAttach], w.y);
    }
    for (Cell& cell : cells) {
        const float2 w = wanted(cell);
        if (cell.rightAttach - cell.leftAttach > 1)
            ShareNeed(colWidths, cell.leftAttach, cell.rightAttach, w.x);
        if (cell.bottomAttach - cell.topAttach > 1)
            ShareNeed(rowHeights, cell.topAttach, cell.bottomAttach, w.y);
    }
}

float2 Table::recalcDesiredSize()
{
    // Measuring comes first because optimalWidth and optimalHeight only add up the stored sizes.
    requestSizes();
    return Container::recalcDesiredSize();
}

float Table::optimalWidth(float)
{
    return Sum(colWidths, 0, getNumColumns()) + leftBorderWidth() + rightBorderWidth();
}

float Table::optimalHeight(float)
{
    return Sum(rowHeights, 0, getNumRows()) + topBorderWidth() + bottomBorderWidth();
}

void Table::updateLayout(Widget*)
{
    requestLayout();
}

void Table::childChanged(Widget*) {}

RefPtr<Widget> Table::childAt(float2 point)
{
    return lastChildAt(cells, point, true);
}

void Table::allocateChildren()
{
    const float2 extent = size();
    std::vector<bool> fixedCols(colWidths.size(), false);
    std::vector<bool> fixedRows(rowHeights.size(), false);
    for (const Cell& cell : cells) {
        // One Fixed cell is enough to hold the columns or rows it covers, whatever other cells
        // there ask.
        for (uint32_t c = cell.leftAttach; cell.xOptions == Fixed && c < cell.rightAttach && c < fixedCols.size(); ++c)
            fixedCols[c] = true;
        for (uint32_t r = cell.topAttach; cell.yOptions == Fixed && r < cell.bottomAttach && r < fixedRows.size(); ++r)
            fixedRows[r] = true;
    }
    // optimalWidth ignores its argument and includes the borders, so the difference is just the
    // space the columns may gain or must give up.
    const std::vector<float> colStarts = Starts(Grown(colWidths, fixedCols, extent.x - optimalWidth(-1.0f)));
    const std::vector<float> rowStarts = Starts(Grown(rowHeights, fixedRows, extent.y - optimalHeight(-1.0f)));

    const uint32_t version = cellsVersion;
    {
        AllocatingScope scope(*this);
        for (size_t i = 0; i < cells.size() && cellsVersion == version; ++i) {
            const Cell& cell = cells[i];
            // Keeps the child alive through setRect, which may change the cells. The cell
            // reference could then dangle, so setRect stays the last step of the loop body, and
            // the version is compared before another cell is read.
            RefPtr<Widget> child = cell.widget;
            const float2 d = child->getDesiredSize();
            const float x = leftBorderWidth() + Span(colStarts, 0, cell.leftAttach);
            const float y = topBorderWidth() + Span(rowStarts, 0, cell.topAttach);
            // For a cell 20 wide at x 0, a child of 8, spacing 2 and padding 1 on each side, the
            // free width is 8: Fill gives left 2 and width 16, Centre left 6 and width 8, Fixed
            // left 2 and width 8.
            const float freeW = Span(colStarts, cell.leftAttach, cell.rightAttach) - d.x - colSpacing - cell.padLeft - cell.padRight;
            const float freeH = Span(rowStarts, cell.topAttach, cell.bottomAttach) - d.y - rowSpacing - cell.padTop - cell.padBottom;
            const float width = d.x + (cell.xOptions == Fill ? freeW : 0.0f);
            const float height = d.y + (cell.yOptions == Fill ? freeH : 0.0f);
            const float left = x + colSpacing * 0.5f + cell.padLeft + (cell.xOptions == Centre ? freeW * 0.5f : 0.0f);
            const float top = y + rowSpacing * 0.5f + cell.padTop + (cell.yOptions == Centre ? freeH * 0.5f : 0.0f);
            child->setRect({left, top, left + width, top + height});
        }
    }
    // A child placed changed the cells (a scrolling window takes its bars in
    // and out as its view resizes): the new cells are laid out afresh.
    layoutAgainIfChanged(version);
}

} // namespace Gui
