/*
 * Appends the transparency depth after the shared sea fields, both in the stored record and in the
 * packed constants.
 */
#include "water/Sea4Properties.h"

#include "edax/RecordField.h"

void Sea4Properties::Transfer(EdaxArchive& ar)
{
    SeaProperties::Transfer(ar);
    RecordField(ar, fWaterTransparancyDepth, "water_transparancy_depth");
}

uint32_t Sea4Properties::PackConstants(float* pOut) const
{
    uint32_t n = SeaProperties::PackConstants(pOut);
    pOut[n++] = fWaterTransparancyDepth;
    return n;
}
