/*
 * Turns colour keys into a piecewise linear curve. Prepare must run after the keys change, because
 * Evaluate reads the order, changes and inverse spans it leaves in them. Each key after the first
 * describes the segment that ends at it.
 */
#include "core/RGBModifier.h"

using namespace modifierkeys;

namespace {

// Trapezoid rule: colours 10 and 20 over a span of 0.5 give 30 * 0.25 = 7.5, stored as 7.
int32_t AreaIncrement(int32_t nPrevious, int32_t nCurrent, float fSpan) {
    const float fSum = static_cast<float>(nPrevious) + static_cast<float>(nCurrent);
    return TruncToInt(fSum * (fSpan * 0.5f));
}

} // namespace

void RGBModifier::Prepare() {
    m_nCount = DropRepeatedTimes(m_keys, m_nCount);
    if (m_nCount == 0)
        return;
    SortByTime(m_keys, m_nCount);
    Key& first = m_keys[0];
    m_nFirstRed = first.red;
    m_nFirstGreen = first.green;
    m_nFirstBlue = first.blue;
    // The running area counts from time 0, with the first colour held until its key.
    first.redArea = TruncToInt(static_cast<float>(first.red) * first.time);
    first.greenArea = TruncToInt(static_cast<float>(first.green) * first.time);
    first.blueArea = TruncToInt(static_cast<float>(first.blue) * first.time);
    for (int i = 1; i < m_nCount; ++i) {
        const Key& p = m_keys[i - 1];
        Key& k = m_keys[i];
        k.span = k.time - p.time;
        k.redChange = WrapSub(k.red, p.red);
        k.greenChange = WrapSub(k.green, p.green);
        k.blueChange = WrapSub(k.blue, p.blue);
        // Repeated times must be gone by now, since a zero span would make this infinite.
        k.invSpan = 1.0f / k.span;
        k.redArea = WrapAdd(p.redArea, AreaIncrement(p.red, k.red, k.span));
        k.greenArea = WrapAdd(p.greenArea, AreaIncrement(p.green, k.green, k.span));
        k.blueArea = WrapAdd(p.blueArea, AreaIncrement(p.blue, k.blue, k.span));
    }
}

void RGBModifier::Evaluate(float fTime, int32_t& nRed, int32_t& nGreen, int32_t& nBlue) const {
    const int n = GetCount();
    if (n == 0) {
        nRed = nGreen = nBlue = 0;
        return;
    }
    const int i = FindKeyAfter(m_keys, n, fTime);
    if (i == 0 || i == n) {
        const Key& k = m_keys[i == 0 ? 0 : n - 1];
        nRed = k.red;
        nGreen = k.green;
        nBlue = k.blue;
        return;
    }
    const Key& p = m_keys[i - 1];
    const Key& k = m_keys[i];
    // Halfway from red 255 to 0, the change of -127.5 truncates to -127 and gives 128.
    const float f = (fTime - p.time) * k.invSpan;
    nRed = p.red + TruncToInt(static_cast<float>(k.redChange) * f);
    nGreen = p.green + TruncToInt(static_cast<float>(k.greenChange) * f);
    nBlue = p.blue + TruncToInt(static_cast<float>(k.blueChange) * f);
}
