#pragma once
#include "gui/Widget.h"

#include <vector>

namespace Gui {

class Sprite;

// The base of every widget that holds children: a frame of four border
// widths around the client area (the chamber), the child operations, the
// two-way layout protocol, and mouse routing to the child under the cursor
// with synthesised enter and leave.
// Layout runs both ways: a child whose size changes asks its container for
// a new desired size (updateLayout, climbing to the top); a container whose
// chamber changes places its children again (allocateChildren).
class Container : public Widget {
public:
    // One child with the container's layout values for it. Only the child
    // travels through layout files.
    struct CellBase : EdaxStruct {
        RefPtr<Widget> widget;
        void Transfer(EdaxArchive& ar) override;
        EdaxStruct* CreateItem(const StringA& sClassId) override;
    };

    sigc::signal<void()> signalChamberSizeChange;

    ~Container() override;

    // Child operations.
    virtual void removeChild(Widget* pChild) = 0;
    virtual void clear();
    virtual uint32_t getNumChilds() = 0;
    // Null, and a logged error, for an index at or past the count.
    virtual Widget* getChild(uint32_t index);
    virtual void updateLayout(Widget* pChild) = 0;
    virtual void childChanged(Widget* pChild) = 0;
    // The last visible, pickable child at the point (screen coordinates).
    virtual RefPtr<Widget> childAt(float2 point) = 0;
    virtual void allocateChildren();

    void onLButtonPress() override;
    void onLButtonRelease() override;
    void onMButtonPress() override;
    void onMButtonRelease() override;
    void onRButtonPress() override;
    void onRButtonRelease() override;
    void onDoubleClick() override;
    void onMouseWheel(int32_t steps) override;
    void onMouseMove(float x, float y) override;
    void onSizeChange() override;
    void onUnparent() override;
    void scriptSignals(std::vector<sigc::signal_base*>& signals) override;
    void init() override;

    void setBorderWidth(float left, float top, float right, float bottom);
    void setBorderWidth(float width) { setBorderWidth(width, width, width, width); }
    float leftBorderWidth() const noexcept { return borderLeft; }
    float topBorderWidth() const noexcept { return borderTop; }
    float rightBorderWidth() const noexcept { return borderRight; }
    float bottomBorderWidth() const noexcept { return borderBottom; }
    float2 topLeftChamberOffset() const noexcept { return {borderLeft, borderTop}; }
    // The chamber in the parent's coordinates.
    Rect chamberRect() const noexcept;

    static constexpr int kFrameParts = 8;

    // The frame's skin family: its edge and corner sprites, and with
    // setBorders the border widths they imply.
    void setStrokeFamily(const StringA& name, bool setBorders = true);
    StringA getStrokeFamily() const { return strokeFamily; }
    // Draws the frame over the children.
    void renderFrame(Renderer& renderer);

    RefPtr<Widget> hoveredChild() const { return hovered; }

    void Transfer(EdaxArchive& ar) override;
    // A cell id gives that cell; anything else under a container (a widget
    // id, an unknown one) is read as this container's own kind of cell, so a
    // cell list never holds a widget. Only a cell's child is kept anyway.
    EdaxStruct* CreateItem(const StringA& sClassId) override;

protected:
    Container() = default;

    // The cells as records, in the container's order, for writing.
    virtual std::vector<CellBase*> cellRecords() = 0;
    // A new empty cell of the container's kind.
    virtual CellBase* newCell() = 0;
    // Appends a cell read from a file; its child is already loaded.
    virtual void appendLoadedCell(CellBase& cell) = 0;

    // Makes this container the parent of a widget it takes in. Refuses, and
    // logs, the container itself or one of its ancestors, which would make
    // the tree a loop.
    bool adopt(Widget& child);
    // Whether the widget is this container or lies above it.
    bool wouldLoop(const Widget& child) const;
    // Clears the link of a child it lets go, the hover on it among them.
    void forget(Widget& child) noexcept
    {
        child.forgetParent(this);
        letGoOfHovered(child);
        ++cellsVersion;
    }
    // The layout request of a child: a new desired size for this container,
    // and the children placed again even when the size stays.
    void requestLayout();
    // The uncounted child at an index below the count.
    virtual Widget* childAtIndex(uint32_t index) = 0;

