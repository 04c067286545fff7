#pragma once
#include "core/List.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/API3DResource.h"
#include "render/API3DMaterial.h"

#include <cstdint>

// A foam trail left by a hull, in the water object's foam-trail pool.
// Members are declared so that the texture, then the strip and patch
// materials are released before the spots.
struct FOAM_TRAIL {
    // Marks a point not yet set.
    static constexpr float kUnsetPoint = 77785.0f;

    struct SPOT {
        float fTime = 0.0f;
        float2 vcPos;
        float2 vcVelocity;
        RefPtr<API3DBaseTexture> pTexture;
    };

    // 0 the flat band astern, 1 flat spots, 2 three-dimensional spots.
    int32_t nKind = 0;
    int32_t nSecondMode = 0;
    // Oldest first.
    LIST<SPOT> lstSpots;
    float fLifeTime = 0.0f;
    float fWidth = 0.0f;
    float fSecondWidth = 0.0f;
    float fUpperSpeed = 0.0f;
    float fLowerSpeed = 0.0f;
    // 1 forward (and every side trail), -1 backward, 0 once no track feeds it.
    int32_t nDirection = 0;
    float fHalfLength = 0.0f;
    float fSpotHeight = 1.0f;
    RefPtr<API3DMaterial> pPatchMaterial;
    RefPtr<API3DMaterial> pStripMaterial;
    RefPtr<API3DBaseTexture> pTexture;
    float fAlongStart = 0.0f;
    float fSpan = 0.0f;
    float fSpeedFactor = 0.0f;
    float fSpotLengthFactor = 1.0f;
    float fLength = 2000.0f;
    bool bActive = false;
    bool bForwardSpawn = false;
    bool bThreeDimensional = false;
    float fSideScroll = 1.0f;
    float2 vcStart{kUnsetPoint, kUnsetPoint};
    float2 vcEnd{kUnsetPoint, kUnsetPoint};
};
