#pragma once
#include "gui/Bin.h"
#include "gui/Image.h"
#include "gui/ListData.h"
#include "gui/Table.h"
#include "gui/Window.h"

#include <cstdint>
#include <vector>

namespace Gui {

// A data set shown as the rows of a table in a scrolling window: odd and
// even rows, a hovered look and one selected row.
class ListBox : public Bin {
public:
    // By every change of the selection.
    sigc::signal<void()> signalSelectionChange;
    // By every setSelection, also of the row already selected.
    sigc::signal<void()> signalSelect;
    sigc::signal<void(int32_t)> signalRowDoubleClick;

    ~ListBox() override;
    static RefPtr<ListBox> create();

    // Rows are rebuilt from scratch; the selection is dropped first.
    void setData(IListData* pData);
    IListData* getData() const noexcept { return data.Get(); }
    // An index outside the rows leaves none selected.
    void setSelection(int32_t index);
    int32_t getSelection() const noexcept { return selection; }
    Window* getWindow() const noexcept { return window.Get(); }
    Table* getTable() const noexcept { return table.Get(); }
    void setFamily(const StringA& name);
    const StringA& getFamily() const noexcept { return family; }
    // The background image of a row (null past the last).
    Image* rowImage(uint32_t index) const { return index < rows.size() ? rows[index].background.Get() : nullptr; }

    void init() override;

protected:
    ListBox() = default;

private:
    struct Row {
        RefPtr<Image> background;
        std::vector<sigc::connection> connections;
    };

    void dropRows();
    void connectRow(Widget& widget, Row& row, uint32_t index);
    void showPlain(uint32_t index);
    void showHovered(uint32_t index);
    void pressRow(uint32_t index) { setSelection(int32_t(index)); }
    void doubleClickRow(uint32_t index) { signalRowDoubleClick.emit(int32_t(index)); }

    StringA family;
    int32_t selection = -1;
    std::vector<Row> rows;
    RefPtr<Window> window;
    RefPtr<Table> table;
    RefPtr<IListData> data;
    StringA selectedSprite;
    StringA evenSprite;
    StringA oddSprite;
    StringA hoveredSelectedSprite;
    StringA hoveredSprite;
};

} // namespace Gui
