/*
 * Evaluates, edits, merges and stores piecewise-linear key curves held in a fixed array. The
 * methods here that change keys finish with Prepare, which restores time order and recomputes
 * slopes and running areas. Evaluate, Integrate and FindTimeOfValue depend on that order through
 * the binary search in FindKey, so code that writes m_keys directly must call Prepare before the
 * next query. Loading goes from LoadXml to ReadKeys and rebuilds the derived fields, which SaveXml
 * leaves out of the file.
 */
#include "core/TypedModifier.h"

#include "core/Logger.h"
#include "core/XmlDocument.h"

#include "platform/os/Random.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kTypedModifierLog = "edax\\modifiers";
}

// Key i is the first one later than fTime, and the slope stored in it belongs to the segment that
// ends there. With keys (0.2, 1) and (0.6, 3) the slope is 5, so time 0.4 gives 1 + 0.2 * 5 = 2.
float typedModifier<float>::Evaluate(float fTime) const {
    const int n = GetCount();
    if (n == 0)
        return 0.0f;
    if (n == 1)
        return m_keys[0].value;
    // A NaN time compares false with every key, so the search ends at n and the last value comes
    // back.
    const int i = FindKey(fTime);
    if (i == n)
        return m_keys[n - 1].value;
    if (i == 0)
        return m_keys[0].value;
    const Key& p = m_keys[i - 1];
    return p.value + (fTime - p.time) * m_keys[i].slope;
}

// Adds one trapezoid to the area stored at the key before fTime. With keys (0.2, 1) and (0.6, 3),
// time 0.4 gives 0.2 + 0.2 * (1 + 2) * 0.5 = 0.5. Past the last key Evaluate holds the end value,
// so the trapezoid becomes a rectangle.
float typedModifier<float>::Integrate(float fTime) const {
    const int n = GetCount();
    if (n == 0)
        return 0.0f;
    const int i = FindKey(fTime);
    if (i == 0)
        return m_keys[0].value * fTime;
    const Key& p = m_keys[i - 1];
    return p.area + (fTime - p.time) * (p.value + Evaluate(fTime)) * 0.5f;
}

// With keys (0.2, 1) and (0.6, 3), searching forward from 0.2 for the value 2 gives differences -1
// and 1, a share of 0.5 and the time 0.4. fOut is untouched when the result is false.
bool typedModifier<float>::FindTimeOfValue(float fFrom, float fValue, bool bForward, float& fOut) const {
    const int n = GetCount();
    if (n == 0)
        return false;
    float fTimeA = fFrom;
    float fValueA = Evaluate(fFrom);
    if (fValueA == fValue) {
        fOut = fFrom;
        return true;
    }
    // Walk the corners on the searched side; between two corners the curve is
    // a straight line, so a change of side of the value is a crossing.
    const int nFirst = FindKey(fFrom);
    for (int k = 0; k < n; ++k) {
        const int i = bForward ? nFirst + k : nFirst - 1 - k;
        if (i < 0 || i >= n)
            break;
        const Key& corner = m_keys[i];
        // A backward search that starts exactly on a key meets that key first; its value was
        // already compared above.
        if (corner.time == fTimeA)
            continue;
        const float fBelowA = fValueA - fValue;
        const float fBelowB = corner.value - fValue;
        // A corner exactly on the value counts as not below, so reaching it from above changes no
        // side; the second test catches that case. The divisor cannot be zero here, because
        // fBelowA is nonzero by now.
        if ((fBelowA < 0.0f) != (fBelowB < 0.0f) || fBelowB == 0.0f) {
            const float fShare = fBelowA / (fBelowA - fBelowB);
            fOut = fTimeA + (corner.time - fTimeA) * fShare;
            return true;
        }
        fTimeA = corner.time;
        fValueA = corner.value;
    }
    return false;
}

int typedModifier<float>::FindKey(float fTime) const {
    const Key* pEnd = m_keys + GetCount();
    const Key* pFound =
        std::upper_bound(m_keys, pEnd, fTime, [](float t, const Key& k) { return t < k.time; });
    return static_cast<int>(pFound - m_keys);
}

void typedModifier<float>::AddKey(float fTime, float fValue) {
    const float t = std::clamp(fTime, 0.0f, 1.0f);
    const int n = GetCount();
    // The check comes before repeated times are dropped, so a full curve also refuses a key at a
    // time it already has.
    if (n >= kMaxKeys) {
        Logger::Instance().Log(Logger::Warning, kTypedModifierLog, __LINE__,
                               "Key curve is full (%d keys): key (%g, %g) dropped", kMaxKeys, double(t),
                               double(fValue));
        return;
    }
    m_keys[n] = Key{t, fValue};
    m_nCount = n + 1;
    Prepare();
}

bool typedModifier<float>::MoveKey(int i, float fTime, float fValue) {
    const int n = GetCount();
    if (i < 0 || i >= n)
        return false;
    const float fBefore = i > 0 ? m_keys[i - 1].time : 0.0f;
    const float fAfter = i + 1 < n ? m_keys[i + 1].time : 1.0f;
    // Written as a negation so that a NaN time is refused too. The strict bounds keep the time
    // order, so index i still names the same key afterwards.
    if (!(fTime > fBefore && fTime < fAfter))
        return false;
    m_keys[i].time = fTime;
    m_keys[i].value = fValue;
    Prepare();
    return true;
}

