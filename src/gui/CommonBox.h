#pragma once
// A column that collects items into one row kept as its last cell.

#include "gui/Box.h"

namespace Gui {

class CommonBox : public VBox {
public:
    static RefPtr<CommonBox> create();

    // Puts the child at the end of the row (Shrink, the two row paddings),
    // then the row at the end of the column (Shrink, the column paddings).
    virtual void addItem(Widget* pChild, float rowPad1, float columnPad1, float rowPad2, float columnPad2);
    HBox* getRow() const noexcept { return row.Get(); }

    // Empties the row and takes it out of the column.
    void clear() override;
    void init() override;

protected:
    CommonBox() = default;

private:
    RefPtr<HBox> row;
};

} // namespace Gui
