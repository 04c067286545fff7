#pragma once
#include "core/Matrix.h"
#include "render/SemanticValues.h"

class EdaxArchive;

// What the point and spot lights share of their records.
namespace lightrecord {
// "color" (through the colour editor), "start" and "end".
void TransferPointFields(EdaxArchive& ar, API3DPOINTLIGHT& record);
// The local record's position placed by the world matrix.
void PlaceRecord(const API3DPOINTLIGHT& local, API3DPOINTLIGHT& world, const float4x3& mWorld);
} // namespace lightrecord
