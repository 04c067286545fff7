/*
 * Transfers one mission task's label, completion time, kind and points under fixed field names,
 * base class first.
 */
#include "config/MissionTaskStats.h"

#include "edax/RecordField.h"

void CMissionTaskStats::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, missionTaskLabel, "missionTaskLabel");
    RecordField(ar, taskCompletionTime, "taskCompletionTime");
    RecordField(ar, isPrimaryTask, "isPrimaryTask");
    RecordField(ar, taskPoints, "taskPoints");
}
