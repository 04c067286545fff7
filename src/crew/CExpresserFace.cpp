// The expresser's face: weights, the cross-fade between expressions and
// the blink at random pauses.
#include "crew/CExpresser.h"

#include "crew/CHumanMesh.h"

#include "platform/os/Random.h"

void CExpresser::AddWeight(int32_t nAnimation, int32_t nKey, float fWeight)
{
    if (nAnimation != -1)
        m_weights.Add(BLEND_WEIGHT{nAnimation, nKey, fWeight});
}

void CExpresser::SetExpression(int32_t nExpression, float fBlend)
{
    // Asking again for the expression already shown must not restart its fade.
    if (nExpression == m_nExpression)
        return;
    m_nPrevExpression = m_nExpression;
    m_nExpression = nExpression;
    m_fExpressionBlend = fBlend;
    m_fExpressionStart = Now();
}

void CExpresser::ApplyExpression()
{
    float e = Now() - m_fExpressionStart;
    if (e < 0.0f)
        e = 0.0f;
    // Every negative length means the blend is over.
    if (e > m_fExpressionBlend || m_fExpressionBlend == 0.0f) {
        if (m_nExpression != -1)
            AddWeight(m_nExpressionAnim, m_nExpression, 1.0f);
        return;
    }
    // With a blend of 0.5 and 0.125 elapsed, f is 0.25: the old expression gets 0.75 and the new
    // one 0.25. An expression of -1 adds no weight, so the other fades alone.
    const float f = e / m_fExpressionBlend;
    if (m_nPrevExpression != -1)
        AddWeight(m_nExpressionAnim, m_nPrevExpression, 1.0f - f);
    if (m_nExpression != -1)
        AddWeight(m_nExpressionAnim, m_nExpression, f);
}

void CExpresser::RestartBlink() { m_fBlinkTime = Now(); }

void CExpresser::PoseBlink(float fPosition)
{
    if (m_nBlinkAnim == -1 || !m_pMesh)
        return;
    m_pMesh->SetAnimationPosition(fPosition, nullptr, m_nBlinkAnim);
    m_fBlinkPosition = fPosition;
}

void CExpresser::UpdateBlink()
{
    const float fNow = Now();
    // The blink time may lie in the future; until it is reached the eyes are held at the rest
    // position.
    if (m_fBlinkTime == -1.0f || m_nBlinkAnim == -1 || !(fNow > m_fBlinkTime)) {
        PoseBlink(m_fBlinkRestTime);
        return;
    }
    const float e = fNow - m_fBlinkTime;
    // A blink of no length (or a broken one) is over at once.
    if (!(e <= eye_blink_duration) || !(eye_blink_duration > 0.0f)) {
        const float r = float(os::Random::Next()) / 32767.0f;
        // With limits of 2 and 6, a draw of 32767 gives r = 1 and the next blink 6 after now.
        m_fBlinkTime = fNow + eye_blink_min + r * (eye_blink_max - eye_blink_min);
        PoseBlink(m_fBlinkRestTime);
        return;
    }
    // The position runs from 0 up to the rest time over the blink: at half the duration it is half
    // the rest time.
    PoseBlink(m_fBlinkRestTime / eye_blink_duration * e);
}
