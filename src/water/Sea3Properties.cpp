#include "water/Sea3Properties.h"

#include "edax/RecordField.h"

void Sea3Properties::Transfer(EdaxArchive& ar)
{
    SeaProperties::Transfer(ar);
    RecordField(ar, fShiness, "shiness", EDAX_F_COLOR | EDAX_F_KEEP);
    RecordField(ar, fShiness_Global, "shiness_global");
}
