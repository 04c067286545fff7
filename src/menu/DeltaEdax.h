#pragma once
#include "core/List.h"
#include "edax/EdaxStruct.h"
#include "menu/FamilyAtom.h"

namespace Gui {

// The skin file read for the screens' own looks: its top-level `family`
// entries, of which only the fields of FamilyAtom are taken.
struct DeltaEdax : EdaxStruct {
    LIST<FamilyAtom> family;

    void Transfer(EdaxArchive& ar) override;
    // The first entry of that name, or null.
    const FamilyAtom* find(const StringA& sName) const;
};

} // namespace Gui
