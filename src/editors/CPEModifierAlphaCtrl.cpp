/*
 * Keeps its own copy of an alpha curve, edits the copy's keys and paints its levels as greys.
 */
#include "editors/CPEModifierAlphaCtrl.h"

#include "editors/ColorCurveKeys.h"

void CPEModifierAlphaCtrl::SetModifier(const AlphaModifier& curve)
{
    m_curve = curve;
    CurveLoaded();
}

void CPEModifierAlphaCtrl::SetSelectedAlpha(int32_t nLevel)
{
    const int i = GetSelected();
    if (i < 0 || i >= m_curve.GetCount())
        return;
    // Larger levels wrap instead of stopping at 255: 300 becomes 44.
    m_curve.m_keys[i].value = nLevel & 0xFF;
    m_curve.Prepare();
    ValuesChanged();
}

bool CPEModifierAlphaCtrl::MoveKeyTime(int i, float fTime) { return colorcurvekeys::MoveKeyTime(m_curve, i, fTime); }

void CPEModifierAlphaCtrl::AddKeyAt(float fTime)
{
    // The level is taken before the key is added, so the new key starts on the old curve.
    const int32_t nLevel = m_curve.Evaluate(fTime);
    if (AlphaModifier::Key* pKey = colorcurvekeys::AddKey(m_curve, fTime)) {
        pKey->value = nLevel;
        m_curve.Prepare();
    }
}

void CPEModifierAlphaCtrl::RemoveKeyAt(int i) { colorcurvekeys::RemoveKey(m_curve, i); }

dialogs::ColorRef CPEModifierAlphaCtrl::ColorAt(float fTime) const
{
    const int grey = m_curve.Evaluate(fTime) & 0xFF;
    return dialogs::Rgb(grey, grey, grey);
}
