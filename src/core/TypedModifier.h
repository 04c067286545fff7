#pragma once
#include "core/ModifierKeys.h"

#include <cstdint>

class XmlDocument;

template <class T>
struct typedModifier;

// A scalar key curve: up to 64 keys with straight lines between them.
// Preparation sorts the keys and stores each segment's slope, so evaluation
// is one binary search and one multiply-add. A fixed-size plain record: no
// heap memory, no virtual operations.
template <>
struct typedModifier<float> {
    static constexpr int kMaxKeys = modifierkeys::kMaxKeys;

    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        float span = 0.0f;   // time minus the previous key's time
        float change = 0.0f; // value minus the previous key's value
        float slope = 0.0f;  // change / span
        float area = 0.0f;   // area under the curve from time 0 to this key
    };

    Key m_keys[kMaxKeys] = {};
    int32_t m_nCount = 0;

    // The curve's value at a time: 0 without keys, the end values outside
    // the keys' range.
    float Evaluate(float fTime) const;
    // The area under the curve from time 0 to fTime (negative below 0), with
    // the end values held outside the keys' range; 0 without keys.
    float Integrate(float fTime) const;
    // The time nearest fFrom at which the curve takes the value, searching
    // later times (bForward) or earlier ones, no further than the keys
    // reach; false when the curve never takes it on that side.
    bool FindTimeOfValue(float fFrom, float fValue, bool bForward, float& fOut) const;
    // The first key whose time is greater (the count when none is).
    int FindKey(float fTime) const;
    // Clamps the time to 0..1, appends the key and prepares the curve. A full
    // curve keeps its 64 keys and logs the key it drops.
    void AddKey(float fTime, float fValue);
    // Moves key i to a new time and value, only strictly between its
    // neighbours' times (0 before the first key, 1 after the last); false,
    // changing nothing, otherwise.
    bool MoveKey(int i, float fTime, float fValue);
    // The keys after i move down one place; an index past the keys does nothing.
    void RemoveKey(int i);
    void Prepare();
    // result := base plus the spread with every key value scaled by its own
    // random factor (1 - 2r), defined at the keys of both curves. Both key
    // sets are merged at once; beyond 64 distinct times the inner ones are
    // dropped and false is returned (nothing is logged here).
    static bool MakeRandomSum(const typedModifier& base, const typedModifier& spread, typedModifier& result);
    void Clear() noexcept { m_nCount = 0; }
    int GetCount() const noexcept { return modifierkeys::ClampCount(m_nCount); }

    // Appends element pszName under the cursor with one "node" per key; the
    // cursor returns to where it was.
    void SaveXml(XmlDocument& doc, const char* pszName) const;
    // False, leaving the curve alone, when the child element is absent.
    bool LoadXml(XmlDocument& doc, const char* pszName);
    // With the cursor on a curve element: reads its "node" children (at most
    // 64; the rest are logged and ignored) and prepares the curve.
    void ReadKeys(XmlDocument& doc);
};

using KeyCurve = typedModifier<float>;
