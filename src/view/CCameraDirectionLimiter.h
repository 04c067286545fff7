#pragma once
#include "core/Saveable.h"
#include "core/Vector.h"

// Elevation and heading limits of a view direction, in radians. A range of
// at least pi (elevation) or 2 pi (heading) leaves that axis free.
class CCameraDirectionLimiter : public SaveLoadSystem::Saveable {
public:
    CCameraDirectionLimiter() = default;
    CCameraDirectionLimiter(const float2& vcRiseLimit, const float2& vcRotateLimit)
        : m_vcRiseLimit(vcRiseLimit), m_vcRotateLimit(vcRotateLimit) {}

    // "m_vcRiseLimit", "m_vcRotateLimit".
    bool TransferState(SaveLoadSystem::State* pState) override;

    // The direction turned into the limits (unit length when limited).
    float3 Apply(const float3& d) const;

    float2 m_vcRiseLimit{-3.14159265f, 3.14159265f};
    float2 m_vcRotateLimit{-6.28318531f, 6.28318531f};
};
