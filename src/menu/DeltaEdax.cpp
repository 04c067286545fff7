/*
 * Passes the skin file's family entries through the archive and finds one by name with a search
 * from the front.
 */
#include "menu/DeltaEdax.h"

#include "edax/RecordField.h"

namespace Gui {

void DeltaEdax::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, family, "family");
}

const FamilyAtom* DeltaEdax::find(const StringA& sName) const
{
    for (const FamilyAtom& atom : family)
        if (atom.name == sName)
            return &atom;
    return nullptr;
}

} // namespace Gui
