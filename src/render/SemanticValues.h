#pragma once
// The values a renderer hands to an effect for one draw, and the light
// records the light providers read from them.

#include "core/AABB.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"

struct API3DPOINTLIGHT {
    float Color[4] = {1, 1, 1, 0};
    float Specular[3] = {1, 1, 1};
    float SpecularPower = 60;
    float Position[3] = {0, 0, 0};
    float AttenuationStart = 0;
    float Range = 10;

    virtual ~API3DPOINTLIGHT() = default;
};

struct API3DSPOTLIGHT : API3DPOINTLIGHT {
    float Direction[3] = {0, 0, 0};
    float Falloff = 1;
    float Theta = 0.2617994f;
    float Phi = 0.5235988f; // read as degrees by the spot-light provider
};

// Values of one parameter given by semantic: its floats and the semantic.
struct NamedFloatArray {
    ARRAY<float> m_Values;
    StringA m_sName;
};

struct SemanticValues {
    const ARRAY<API3DPOINTLIGHT>* pPointLights = nullptr;  // word 0
    const ARRAY<API3DSPOTLIGHT>* pSpotLights = nullptr;    // word 1
    const float4* pHoles = nullptr;                        // word 2: eight (x, y, z, radius)
    const void* pReserved3 = nullptr;                      // word 3: the renderers'
    ARRAY<float4x3>* pSkinTransforms = nullptr;            // word 4: grown to the effect's limit
    const ARRAY<NamedFloatArray>* pValues = nullptr;       // word 5
    // word 6: the drawn item's box, origin-relative world coordinates; null
    // when the draw has none (providers then take the render origin).
    const AABB* pBounds = nullptr;
};