    // What the containers with a list of cells share.
    template <class C>
    static std::vector<CellBase*> recordsOf(std::vector<C>& cells)
    {
        std::vector<CellBase*> records;
        records.reserve(cells.size());
        for (C& cell : cells)
            records.push_back(&cell);
        return records;
    }
    // The last visible, pickable child; with testPoint only one holding the point.
    template <class C>
    static RefPtr<Widget> lastChildAt(std::vector<C>& cells, float2 point, bool testPoint)
    {
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
            Widget& child = *it->widget;
            if (child.isPickable() && child.visibleFlag() && (!testPoint || child.CheckPointIn(point)))
                return RefPtr<Widget>(&child);
        }
        return {};
    }
    // Erases the child's cell, searched from the last; false when it is none.
    // The erased cell is handed back through pErased when given.
    template <class C>
    bool eraseCell(std::vector<C>& cells, Widget* pChild, C* pErased = nullptr)
    {
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
            if (it->widget == pChild) {
                C erased = std::move(*it);
                cells.erase(std::next(it).base());
                forget(*erased.widget);
                if (pErased)
                    *pErased = std::move(erased);
                return true;
            }
        }
        return false;
    }
    // Draws the visible children in order, then the frame over them.
    template <class C>
    void renderCells(std::vector<C>& cells, Renderer& renderer)
    {
        if (!visibleFlag())
            return;
        for (C& cell : cells)
            if (cell.widget->visibleFlag())
                cell.widget->render(renderer);
        renderFrame(renderer);
    }
    template <class C>
    void forgetCells(std::vector<C>& cells) noexcept
    {
        for (C& cell : cells)
            forget(*cell.widget);
    }
    // A cell read from a file holds its child with the cell's defaults.
    template <class C>
    static void appendLoaded(std::vector<C>& cells, CellBase& loaded)
    {
        C cell;
        cell.widget = loaded.widget;
        cells.push_back(std::move(cell));
    }

    // Set while allocateChildren places the children: their reports back are
    // ignored. A pass nested in another (a child's handler resized the
    // container) leaves the flag as it found it.
    class AllocatingScope {
    public:
        explicit AllocatingScope(Container& container) noexcept
            : m_container(container), m_bOuter(container.allocating)
        {
            m_container.allocating = true;
        }
        ~AllocatingScope() { m_container.allocating = m_bOuter; }
        AllocatingScope(const AllocatingScope&) = delete;
        AllocatingScope& operator=(const AllocatingScope&) = delete;

    private:
        Container& m_container;
        bool m_bOuter;
    };

    // A placing pass whose cells changed under it (a child's handler added,
    // packed or removed children) stopped where it was: the new cells are
    // laid out afresh, a few nested times at most.
    void layoutAgainIfChanged(uint32_t version);

    bool allocating = false;
    // Counts the children taken in and let go. A pass over the cells that
    // calls out to children (whose handlers may change the cells) compares
    // it after every call and stops when it moved.
    uint32_t cellsVersion = 0;

private:
    // A child taken out while under the pointer is hovered no more: the
    // pointer's next move would find it gone, and until then the container
    // must not keep it alive.
    void letGoOfHovered(const Widget& child) noexcept;
    void forward(WidgetEvent event);
    void leaveCheck(float x, float y);
    void dropHovered();

    StringA strokeFamily;
    // Left, top, right, bottom edges, then the top-left, top-right,
    // bottom-left and bottom-right corners; owned by the skin.
    const Sprite* frameSprites[kFrameParts] = {};
    float borderLeft = 0.0f;
    float borderTop = 0.0f;
    float borderRight = 0.0f;
    float borderBottom = 0.0f;
    RefPtr<Widget> hovered;
    sigc::connection hoverWatch;
    sigc::connection chamberConnection;
    // Nested layouts started by passes whose cells changed; a bound against
    // children that change the cells at every pass.
    static constexpr uint32_t kMaxRelayouts = 4;
    uint32_t relayouts = 0;
};

} // namespace Gui
