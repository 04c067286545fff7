/*
 * Fills an oscillator with random sines and evaluates their sum at a time; Evaluate only reads it,
 * so equal times give equal sways.
 */
#include "view/ShakeOscillator.h"

#include "platform/os/Random.h"

#include <cmath>
#include <numbers>

void ShakeOscillator::Randomize(ShakeOscillator& osc, float fFreqMin, float fFreqMax, float fAmplMin, float fAmplMax) {
    constexpr float kRandomMax = float(os::Random::kMax);
    for (int i = 0; i < 4; ++i) {
        osc.frequency[i] = fFreqMin + float(os::Random::Next()) * (fFreqMax - fFreqMin) / kRandomMax;
        osc.amplitude[i] = fAmplMin + float(os::Random::Next()) * (fAmplMax - fAmplMin) / kRandomMax;
    }
}

float ShakeOscillator::Evaluate(const ShakeOscillator& osc, float t) {
    constexpr float kNegligibleAmplitude = 1.1920929e-7f;
    float fSum = 0.0f;
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(osc.amplitude[i]) < kNegligibleAmplitude)
            continue;
        // Frequency counts cycles per unit of t: 0.5 at t = 0.5 gives sin(pi / 2), the full
        // amplitude.
        fSum += osc.amplitude[i] * std::sin(osc.frequency[i] * 2.0f * std::numbers::pi_v<float> * t);
    }
    return fSum;
}
