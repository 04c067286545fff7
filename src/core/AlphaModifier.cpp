/*
 * Prepares an integer curve for lookup and evaluates it linearly between keys, holding the end
 * values outside them. Evaluate reads the slopes Prepare stores, so Prepare must run after keys
 * change.
 */
#include "core/AlphaModifier.h"

using namespace modifierkeys;

void AlphaModifier::Prepare() {
    m_nCount = DropRepeatedTimes(m_keys, m_nCount);
    if (m_nCount == 0)
        return;
    SortByTime(m_keys, m_nCount);
    m_keys[0].area = TruncToInt(static_cast<float>(m_keys[0].value) * m_keys[0].time);
    for (int i = 1; i < m_nCount; ++i) {
        const Key& p = m_keys[i - 1];
        Key& k = m_keys[i];
        k.span = k.time - p.time;
        k.change = WrapSub(k.value, p.value);
        k.slope = static_cast<float>(k.change) / k.span;
        // Trapezoid rule: values 0 and 100 over a span of 2 add 100 * 1 = 100 to the running area.
        const float fSum = static_cast<float>(p.value) + static_cast<float>(k.value);
        k.area = TruncToInt(static_cast<float>(p.area) + fSum * (k.span * 0.5f));
    }
}

int32_t AlphaModifier::Evaluate(float fTime) const {
    const int n = GetCount();
    if (n == 0)
        return 0;
    const int i = FindKeyAfter(m_keys, n, fTime);
    if (i == 0)
        return m_keys[0].value;
    if (i == n)
        return m_keys[n - 1].value;
    const Key& p = m_keys[i - 1];
    return p.value + TruncToInt((fTime - p.time) * m_keys[i].slope);
}
