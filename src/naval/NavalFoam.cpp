/*
 * Turns speeds, stresses and distances into foam burst counts, sound levels and emission factors.
 * The functions do not call one another, and only TakeFoamBursts carries something between calls:
 * the accumulator in the emitter it is given. Several checks are written as negated comparisons so
 * that a NaN takes the early return.
 */
#include "naval/NavalFoam.h"

namespace NavalFoam {

int TakeFoamBursts(NavalFoamEmitter& e, float fSpeed, float fStress, float fFade, float fTimeScale)
{
    const float x = std::max(0.0f, fSpeed - e.velocity_threshold);
    // At or below the threshold x is 0 and nothing is added. With x = 2, speed_exp = 1 and speed_k
    // = 1.5 the gain is 2 * (1 + 1.5) - 2 = 3.
    e.m_fAccumulator += x * (std::pow(e.speed_exp, x * e.speed_exp_k) + e.speed_k) - x;
    const float y = std::max(0.0f, fStress - e.stress_threshold);
    e.m_fAccumulator += y * (std::pow(e.stress_exp, y * e.stress_exp_k) + e.stress_k) - y;
    if (!std::isfinite(e.m_fAccumulator))
        e.m_fAccumulator = 0.0f;
    // The fade scales the whole stored amount, so a remainder from earlier frames shrinks again on
    // each faded call.
    e.m_fAccumulator = std::min(e.m_fAccumulator, e.max_queue_size) * fFade;
    const int n = e.m_fAccumulator > 0.0f ? static_cast<int>(std::floor(e.m_fAccumulator)) : 0;
    if (n <= 0)
        return 0;
    const float fScaled = static_cast<float>(n) * fTimeScale;
    const int m = std::isfinite(fScaled) && fScaled > 0.0f ? static_cast<int>(std::min(fScaled, 1.0e6f)) : 0;
    if (m <= 0)
        return 0;
    // Only the bursts handed out are deducted: 3.4 stored at time scale 0.5 gives n = 3, m = 1 and
    // leaves 2.4. A scale above 1 can take more than is stored, hence the floor at zero.
    e.m_fAccumulator -= static_cast<float>(m);
    if (e.m_fAccumulator < 0.0f)
        e.m_fAccumulator = 0.0f;
    return m;
}

float DistanceFade(float fDistance, float fStart, float fEnd)
{
    if (!(fDistance > fStart))
        return 1.0f;
    const float fRange = fEnd - fStart;
    if (!(std::fabs(fRange) > 1e-6f))
        return 0.0f;
    return std::max(0.0f, 1.0f - (fDistance - fStart) / fRange);
}

float FoamSoundPitch(float s)
{
    return std::clamp(0.1f * s, 0.5f, 1.0f);
}

int32_t FoamSoundVolume(float s, float S, int32_t lFileVolume)
{
    // A vessel without a speed limit (or one stopped by script) keeps the
    // file's volume instead of dividing by nothing.
    if (!(S >= 0.001f))
        return lFileVolume;
    const float V0 = static_cast<float>(lFileVolume);
    // K is the volume at rest, and the next line blends from it to the file's volume at the limit.
    // For V0 = 0, K is -3000 and half the limit gives -1500.
    const float K = std::trunc((V0 + 10000.0f) * 0.7f - 10000.0f);
    const float v = std::trunc(K + (s / S) * (V0 - K));
    return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -10000.0f, 10000.0f)) : lFileVolume;
}

float EngineLoad(float fPower, float fSpeed, float fMax)
{
    if (!(std::fabs(fMax) >= 0.001f) || !(fPower > 0.0f))
        return 0.0f;
    const float fLoad = std::min(fPower, std::fabs(fSpeed) / std::fabs(fMax)) / fPower;
    return std::isfinite(fLoad) ? fLoad : 0.0f;
}

float ExhaustDistanceFactor(float d, float fFarFactor, float fFadeRange)
{
    if (d <= 200.0f)
        return 1.0f;
    // This also covers a zero fade range, which would otherwise be a divisor below. With range 100
    // and far factor 0.2, a distance of 250 gives 0.5 * 0.8 + 0.2 = 0.6.
    if (d > 200.0f + fFadeRange)
        return fFarFactor;
    return (1.0f - (d - 200.0f) / fFadeRange) * (1.0f - fFarFactor) + fFarFactor;
}

float ScaledFoamDrive(const NavalScaledFoamEmitter& record, const NavalFoamLocator& loc, const float2& h,
                      const float2& v)
{
    if (record.m_dwStressFlag != 0)
        return loc.m_fStress;
    const float fAlong = h.x * v.x + h.y * v.y;
    switch (loc.direction_flag) {
    case 3:
        return std::sqrt(v.x * v.x + v.y * v.y);
    case 1:
        return -fAlong;
    case 2:
        return std::fabs(fAlong);
    default:
        return fAlong;
    }
}

bool ScaledFoamQuality(uint32_t dwWaterQuality, float& fFactor) noexcept
{
    static constexpr float kFactors[3] = {0.5f, 0.75f, 1.0f};
    if (dwWaterQuality > 2)
        return false;
    fFactor = kFactors[dwWaterQuality];
    return true;
}

} // namespace NavalFoam
