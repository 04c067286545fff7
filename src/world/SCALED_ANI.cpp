/*
 * Transfers an animation entry through an archive, the base class part first and then its four
 * fields by name.
 */
#include "world/SCALED_ANI.h"

#include "edax/RecordField.h"

void SCALED_ANI::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, ani, "ani");
    RecordField(ar, loop, "loop");
    RecordField(ar, duration, "duration");
    RecordField(ar, offset, "offset");
}
