#pragma once
#include "core/StringA.h"
#include "core/Vector.h"
#include "edax/EdaxStruct.h"

// The tracers of shells in flight. For now only what an ammunition type
// describes of its tracers; the manager that draws them comes with the bullets.
class CTracerManager {
public:
    // What a tracer looks like: streak and smoke sizes and colours (by name
    // in the file, resolved by the ammunition-type manager), its shell mesh
    // and the effects it leaves.
    struct TRACER : EdaxStruct {
        StringA shellMesh;
        StringA m_sTracerColor;
        float2 tracerSize{};
        float4 tracerIntensity{};
        float2 smokeSize{};
        StringA m_sSmokeColor;
        StringA smokeEffect;
        StringA explosionEffect;
        float creationTimeOffset = 0.0f;
        // Filled at load from the colour names; not in the file.
        float4 tracerColor{};
        float4 smokeColor{};

        void Transfer(EdaxArchive& ar) override;
    };
};
