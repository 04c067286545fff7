#pragma once
#include "core/List.h"
#include "core/RefPtr.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "render/API3DResource.h"

#include <cstdint>

struct WaveProfileMap;

// A wave band left behind a hull, in the water object's wave-trail pool. The
// track that spawned it feeds its newest points until it lets it go
// (direction 0); the pool then ages it out.
struct WAVE_TRAIL {
    struct POINT {
        float fTime = 0.0f;
        float2 vcPos;
        float2 vcVelocity;
        float2 vcOwnerVelocity;
    };

    // Oldest first.
    LIST<POINT> lstPoints;
    float fLifeTime = 10.0f;
    float fWidth = 0.0f;
    float fHeightAmplitude = 0.0f;
    float fSlopeAmplitude = 0.0f;
    float fUpperSpeed = 10.0f;
    float fLowerSpeed = 5.0f;
    float fOffSpeed = 0.0f;
    // 1 ahead, -1 astern, 0 once no track feeds it.
    int32_t nDirection = 0;
    // Along coordinate of the oldest point.
    float fAlongStart = 0.0f;
    // The band's profile in the water object's cache; not owned.
    const WaveProfileMap* pWaveTable = nullptr;
    RefPtr<API3DBaseTexture> pTexture;
    StringA sTextureName;
    // Drawn only while set.
    bool bActive = false;
};
