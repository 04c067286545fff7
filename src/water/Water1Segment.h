#pragma once
#include "core/Vector.h"

#include <algorithm>
#include <cmath>

// One segment of a wake or foam trail, from point p to point q, with the
// across offsets at both ends (the points' velocities turned a quarter turn
// and scaled to the half-width). Its frame takes world (x, z) to (across,
// along): across 1 at p + op and -1 at p - op, along 0 at p and 1 at q,
// with the skew of a quad whose ends differ in width.
struct Water1Segment {
    float2 p;
    float2 q;
    float2 op;
    float2 oq;
    float2 V;
    // (across, along) = (x m0 + z m2 + m4, x m1 + z m3 + m5) before the skew.
    float afFrame[6] = {};
    float fSkew = 0.0f;

    static float2 Offset(const float2& vcVelocity, float fHalfWidth) noexcept
    {
        const float l = Length(vcVelocity);
        if (!(l > 0.0f))
            return {};
        return float2(-vcVelocity.y, vcVelocity.x) * (fHalfWidth / std::max(l, 1e-20f));
    }

    Water1Segment(const float2& vcP, const float2& vcVelocityP, const float2& vcQ, const float2& vcVelocityQ,
                  float fHalfWidth) noexcept
        : p(vcP), q(vcQ), op(Offset(vcVelocityP, fHalfWidth)), oq(Offset(vcVelocityQ, fHalfWidth)), V(vcQ - vcP)
    {
        const float2& U = op;
        const float d = U.x * V.y - U.y * V.x;
        const float i = SafeReciprocal(d);
        afFrame[0] = V.y * i;
        afFrame[1] = -U.y * i;
        afFrame[2] = -V.x * i;
        afFrame[3] = U.x * i;
        afFrame[4] = (p.y * V.x - p.x * V.y) * i;
        afFrame[5] = (p.x * U.y - p.y * U.x) * i;
        fSkew = Dot(oq - op, V) * SafeReciprocal(Dot(V, V));
    }

    // P+, P-, Q-, Q+: the quad's outline in order.
    void Corners(float2* pOut) const noexcept
    {
        pOut[0] = p + op;
        pOut[1] = p - op;
        pOut[2] = q - oq;
        pOut[3] = q + oq;
    }

    // (across, along) of a world point.
    float2 Map(float x, float z) const noexcept
    {
        const float v = x * afFrame[0] + z * afFrame[2] + afFrame[4];
        const float b = x * afFrame[1] + z * afFrame[3] + afFrame[5];
        return {v, b * SafeReciprocal(1.0f + v * fSkew)};
    }
};
