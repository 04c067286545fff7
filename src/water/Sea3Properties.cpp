/*
 * Extends the base look record: both methods run the base first, then append the shine, which adds
 * five floats to the packed block.
 */
#include "water/Sea3Properties.h"

#include "edax/RecordField.h"


void Sea3Properties::Transfer(EdaxArchive& ar)
{
    SeaProperties::Transfer(ar);
    RecordField(ar, fShiness, "shiness", EDAX_F_COLOR | EDAX_F_KEEP);
    RecordField(ar, fShiness_Global, "shiness_global");
}

uint32_t Sea3Properties::PackConstants(float* pOut) const
{
    uint32_t n = SeaProperties::PackConstants(pOut);
    for (float v : {fShiness.x, fShiness.y, fShiness.z, fShiness.w, fShiness_Global})
        pOut[n++] = v;
    return n;
}
