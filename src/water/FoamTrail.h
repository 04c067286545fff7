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

    // A point of a flat band or a foam spot.
    struct SPOT {
        float fTime = 0.0f;
        float fLife = 0.0f;
        float fFullLife = 0.0f;
        float fFadeIn = 0.0f;
        float fFadeStart = 0.0f;
        float2 vcPos;
        // A band point's drift; a spot's unit direction, kept by the drawing.
        float2 vcDirection;
        float2 vcTexOffset;
        // A band point's owner velocity; a spot's drift, along which its
        // quad is stretched.
        float2 vcDrift;
        float fRandom1 = 0.0f;
        float fRandom2 = 0.0f;
        float fSizeFactor = 1.0f;
        float fOpacity = 1.0f;
        float fTexScale = 0.0f;
        RefPtr<API3DBaseTexture> pTexture;
        float fSize = 0.0f;
        float fSmoothed = 1.0f;
        // 1 a spot, 2 a spot laid while turning; 0 band and side-line points.
        int32_t nKind = 0;
        // 0 freezes the spot's size once its trail is let go.
        float fSizeScale = 1.0f;
    };

    // 0 the flat band astern, 1 flat spots, 2 three-dimensional spots.
    int32_t nKind = 0;
    // Spots chained to each other (the spot foam without its second mode).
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
    // The intensity of a side line or a second-mode spot foam.
    float fSpotHeight = 1.0f;
    RefPtr<API3DMaterial> pPatchMaterial;
    RefPtr<API3DMaterial> pStripMaterial;
    RefPtr<API3DBaseTexture> pTexture;
    // Flat band: length of the dropped segments (the texture scroll).
    float fAlongStart = 0.0f;
    // Flat band: the drawn length; spots: the reach from the last owner
    // position to the head target.
    float fSpan = 0.0f;
    // How developed the trail is at the owner's speed (0..1).
    float fSpeedFactor = 0.0f;
    float fSpotLengthFactor = 1.0f;
    // Camera distance beyond which spots are not drawn.
    float fLength = 2000.0f;
    // Drawn only while set.
    bool bActive = false;
    // Set for a spot foam: its spots' sizes run from the first.
    bool bForwardSpawn = false;
    bool bThreeDimensional = false;
    float fSideScroll = 1.0f;
    // The owner's (last) position and the far end of the spots, kept by
    // the pool once the owner lets go.
    float2 vcStart{kUnsetPoint, kUnsetPoint};
    float2 vcEnd{kUnsetPoint, kUnsetPoint};
    // Written by the drawing each time it draws the spots.
    float fSizeCap = 0.0f;
};