void typedModifier<float>::RemoveKey(int i) {
    const int n = GetCount();
    if (i < 0 || i >= n)
        return;
    // The neighbours of the gap now share one segment, so its slope and the areas after it must be
    // recomputed.
    std::copy(m_keys + i + 1, m_keys + n, m_keys + i);
    m_nCount = n - 1;
    Prepare();
}

bool typedModifier<float>::MakeRandomSum(const typedModifier& base, const typedModifier& spread,
                                         typedModifier& result) {
    typedModifier copy = spread;
    // A draw of 0 gives the factor 1, a draw of 32767 gives -1.
    for (int i = 0; i < copy.GetCount(); ++i)
        copy.m_keys[i].value *= 1.0f - 2.0f * static_cast<float>(os::Random::Next()) * (1.0f / 32767.0f);
    // The slopes must match the scaled values before copy.Evaluate is used below.
    copy.Prepare();
    // Both sets in one array, the spread's keys first so that they win at
    // equal times (the sums agree there anyway).
    Key merged[2 * kMaxKeys];
    int n = 0;
    for (int i = 0; i < copy.GetCount(); ++i)
        merged[n++] = Key{copy.m_keys[i].time, copy.m_keys[i].value + base.Evaluate(copy.m_keys[i].time)};
    for (int i = 0; i < base.GetCount(); ++i)
        merged[n++] = Key{base.m_keys[i].time, base.m_keys[i].value + copy.Evaluate(base.m_keys[i].time)};
    std::stable_sort(merged, merged + n, [](const Key& a, const Key& b) { return a.time < b.time; });
    // Equal and NaN times go; the merged set may exceed one curve's keys.
    Key* pEnd = std::remove_if(merged, merged + n, [](const Key& k) { return std::isnan(k.time); });
    pEnd = std::unique(merged, pEnd, [](const Key& a, const Key& b) { return a.time == b.time; });
    n = static_cast<int>(pEnd - merged);
    const bool bFits = n <= kMaxKeys;
    // With 70 distinct times, entries 0 to 62 stay, entry 69 moves to slot 63, and entries 63 to
    // 68 are lost.
    if (!bFits) {
        // The first 63 and the last: the curve keeps its whole time range.
        merged[kMaxKeys - 1] = merged[n - 1];
        n = kMaxKeys;
    }
    // The result is written after the last read of base and spread, so it may be the same object
    // as either.
    std::copy(merged, merged + n, result.m_keys);
    result.m_nCount = n;
    result.Prepare();
    return bFits;
}

// Repeated times must go before the division by span, and the sort must come before the loop,
// which measures from the previous key. The span, change and slope of key 0 are not set, and
// Evaluate does not read them.
void typedModifier<float>::Prepare() {
    m_nCount = modifierkeys::DropRepeatedTimes(m_keys, m_nCount);
    if (m_nCount == 0)
        return;
    modifierkeys::SortByTime(m_keys, m_nCount);
    m_keys[0].area = m_keys[0].value * m_keys[0].time;
    for (int i = 1; i < m_nCount; ++i) {
        const Key& p = m_keys[i - 1];
        Key& k = m_keys[i];
        k.span = k.time - p.time;
        k.change = k.value - p.value;
        k.slope = k.change / k.span;
        k.area = p.area + (p.value + k.value) * k.span * 0.5f;
    }
}

void typedModifier<float>::SaveXml(XmlDocument& doc, const char* pszName) const {
    if (!doc.IsOpen())
        return;
    doc.BeginChild(pszName);
    for (int i = 0; i < GetCount(); ++i) {
        doc.BeginChild("node");
        doc.WriteFloat("t", m_keys[i].time);
        doc.WriteFloat("v", m_keys[i].value);
        doc.LeaveChild();
    }
    doc.LeaveChild();
}

// Once the element is found the old keys are gone, even if it holds no nodes.
bool typedModifier<float>::LoadXml(XmlDocument& doc, const char* pszName) {
    if (!doc.EnterChild(pszName))
        return false;
    ReadKeys(doc);
    doc.LeaveChild();
    return true;
}

void typedModifier<float>::ReadKeys(XmlDocument& doc) {
    Clear();
    int nIgnored = 0;
    // When NextSibling runs out it puts the cursor back on the curve element, so no LeaveChild
    // follows, and the warning below can name the curve from the cursor. The continue jumps to the
    // loop condition and so still advances.
    if (doc.EnterChild("node")) {
        do {
            if (m_nCount >= kMaxKeys) {
                ++nIgnored;
                continue;
            }
            // A key with a refused time or value is left out, not read as 0.
            const pugi::xml_node node = doc.GetCursor();
            const char* pszCurve = node.parent().name();
            Key key{0.0f, 0.0f};
            const pugi::xml_node t = node.child("t"), v = node.child("v");
            const bool bTime = !t || doc.ReadNumber(t, key.time, NumberField{pszCurve, "t"});
            const bool bValue = !v || doc.ReadNumber(v, key.value, NumberField{pszCurve, "v"});
            if (bTime && bValue)
                m_keys[m_nCount++] = key;
        } while (doc.NextSibling("node"));
    }
    if (nIgnored > 0)
        Logger::Instance().Log(Logger::Warning, kTypedModifierLog, __LINE__,
                               "Key curve '%s' in '%s' has more than %d nodes: %d ignored",
                               doc.GetCursor().name(), doc.GetPath().c_str(), kMaxKeys, nIgnored);
    Prepare();
}
