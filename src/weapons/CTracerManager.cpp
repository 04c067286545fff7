#include "weapons/CTracerManager.h"

#include "edax/RecordField.h"

void CTracerManager::TRACER::Transfer(EdaxArchive& ar)
{
    EdaxStruct::Transfer(ar);
    RecordField(ar, shellMesh, "shell_mesh");
    RecordField(ar, m_sTracerColor, "tracer_color");
    RecordField(ar, tracerSize, "tracer_size");
    RecordField(ar, tracerIntensity, "tracer_intensity");
    RecordField(ar, smokeSize, "smoke_size");
    RecordField(ar, m_sSmokeColor, "smoke_color");
    RecordField(ar, smokeEffect, "smoke_effect");
    RecordField(ar, explosionEffect, "explosion_effect");
    RecordField(ar, creationTimeOffset, "creation_time_offset");
}
