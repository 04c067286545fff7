/*
 * Moves the timed actions of an animation script between memory and an archive, one named field at
 * a time. The derived actions run SCRIPT_ACTION::Transfer first, so the start time and duration
 * they share come before their own fields.
 */
#include "crew/AnimationScriptRecords.h"

#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"

void SCALED_ANI_EX::Transfer(EdaxArchive& ar)
{
    RecordField(ar, ani, "ani");
    RecordField(ar, loop, "loop");
    RecordField(ar, duration, "duration");
    RecordField(ar, back, "back");
}

void SCRIPT_ACTION::Transfer(EdaxArchive& ar)
{
    RecordField(ar, start_time, "start_time");
    RecordField(ar, duration, "duration");
}

void SENTENCE_ACTION::Transfer(EdaxArchive& ar)
{
    SCRIPT_ACTION::Transfer(ar);
    RecordField(ar, name, "name");
    // Unlike the other numbers here, this one starts at 1 rather than 0, and it is the one field
    // passed with EDAX_F_KEEP.
    RecordField(ar, speech_power, "speech_power", EDAX_F_KEEP);
}

void ANIMATION_ACTION::Transfer(EdaxArchive& ar)
{
    SCRIPT_ACTION::Transfer(ar);
    RecordField(ar, scaled_ani, "scaled_ani");
    RecordField(ar, prepare, "prepare");
}

void STUFF_ANIMATION_ACTION::Transfer(EdaxArchive& ar)
{
    SCRIPT_ACTION::Transfer(ar);
    RecordField(ar, stuff_name, "stuff_name");
    RecordField(ar, scaled_ani, "scaled_ani");
    RecordField(ar, prepare, "prepare");
}

void EXPRESSION_ACTION::Transfer(EdaxArchive& ar)
{
    SCRIPT_ACTION::Transfer(ar);
    RecordField(ar, name, "name");
    RecordField(ar, id, "id");
    RecordField(ar, prepare, "prepare");
}
