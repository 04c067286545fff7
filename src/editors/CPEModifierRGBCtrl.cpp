/*
 * Holds the colour curve behind the strip: key edits go through colorcurvekeys, and colours come
 * from evaluating the curve. Code here that changes key values calls Prepare before the strip
 * announces or repaints them.
 */
#include "editors/CPEModifierRGBCtrl.h"

#include "editors/ColorCurveKeys.h"

void CPEModifierRGBCtrl::SetModifier(const RGBModifier& curve)
{
    m_curve = curve;
    CurveLoaded();
}

void CPEModifierRGBCtrl::SetSelectedColor(uint32_t dwColor)
{
    const int i = GetSelected();
    if (i < 0 || i >= m_curve.GetCount())
        return;
    // Bits above the third byte are ignored: 0x00FF80 gives red 128, green 255, blue 0.
    m_curve.m_keys[i].red = static_cast<int32_t>(dwColor & 0xFF);
    m_curve.m_keys[i].green = static_cast<int32_t>((dwColor >> 8) & 0xFF);
    m_curve.m_keys[i].blue = static_cast<int32_t>((dwColor >> 16) & 0xFF);
    m_curve.Prepare();
    ValuesChanged();
}

bool CPEModifierRGBCtrl::MoveKeyTime(int i, float fTime) { return colorcurvekeys::MoveKeyTime(m_curve, i, fTime); }

void CPEModifierRGBCtrl::AddKeyAt(float fTime)
{
    // The colour is read before the key goes in, because afterwards the new key would itself shape
    // the curve.
    int32_t r = 0, g = 0, b = 0;
    m_curve.Evaluate(fTime, r, g, b);
    if (RGBModifier::Key* pKey = colorcurvekeys::AddKey(m_curve, fTime)) {
        pKey->red = r;
        pKey->green = g;
        pKey->blue = b;
        m_curve.Prepare();
    }
}

void CPEModifierRGBCtrl::RemoveKeyAt(int i) { colorcurvekeys::RemoveKey(m_curve, i); }

dialogs::ColorRef CPEModifierRGBCtrl::ColorAt(float fTime) const
{
    int32_t r = 0, g = 0, b = 0;
    m_curve.Evaluate(fTime, r, g, b);
    return dialogs::Rgb(r & 0xFF, g & 0xFF, b & 0xFF);
}
