#include "view/LightRecord.h"

#include "edax/EdaxArchive.h"
#include "edax/RecordField.h"

namespace lightrecord {

// The colour through the colour editor, kept in the record's four floats.
void TransferColor(EdaxArchive& ar, float (&afColor)[4]) {
    float4 color{afColor[0], afColor[1], afColor[2], afColor[3]};
    RecordField(ar, color, "color", EDAX_F_COLOR);
    afColor[0] = color.x;
    afColor[1] = color.y;
    afColor[2] = color.z;
    afColor[3] = color.w;
}

void TransferPointFields(EdaxArchive& ar, API3DPOINTLIGHT& record) {
    TransferColor(ar, record.Color);
    RecordField(ar, record.AttenuationStart, "start");
    RecordField(ar, record.Range, "end");
}

// The local record's position placed by the world matrix.
void PlaceRecord(const API3DPOINTLIGHT& local, API3DPOINTLIGHT& world, const float4x3& mWorld) {
    const float3 p = TransformPoint(float3{local.Position[0], local.Position[1], local.Position[2]}, mWorld);
    world.Position[0] = p.x;
    world.Position[1] = p.y;
    world.Position[2] = p.z;
}

} // namespace lightrecord
