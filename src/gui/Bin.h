#pragma once
#include "gui/Container.h"

namespace Gui {

// A container of at most one child, which fills the chamber; the base of
// every single-child widget (buttons, bars, dialogs, panels).
class Bin : public Container {
public:
    ~Bin() override;
    static RefPtr<Bin> create();

    // Takes the widget as the only child; the previous child is let go.
    void setChild(Widget* pWidget);
    Widget* getChildWidget() const noexcept { return child.Get(); }

    void render(Renderer& renderer) override;
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    void showTooltip() override;
    void hideTooltip() override;
    void removeChild(Widget* pChild) override;
    uint32_t getNumChilds() override { return child ? 1 : 0; }
    void updateLayout(Widget* pChild) override;
    void childChanged(Widget* pChild) override;
    RefPtr<Widget> childAt(float2 point) override;
    void allocateChildren() override;

    void Transfer(EdaxArchive& ar) override;

protected:
    Bin() = default;

    std::vector<CellBase*> cellRecords() override { return {}; }
    CellBase* newCell() override { return new CellBase; }
    void appendLoadedCell(CellBase& cell) override { setChild(cell.widget.Get()); }
    Widget* childAtIndex(uint32_t) override { return child.Get(); }

    RefPtr<Widget> child;

private:
    void dropChild();
};

} // namespace Gui
