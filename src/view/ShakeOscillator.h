#pragma once

// A sum of four sines: the sway of a camera shake on one axis.
struct ShakeOscillator {
    float frequency[4] = {};
    float amplitude[4] = {};

    // Draws the four frequencies and amplitudes from the shared generator,
    // uniformly within the given ranges.
    static void Randomize(ShakeOscillator& osc, float fFreqMin, float fFreqMax, float fAmplMin, float fAmplMax);
    // The sum of amplitude * sin(frequency * 2 pi * t); a negligible
    // amplitude contributes nothing.
    static float Evaluate(const ShakeOscillator& osc, float t);
};
