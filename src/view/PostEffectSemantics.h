#pragma once
#include "core/Array.h"
#include "render/API3DSemantic.h"

#include <cstdint>

namespace PostProcessing {

// The values post-effect shaders read that no description sets. One
// instance of each lives for the whole process; each binds by parameter name.

// "noiseOffsetPP": 0, 0.9, 0.2, 0.7, 0.4, 0.6 and again, one step per
// application in any effect; bound with the effect's per-draw values.
class PostEffectSemanticNoiseOffset : public API3DSemantic {
public:
    PostEffectSemanticNoiseOffset();
    void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t dwWord0,
               uint32_t dwLimit) override;
    void Reset() noexcept { m_fValue = 0.0f; }
    float GetValue() const noexcept { return m_fValue; }

private:
    ARRAY<float> m_aOffsets;
    uint32_t m_nCursor = 0;
    float m_fValue = 0.0f;
};

// A value applied when an effect begins its technique.
class PPSemantic03 : public API3DSemantic {
public:
    explicit PPSemantic03(const char* pszName = "oldTvBrightnesPP");
    bool Bind(API3DEffect& effect, TechniqueRecord& record) override;
    void Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues* pValues, uint32_t dwWord0,
               uint32_t dwLimit) override;
    void Reset() noexcept { m_fValue = 0.0f; }
    float GetValue() const noexcept { return m_fValue; }
    // The value at the game time for a draw r in 0..1: 1.2 + 0.1 sin(30 t r).
    static float Brightness(float fGameTime, float r);

protected:
    virtual float Compute();
    float m_fValue = 0.0f;
};

// "random0to1PP": a fresh rand() / 32767.
class PPSemantic04 : public PPSemantic03 {
public:
    PPSemantic04() : PPSemantic03("random0to1PP") {}

protected:
    float Compute() override;
};

// The lens trickle of the current environment: progress, displacement, speed.
class PPSemantic05 : public PPSemantic03 {
public:
    PPSemantic05() : PPSemantic03("progressTricklePP") {}
    // (now - start) / duration, 1 past the duration (and for a duration of 0).
    static float Progress(float fNow, float fStart, float fDuration);

protected:
    float Compute() override;
};

class PPSemantic06 : public PPSemantic03 {
public:
    PPSemantic06() : PPSemantic03("displacementTricklePP") {}

protected:
    float Compute() override;
};

class PPSemantic07 : public PPSemantic03 {
public:
    PPSemantic07() : PPSemantic03("speedTricklePP") {}

protected:
    float Compute() override;
};

// The process-wide instances (made on first use, bound from then on).
struct PostEffectSemantics {
    PostEffectSemanticNoiseOffset noiseOffset;
    PPSemantic03 oldTvBrightness;
    PPSemantic04 random;
    PPSemantic05 trickleProgress;
    PPSemantic06 trickleDisplacement;
    PPSemantic07 trickleSpeed;

    static PostEffectSemantics& Instance();
};

} // namespace PostProcessing
