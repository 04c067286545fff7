#pragma once
#include "core/Vector.h"

struct EdaxArchive;

// How a sea surface looks: foam, wind and floor maps, height fading, the wave
// direction, bump layers, reflection and water colours. A plain block inside
// both property records; its fields are stored directly in their element.
struct SeaLookParams {
    float2 fFoamDistance{300.0f, 400.0f};
    float fFoamScale = 1.0f;
    float fFoamTop = 1.0f;
    float fFoamBottom = 0.0f;
    float3 fFoamColor{1.0f, 1.0f, 1.0f};
    float fWindMapScale = 1.0f;
    float fWindMapPow = 0.5f;
    float fFloorMapScale = 1.0f;
    float fFloorMapPow = 0.5f;
    float2 fHeightFadeDist{150.0f, 170.0f};
    float fHeightDisplacement = 0.0f;
    // Kept at unit length by the owning surface (NormalizeWaveDir).
    float2 vcWaveDir{0.0f, 1.0f};
    float fScatterDirDependance = 0.5f;
    float fDetailBumpPow = 0.1f;
    float2 fDetailBumpDist{0.1f, 15.0f};
    float fDetailBumpScale = 0.125f;
    float2 fFarBumpDist{2500.0f, 3000.0f};
    float fFarBumpScale = 30.0f;
    float fFarBumpNormalPower = 1.0f;
    float fMainBumpNormalPower = 1.0f;
    float fReflectPower = 1.0f;
    float3 vcWaterTopColor{1.0f, 1.0f, 1.0f};
    float3 vcWaterBottomColor{1.0f, 1.0f, 1.0f};

    // The fields in stored order, into the element the caller is transferring.
    void Transfer(EdaxArchive& ar);
};
