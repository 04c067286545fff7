#pragma once
#include "gui/Bin.h"
#include "gui/GenericContainer.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/ListContainer.h"

#include <cstdint>
#include <vector>

namespace Gui {

// A table: a header row of column labels over a scrolling list whose
// entries are the rows. Each column takes a fraction of the row width; each
// row holds one container per column for the caller to fill.
class TableBox : public Bin {
public:
    // Re-emits the list's selection.
    sigc::signal<void()> signalSelectRow;

    ~TableBox() override;
    static RefPtr<TableBox> create();

    // Replaces the columns; they take their places at the next layout.
    void initColumns(const std::vector<float>& fractions);
    uint32_t getColCount() const noexcept { return uint32_t(columns.size()); }
    uint32_t getRowCount() const noexcept { return uint32_t(rows.size()); }
    // Appends n rows of height h (the list's default when negative); gives
    // the index of the first, -1 without a list.
    int32_t pushRows(uint32_t n, float h);
    void clearRows();
    // Null, and logged, for a row or column at or past its count.
    GenericContainer* getEntryCont(uint32_t row, uint32_t column) const;
    // The cells of a row: the columns there were when it was pushed; 0 past
    // the last row.
    uint32_t getRowCellCount(uint32_t row) const noexcept
    {
        return row < rows.size() ? uint32_t(rows[row].cells.size()) : 0;
    }
    // False, and logged, for a column at or past the count.
    bool setColLabel(uint32_t column, const StringA& text);
    // Empty, and logged, for a column at or past the count.
    StringA getColLabel(uint32_t column) const;
    int32_t getCurentRow() const noexcept { return list ? list->getCurrentEntryIdx() : -1; }
    void selectRow(uint32_t index);
    // The list refuses and logs a row past its count.
    void disableRow(uint32_t index);
    void highlightRow(uint32_t index, bool flag);
    // A negative height is ignored; takes effect at the next layout.
    void setHeaderHeight(float height) noexcept;
    float getHeaderHeight() const noexcept { return headerHeight; }
    void setDefaultEntryHeight(float height);
    float getDefaultEntryHeight() const { return list ? list->getDefaultEntryHeight() : 0.0f; }
    void setStrokeWidth(float width);
    float getStrokeWidth() const { return list ? list->getStrokeWidth() : 0.0f; }
    void resetHeaderBgImage(const StringA& sprite);
    void setFamily(const StringA& name);
    const StringA& getFamily() const noexcept { return family; }

    ListContainer* getList() const noexcept { return list.Get(); }
    GenericContainer* getHeaderCell(uint32_t column) const;
    GenericContainer* getColumnFrame(uint32_t column) const;
    GenericContainer* getScrollCorner() const noexcept { return scrollCorner.Get(); }
    Image* getHeaderImage() const noexcept { return headerImage.Get(); }

    void onSizeChange() override;
    void init() override;

protected:
    TableBox() = default;

private:
    struct Column {
        RefPtr<Label> label;
        RefPtr<GenericContainer> headerCell;
        RefPtr<GenericContainer> frame;
        float fraction = 0.0f;
    };
    struct Row {
        std::vector<RefPtr<GenericContainer>> cells;
    };

    // The width the columns share: the table's less the list's scroll room.
    float rowWidth() const;
    bool validColumn(uint32_t column, int line) const;
    void dropColumns();

    RefPtr<GenericContainer> body;
    RefPtr<ListContainer> list;
    RefPtr<Image> headerImage;
    RefPtr<GenericContainer> scrollCorner;
    RefPtr<GenericContainer> header;
    std::vector<Column> columns;
    std::vector<Row> rows;
    float headerHeight = 0.0f;
    StringA family;
    sigc::connection selectForwarding;
};

} // namespace Gui
