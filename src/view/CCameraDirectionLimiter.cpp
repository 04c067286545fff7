/*
 * Limits a view direction by splitting it into elevation and heading, limiting each angle and
 * rebuilding a unit vector.
 */
#include "view/CCameraDirectionLimiter.h"

#include "core/State.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kLimiterPi = 3.14159265f;
constexpr float kLimiterTwoPi = 6.28318531f;
} // namespace

bool CCameraDirectionLimiter::TransferState(SaveLoadSystem::State* pState)
{
    if (!pState)
        return false;
    pState->TransferFloat2("m_vcRiseLimit", &m_vcRiseLimit);
    pState->TransferFloat2("m_vcRotateLimit", &m_vcRotateLimit);
    return true;
}

float3 CCameraDirectionLimiter::Apply(const float3& d) const
{
    // The negated comparison makes a NaN range count as free.
    const bool bRiseFree = !(m_vcRiseLimit.y - m_vcRiseLimit.x < kLimiterPi);
    const bool bRotateFree = !(m_vcRotateLimit.y - m_vcRotateLimit.x < kLimiterTwoPi);
    if (bRiseFree && bRotateFree)
        return d;
    float e = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    // std::clamp needs low <= high, so a reversed range collapses to its lower limit.
    if (!bRiseFree)
        e = std::clamp(e, m_vcRiseLimit.x, std::max(m_vcRiseLimit.x, m_vcRiseLimit.y));
    float h = std::atan2(d.x, d.z);
    if (!bRotateFree) {
        const float lo = m_vcRotateLimit.x, hi = m_vcRotateLimit.y;
        // Whole turns into [lo, lo + 2 pi); a non-finite limit leaves h as it is.
        if (std::isfinite(lo) && std::isfinite(hi)) {
            h = lo + std::fmod(std::fmod(h - lo, kLimiterTwoPi) + kLimiterTwoPi, kLimiterTwoPi);
            if (h >= lo + kLimiterTwoPi)
                h = lo;
            // Past the range the nearer end wins, measured around the circle: with limits -1 and
            // 1, a heading of -2 has become 4.28, which is 1 from lo and 3.28 from hi, so lo is
            // taken.
            if (h > hi)
                h = (lo - h) + kLimiterTwoPi <= h - hi ? lo : hi;
        }
    }
    if (!std::isfinite(e) || !std::isfinite(h))
        return d;
    return {std::cos(e) * std::sin(h), std::sin(e), std::cos(e) * std::cos(h)};
}
