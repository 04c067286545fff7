/*
 * Carries the parts of layout, tree keeping and loading that the container kinds share, while
 * derived classes own the cells. A size change emits the chamber signal, which init() ties to
 * allocateChildren; a child's request enters through requestLayout and ends in the same placing
 * step. Children come in through adopt, which guards against loops and moves cellsVersion, so that
 * a running pass can tell its cells changed.
 */
#include "gui/Container.h"

#include "core/Logger.h"
#include "edax/EdaxObjectRef.h"
#include "edax/RecordField.h"
#include "gui/WidgetFactory.h"

#include <memory>

namespace Gui {

namespace {

constexpr const char* kContainerLog = "gui\\container";

} // namespace

void Container::CellBase::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, widget, "widget");
}

Container::~Container()
{
    hoverWatch.disconnect();
}

void Container::init()
{
    borderLeft = borderTop = borderRight = borderBottom = 0.0f;
    Widget::init();
    // A repeated init would otherwise connect allocateChildren twice and place the children twice
    // per signal.
    chamberConnection.disconnect();
    chamberConnection = signalChamberSizeChange.connect(sigc::mem_fun(*this, &Container::allocateChildren));
}

void Container::allocateChildren() {}

// Removes from the last child down and stops once a removal leaves the count no smaller, since the
// loop might then never end.
void Container::clear()
{
    while (uint32_t count = getNumChilds()) {
        removeChild(childAtIndex(count - 1));
        if (getNumChilds() >= count)
            break;
    }
}

Widget* Container::getChild(uint32_t index)
{
    const uint32_t count = getNumChilds();
    if (index < count)
        return childAtIndex(index);
    Logger::Instance().Log(Logger::Error, kContainerLog, __LINE__,
                           "Child index %u asked of a container with %u children", index, count);
    return nullptr;
}

bool Container::wouldLoop(const Widget& child) const
{
    for (const Widget* pUp = this; pUp; pUp = pUp->parentContainer())
        if (pUp == &child)
            return true;
    return false;
}

// Only links the child; the caller still has to add the cell, and must not do so on false.
bool Container::adopt(Widget& child)
{
    if (wouldLoop(child)) {
        Logger::Instance().Log(Logger::Error, kContainerLog, __LINE__,
                               "A %s cannot hold itself or a container it lies in", child.writtenClassName().c_str());
        return false;
    }
    child.setParent(this);
    ++cellsVersion;
    return true;
}

// The counter is raised only around the nested call, so it measures depth: a fifth nested relayout
// is refused, while later separate ones start from zero again.
void Container::layoutAgainIfChanged(uint32_t version)
{
    if (cellsVersion == version || relayouts >= kMaxRelayouts)
        return;
    ++relayouts;
    requestLayout();
    --relayouts;
}

void Container::requestLayout()
{
    if (allocating)
        return;
    const float2 oldSize = size();
    applyDesiredSize();
    const float2 newSize = size();
    const float dw = oldSize.x - newSize.x;
    const float dh = oldSize.y - newSize.y;
    // Compares the squared distance: changes of 0.02 both ways give 0.0008 and count as the same
    // size, so the children are placed here. A larger change is left to the signal from
    // onSizeChange.
    if (dw * dw + dh * dh < 0.001f)
        allocateChildren();
}

void Container::onSizeChange()
{
    signalChamberSizeChange.emit();
}

void Container::onUnparent()
{
    Widget::onUnparent();
    for (uint32_t i = 0; i < getNumChilds(); ++i)
        childAtIndex(i)->onUnparent();
}

void Container::setBorderWidth(float left, float top, float right, float bottom)
{
    const bool bChanged = left != borderLeft || top != borderTop || right != borderRight || bottom != borderBottom;
    borderLeft = left;
    borderTop = top;
    borderRight = right;
    borderBottom = bottom;
    if (!bChanged)
        return;
    applyDesiredSize();
    // Emitted even if the outer size stayed, because new borders alone move the chamber.
    signalChamberSizeChange.emit();
}

Rect Container::chamberRect() const noexcept
{
    const Rect& r = windowRect();
    return {r.left + borderLeft, r.top + borderTop, r.right - borderRight, r.bottom - borderBottom};
}

void Container::Transfer(EdaxArchive& ar)
{
    Widget::Transfer(ar);
    ARRAY<CellBase*> cells;
    if (ar.IsWriting() || ar.Has(EDAX_FILL_TREE)) {
        for (CellBase* pCell : cellRecords()) {
            pCell->m_sClassId = EdaxTypeName(typeid(*pCell));
            pCell->m_sClassId.ReplaceChar(':', '_');
            cells.Add(pCell);
        }
        RecordField(ar, cells, "cell");
        return;
    }
    if (!ar.IsData())
        return;
    RecordField(ar, cells, "cell");
    for (CellBase* pCell : cells) {
        // Records read from the archive belong to this loop, so those skipped below are freed too;
        // the child lives on through its own reference.
        std::unique_ptr<CellBase> owned(pCell);
        if (!pCell || !pCell->widget)
            continue;
        RefPtr<Widget> child = pCell->widget;
        if (adopt(*child))
            appendLoadedCell(*pCell);
    }
}

EdaxStruct* Container::CellBase::CreateItem(const StringA& sClassId)
{
    return CreateByClassId(sClassId);
}

EdaxStruct* Container::CreateItem(const StringA& sClassId)
{
    EdaxStruct* pRecord = CreateByClassId(sClassId);
    if (dynamic_cast<CellBase*>(pRecord))
        return pRecord;
    ReleaseObject(pRecord);
    return newCell();
}

void Container::scriptSignals(std::vector<sigc::signal_base*>& signals)
{
    Widget::scriptSignals(signals);
    signals.push_back(&signalChamberSizeChange);
}

} // namespace Gui
