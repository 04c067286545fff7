#pragma once
// Key edits on the integer colour curves (colour and alpha keys), with the
// scalar curve's rules: times clamped to 0..1 on adding, a move accepted
// only strictly between the neighbours' times (0 before the first key, 1
// after the last), a full curve takes no further key, and the curve is
// prepared again after every change.
#include "core/ModifierKeys.h"

#include <algorithm>
#include <cmath>

namespace colorcurvekeys {

template <class Curve>
bool MoveKeyTime(Curve& curve, int i, float fTime)
{
    const int n = curve.GetCount();
    if (i < 0 || i >= n || std::isnan(fTime))
        return false;
    const float fBefore = i > 0 ? curve.m_keys[i - 1].time : 0.0f;
    const float fAfter = i + 1 < n ? curve.m_keys[i + 1].time : 1.0f;
    if (!(fTime > fBefore && fTime < fAfter))
        return false;
    curve.m_keys[i].time = fTime;
    curve.Prepare();
    return true;
}

// The new key's values are set by the caller through the returned key;
// null for a full curve.
template <class Curve>
typename Curve::Key* AddKey(Curve& curve, float fTime)
{
    const int n = curve.GetCount();
    if (n >= Curve::kMaxKeys)
        return nullptr;
    typename Curve::Key& key = curve.m_keys[n];
    key = typename Curve::Key{};
    key.time = std::isnan(fTime) ? 0.0f : std::clamp(fTime, 0.0f, 1.0f);
    curve.m_nCount = n + 1;
    return &key;
}

template <class Curve>
void RemoveKey(Curve& curve, int i)
{
    const int n = curve.GetCount();
    if (i < 0 || i >= n)
        return;
    std::copy(curve.m_keys + i + 1, curve.m_keys + n, curve.m_keys + i);
    curve.m_nCount = n - 1;
    curve.Prepare();
}

} // namespace colorcurvekeys
