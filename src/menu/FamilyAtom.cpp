/*
 * Passes one screen's look through an archive field by field, and checks its numbers in a separate
 * step that Transfer does not run itself.
 */
#include "menu/FamilyAtom.h"

#include "edax/RecordField.h"

#include <cmath>

namespace Gui {

void FamilyAtom::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, pressAnyKeyDelta, "pressAnyKeyDelta");
    RecordField(ar, loadingDelta, "loadingDelta");
    RecordField(ar, pressAnyKeyText, "pressAnyKeyText");
    RecordField(ar, loadingText, "loadingText");
    RecordField(ar, progressBarText, "progressBarText");
    RecordField(ar, progressBarSize, "progressBarSize");
    RecordField(ar, progressBarPos, "progressBarPos");
}

bool FamilyAtom::isFinite() const
{
    // One NaN or infinity in either component fails the whole entry; the texts play no part.
    for (const float2& v : {pressAnyKeyDelta, loadingDelta, progressBarSize, progressBarPos})
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return false;
    return true;
}

} // namespace Gui
