#pragma once
#include "world/RenderList.h"

#include "core/AABB.h"
#include "core/Array.h"
#include "core/Matrix.h"
#include "core/Vector.h"

// What a camera's shadow map shares with the objects that cast into it and
// with the sweep that draws them: the light, the range of depths it covers
// and the casters collected this frame.
struct ShadowPassRecord {
    float3 vcLightDirection{0.0f, -1.0f, 0.0f};
    float4x3 mxLightView = float4x3::Identity();
    float4x4 mxLightViewProj = float4x4::Identity();
    float4x4 mxGenerationTransform = float4x4::Identity();
    float fNear = 0.0f;
    float fFar = 0.0f;
    RenderList m_CasterList;
    ARRAY<AABB> m_aCasterBoxes;
    AABB m_bbCasters = AABB::Empty();
    ARRAY<float3> m_aCasterCorners;

    // A new frame: no casters; storage kept.
    void ResetCasters()
    {
        m_CasterList.Reset();
        m_aCasterBoxes.SetSize(0);
        m_bbCasters = AABB::Empty();
        m_aCasterCorners.SetSize(0);
    }
};
