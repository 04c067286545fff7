#pragma once
// One cloud's shadow as the land draws it: the cloud's shadow texture, its
// footprint and centre (origin relative) and the texture projection along
// the sun.

#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "render/API3DResource.h"

struct CloudShadowPatch {
    RefPtr<API3DBaseTexture> pTexture;
    float width = 1.0f;
    float depth = 1.0f;
    float x = 0.0f;
    float z = 0.0f;
    float4x3 mxProjection = float4x3::Identity();
};
