#include "gui/Widget.h"

#include "core/FileSystem.h"
#include "edax/RecordField.h"
#include "gui/Container.h"
#include "gui/WidgetFactory.h"

#include <typeinfo>

namespace Gui {

namespace {

// A file without the pivot or the two flags keeps the widget's defaults, so
// their zero values are written out, which the transports would leave out.
bool WroteZero(EdaxArchive& ar, bool bZero, const char* pszName)
{
    XmlDocument* pDoc = ar.GetDocument();
    if (!bZero || !pDoc || !ar.IsWriting())
        return false;
    pDoc->WriteInt(pszName, 0);
    return true;
}

} // namespace

StringA Widget::writtenClassName() const
{
    StringA sName = EdaxTypeName(typeid(*this));
    sName.ReplaceChar(':', '_');
    return sName;
}

EdaxStruct* Widget::CreateItem(const StringA& sClassId)
{
    return CreateByClassId(sClassId);
}

StringA Widget::GetDefaultFileName() const
{
    StringA sName = writtenClassName();
    if (sName.IsEmpty())
        sName = "gui_dialog";
    return GetGameDataPath() + "GUI\\" + sName + ".xml";
}

void Widget::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, rect.left, "left");
    RecordField(ar, rect.top, "top");
    RecordField(ar, rect.right, "right");
    RecordField(ar, rect.bottom, "bottom");
    uint32_t dwPivot = static_cast<uint32_t>(pivot);
    if (!WroteZero(ar, dwPivot == 0, "pivot"))
        RecordField(ar, dwPivot, "pivot", NumberRange{0, double(_PIVOT::BottomRight)}, EDAX_F_KEEP);
    pivot = static_cast<_PIVOT>(dwPivot);
    if (!WroteZero(ar, !visible, "visible"))
        RecordField(ar, visible, "visible", EDAX_F_KEEP);
    if (!WroteZero(ar, !pickable, "pikable"))
        RecordField(ar, pickable, "pikable", EDAX_F_KEEP);

    const float2 rectSize = size();
    if (ar.Has(EDAX_ONE_ITEM) && ar.Has(EDAX_WRITE)) {
        // The editor shows the values: the widget takes them as its own.
        sizeRequest = desiredSize = rectSize;
        send(WidgetEvent::SizeChange);
        if (parent)
            parent->updateLayout(this);
        send(WidgetEvent::PositionChange);
        if (parent)
            parent->childChanged(this);
    } else if (ar.Has(EDAX_READ) && ar.Has(EDAX_DATA)) {
        sizeRequest = desiredSize = rectSize;
    }
}

} // namespace Gui
