#include "menu/NavalRecord.h"

#include "edax/RecordField.h"

namespace Gui {

void NavalRecord::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, id, "id");
    RecordField(ar, name, "name");
    RecordField(ar, description, "description");
    // Ids are compared in lower case wherever they come from.
    if (ar.IsData() && !ar.IsWriting())
        id.MakeLower();
}

} // namespace Gui
