#pragma once
#include "core/Array.h"
#include "core/State.h"
#include "core/StringA.h"

#include <map>
#include <type_traits>

namespace SaveLoadSystem {

// The key of element i of a collection named sName: the name followed by i.
inline StringA IndexedKey(const StringA& sName, int i) {
    StringA sKey = sName;
    sKey.AppendFormat("%d", i);
    return sKey;
}

// Saves or restores a sequence of objects under sName0, sName1, ... The
// sequence is built by its owner before loading: an element whose node is
// missing on load is released and removed (the others keep their order and
// the index still advances). Null elements are skipped in both directions.
template <class T>
void TransferObjectArray(State* pNode, ARRAY<T*>& arr, const StringA& sName) {
    static_assert(std::is_base_of_v<Saveable, T>);
    if (!pNode)
        return;
    const int32_t nDirection = pNode->GetDirection();
    if (nDirection != State::Save && nDirection != State::Load)
        return;
    uint32_t dwPos = 0;
    for (int i = 0; dwPos < arr.GetSize(); ++i) {
        T* pObject = arr[dwPos];
        if (!pObject) {
            ++dwPos;
            continue;
        }
        if (nDirection == State::Save) {
            pNode->StoreChild(IndexedKey(sName, i), pObject);
            ++dwPos;
        } else if (pNode->RestoreChild(IndexedKey(sName, i), pObject)) {
            ++dwPos;
        } else {
            arr.RemoveAt(dwPos);
            ReleaseObject(pObject);
        }
    }
}

// Saves or restores a keyed map of values: entry i's key under sName i "_key"
// and its value under sName i. Loading stops at the first missing key or
// value and keeps entries already in the map unless a loaded key replaces
// them.
template <class V>
void TransferValueMap(State* pNode, std::map<StringA, V>& map, const StringA& sName) {
    if (!pNode)
        return;
    if (pNode->GetDirection() == State::Save) {
        int i = 0;
        for (auto& [key, value] : map) {
            StringA sKey = key;
            V copy = value;
            pNode->TransferString(IndexedKey(sName, i) + "_key", &sKey);
            pNode->TransferValue(IndexedKey(sName, i), &copy);
            ++i;
        }
        return;
    }
    if (pNode->GetDirection() != State::Load)
        return;
    for (int i = 0;; ++i) {
        StringA sKey;
        V value{};
        if (!pNode->TransferString(IndexedKey(sName, i) + "_key", &sKey))
            return;
        if (!pNode->TransferValue(IndexedKey(sName, i), &value))
            return;
        map[sKey] = value;
    }
}

} // namespace SaveLoadSystem
