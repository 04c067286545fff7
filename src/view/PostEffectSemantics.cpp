/*
 * Supplies shader values that change by themselves: a cycling noise offset, random numbers, a
 * flickering brightness and the state of the environment's trickle. PPSemantic03 does the binding
 * and uploading, and the classes derived from it replace only Compute, which runs anew at each
 * application. The values come from the current frame, its environment and the random generator.
 * All instances sit in one static PostEffectSemantics, so the noise cursor is shared by every
 * effect that reads it.
 */
#include "view/PostEffectSemantics.h"

#include "config/FrameValues.h"
#include "config/IEnvironment.h"
#include "render/API3DEffect.h"

#include "platform/os/Random.h"

#include <cmath>

namespace PostProcessing {

namespace {

// rand() scaled by the float nearest 1/32767.
float SemanticRandom() {
    return static_cast<float>(os::Random::Next()) * 3.0518509e-05f;
}

struct TrickleState {
    bool bValid = false;
    float fStart = 0.0f;
    float fDuration = 0.0f;
    float fDisplacement = 0.0f;
    float fSpeed = 0.0f;
};

TrickleState CurrentTrickle() {
    TrickleState state;
    // Without an environment the state stays invalid with all numbers at 0.
    if (const IEnvironment* pEnvironment = CurrentFrame().pEnvironment)
        state.bValid = pEnvironment->GetTrickle(state.fStart, state.fDuration, state.fDisplacement, state.fSpeed);
    return state;
}

} // namespace

PostEffectSemanticNoiseOffset::PostEffectSemanticNoiseOffset() {
    m_sName = "noiseOffsetPP";
    for (float f : {0.0f, 0.9f, 0.2f, 0.7f, 0.4f, 0.6f})
        m_aOffsets.Add(f);
}

void PostEffectSemanticNoiseOffset::Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues*, uint32_t,
                                          uint32_t) {
    // The cursor wraps before the read: after the sixth value it is 6, which exceeds 5, so the
    // next application starts again at 0. The list must not be empty, as the unsigned size minus 1
    // would wrap around.
    if (m_nCursor > m_aOffsets.GetSize() - 1)
        m_nCursor = 0;
    m_fValue = m_aOffsets[m_nCursor++];
    effect.SetValue(h, &m_fValue, 1);
}

PPSemantic03::PPSemantic03(const char* pszName) {
    m_sName = pszName;
}

bool PPSemantic03::Bind(API3DEffect& effect, TechniqueRecord& record) {
    const API3DHANDLE h = API3DEffect::GetUsedParameterByName(effect, m_sName, record.m_hTechnique);
    // A technique that doesn't use the parameter gets no binding, so Compute isn't run for it.
    if (!h.IsValid())
        return false;
    API3DEffect::AddBeginBinding(record, this, h, 0, 0);
    return true;
}

void PPSemantic03::Apply(API3DEffect& effect, API3DHANDLE h, const SemanticValues*, uint32_t, uint32_t) {
    m_fValue = Compute();
    effect.SetValue(h, &m_fValue, 1);
}

float PPSemantic03::Brightness(float fGameTime, float r) {
    // The result stays between 1.1 and 1.3. At time 1 with r 0.05 the sine is taken of 1.5, giving
    // about 1.3; r 0 gives 1.2.
    return static_cast<float>(1.2 + 0.1 * std::sin(30.0 * double(fGameTime) * double(r)));
}

float PPSemantic03::Compute() {
    return Brightness(CurrentFrame().fGameTime, SemanticRandom());
}

float PPSemantic04::Compute() {
    return SemanticRandom();
}

float PPSemantic05::Progress(float fNow, float fStart, float fDuration) {
    const float e = fNow - fStart;
    // A trickle of no duration is over at once.
    if (e > fDuration || !(fDuration > 0.0f))
        return 1.0f;
    // Start 10, duration 4 and now 11 give 0.25, while now 15 is past the end and returned 1
    // above.
    return e / fDuration;
}

float PPSemantic05::Compute() {
    const TrickleState trickle = CurrentTrickle();
    // Runs on real time, not game time. No valid trickle counts as one that has finished.
    return trickle.bValid ? Progress(CurrentFrame().fRealTime, trickle.fStart, trickle.fDuration) : 1.0f;
}

float PPSemantic06::Compute() {
    return CurrentTrickle().fDisplacement;
}

float PPSemantic07::Compute() {
    return CurrentTrickle().fSpeed;
}

PostEffectSemantics& PostEffectSemantics::Instance() {
    static PostEffectSemantics s_semantics;
    return s_semantics;
}

} // namespace PostProcessing
