#include "water/Sea4Properties.h"

#include "edax/RecordField.h"

void Sea4Properties::Transfer(EdaxArchive& ar)
{
    SeaProperties::Transfer(ar);
    RecordField(ar, fWaterTransparancyDepth, "water_transparancy_depth");
}
