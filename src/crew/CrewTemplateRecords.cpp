#include "crew/CrewTemplateRecords.h"

#include "edax/EdaxTransport.h"
#include "edax/RecordField.h"

void CREW_MEMBER::Transfer(EdaxArchive& ar)
{
    RecordField(ar, at, "at");
    RecordField(ar, name, "name");
    RecordField(ar, type, "type");
    RecordField(ar, angle, "angle");
    RecordField(ar, default_path, "default_path");
}

void CREW_ORDER::Transfer(EdaxArchive& ar)
{
    RecordField(ar, priority, "priority");
    RecordField(ar, command, "command");
    RecordField(ar, loop, "loop");
    RecordField(ar, state, "state");
    RecordField(ar, officer, "officer");
    RecordField(ar, part, "part");
}

void CREW_SOUND::Transfer(EdaxArchive& ar)
{
    RecordField(ar, name, "name");
    RecordField(ar, volume, "volume");
    RecordField(ar, near_distance, "near_distance");
    RecordField(ar, far_distance, "far_distance");
    RecordField(ar, stereo_type, "stereo_type");
    RecordField(ar, pitch, "pitch");
    RecordField(ar, rolloff_mod, "rolloff_mod");
}

void CREW_MANAGER::Transfer(EdaxArchive& ar)
{
    RecordField(ar, name, "name");
    RecordField(ar, body, "body");
    RecordField(ar, lowpoly, "lowpoly");
    RecordField(ar, fp_mesh, "fp_mesh");
    RecordField(ar, human, "human");
    RecordField(ar, template_name, "template");
    RecordField(ar, path_map, "path_map");
    RecordField(ar, officer_type, "officer_type");
    RecordField(ar, private_type, "private_type");
    RecordField(ar, num_officers, "num_officers");
    RecordField(ar, num_privates, "num_privates");
    RecordField(ar, order, "order");
    RecordField(ar, sound_dead, "sound_dead");
    RecordField(ar, sound_splash, "sound_splash");
}
