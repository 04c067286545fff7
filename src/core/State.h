#pragma once
#include "core/Matrix.h"
#include "core/Saveable.h"
#include "core/StringA.h"
#include "core/Vector.h"

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace SaveLoadSystem {

// A node of the in-memory state tree: typed maps from keys to values, owned
// child nodes, and one direction word shared by the whole tree. A transport
// stores a member (save) or restores it (load); loading a missing key returns
// false and leaves the member alone. Keys sort byte by byte as unsigned
// ("a10" before "a9"); one key may appear in several maps of a node.
class State {
public:
    enum Direction : int32_t { Save = 0, Load = 1 };

    explicit State(int32_t nDirection);
    // Destroys every child node; deep trees are freed without recursion.
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    int32_t GetDirection() const noexcept { return m_nDirection; }
    // Sets the direction of this node and every node below it, so a saved
    // tree can be read back (every node of a tree shares one direction).
    void SetDirection(int32_t nDirection);
    State* GetParent() const noexcept { return m_pParent; }
    void SetParent(State* pParent) noexcept { m_pParent = pParent; }
    uint32_t GetChildCount() const noexcept { return static_cast<uint32_t>(m_children.size()); }

    // Typed transports: save stores the member under the key (replacing an
    // earlier value); load copies a stored value into the member. Any other
    // direction does nothing and returns false.
    bool TransferInt(const StringA& sKey, int32_t* pValue) { return Transfer(m_ints, sKey, pValue); }
    bool TransferBool(const StringA& sKey, bool* pValue) { return Transfer(m_bools, sKey, pValue); }
    bool TransferDword(const StringA& sKey, uint32_t* pValue) { return Transfer(m_dwords, sKey, pValue); }
    bool TransferFloat(const StringA& sKey, float* pValue) { return Transfer(m_floats, sKey, pValue); }
    bool TransferFloat2(const StringA& sKey, float2* pValue) { return Transfer(m_float2s, sKey, pValue); }
    bool TransferFloat3(const StringA& sKey, float3* pValue) { return Transfer(m_float3s, sKey, pValue); }
    bool TransferFloat4(const StringA& sKey, float4* pValue) { return Transfer(m_float4s, sKey, pValue); }
    bool TransferString(const StringA& sKey, StringA* pValue) { return Transfer(m_strings, sKey, pValue); }

    // The same transports by type, for generic collection code.
    bool TransferValue(const StringA& sKey, int32_t* p) { return TransferInt(sKey, p); }
    bool TransferValue(const StringA& sKey, bool* p) { return TransferBool(sKey, p); }
    bool TransferValue(const StringA& sKey, uint32_t* p) { return TransferDword(sKey, p); }
    bool TransferValue(const StringA& sKey, float* p) { return TransferFloat(sKey, p); }
    bool TransferValue(const StringA& sKey, float2* p) { return TransferFloat2(sKey, p); }
    bool TransferValue(const StringA& sKey, float3* p) { return TransferFloat3(sKey, p); }
    bool TransferValue(const StringA& sKey, float4* p) { return TransferFloat4(sKey, p); }
    bool TransferValue(const StringA& sKey, StringA* p) { return TransferString(sKey, p); }

    // Direct accessors: getters copy the stored value out and return true,
    // or return false and leave the output alone.
    State* GetChild(const StringA& sKey) const;
    // Takes ownership of the node (replacing and destroying an earlier child
    // under the key) and becomes its parent. A node that is this one, one of
    // its ancestors, or owned by another node is refused (false), since the
    // tree would free it twice.
    bool SetChild(const StringA& sKey, State* pChild);

    bool GetString(const StringA& sKey, StringA& sOut) const { return Get(m_strings, sKey, sOut); }
    void SetString(const StringA& sKey, const StringA& sValue) { m_strings[sKey] = sValue; }
    bool GetInt(const StringA& sKey, int32_t& nOut) const { return Get(m_ints, sKey, nOut); }
    void SetInt(const StringA& sKey, int32_t nValue) { m_ints[sKey] = nValue; }
    bool GetFloat(const StringA& sKey, float& fOut) const { return Get(m_floats, sKey, fOut); }
    void SetFloat(const StringA& sKey, float fValue) { m_floats[sKey] = fValue; }
    bool GetDword(const StringA& sKey, uint32_t& dwOut) const { return Get(m_dwords, sKey, dwOut); }
    void SetDword(const StringA& sKey, uint32_t dwValue) { m_dwords[sKey] = dwValue; }
    bool GetBool(const StringA& sKey, bool& bOut) const { return Get(m_bools, sKey, bOut); }
    void SetBool(const StringA& sKey, bool bValue) { m_bools[sKey] = bValue; }
    bool GetFloat2(const StringA& sKey, float2& vOut) const { return Get(m_float2s, sKey, vOut); }
    void SetFloat2(const StringA& sKey, const float2& v) { m_float2s[sKey] = v; }
    bool GetFloat3(const StringA& sKey, float3& vOut) const { return Get(m_float3s, sKey, vOut); }
    void SetFloat3(const StringA& sKey, const float3& v) { m_float3s[sKey] = v; }
    bool GetFloat4(const StringA& sKey, float4& vOut) const { return Get(m_float4s, sKey, vOut); }
    void SetFloat4(const StringA& sKey, const float4& v) { m_float4s[sKey] = v; }
    bool GetMatrix(const StringA& sKey, float4x3& mOut) const { return Get(m_matrices, sKey, mOut); }
    void SetMatrix(const StringA& sKey, const float4x3& m) { m_matrices[sKey] = m; }

    // Aiming tables of the turret code, kept whole as bytes: the record
    // belongs to a higher layer, so the node stores it without knowing it.
    // A stored table of another size is not copied out (false).
    bool GetLimitTable(const StringA& sKey, void* pOut, size_t nSize) const;
    void SetLimitTable(const StringA& sKey, const void* pData, size_t nSize);
    template <class T>
    bool GetLimitTable(const StringA& sKey, T& out) const {
        static_assert(std::is_trivially_copyable_v<T>);
        return GetLimitTable(sKey, &out, sizeof(T));
    }
    template <class T>
    void SetLimitTable(const StringA& sKey, const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        SetLimitTable(sKey, &value, sizeof(T));
    }

    // Saves a nested object into a new child node, stored under the key (or
    // the object's own save key) only when the object had state to store.
    void StoreChild(const StringA& sKey, Saveable* pObject);
    // Restores a nested object from the child under its save key; false,
    // without calling the object, when no such node is stored.
    bool RestoreChild(const StringA& sKey, Saveable* pObject);

private:
    template <class T>
    bool Transfer(std::map<StringA, T>& map, const StringA& sKey, T* pValue);
    template <class T>
    static bool Get(const std::map<StringA, T>& map, const StringA& sKey, T& out);
    bool IsSelfOrAncestor(const State* pNode) const noexcept;
    bool HoldsChild(const State* pNode) const noexcept;

    std::map<StringA, std::unique_ptr<State>> m_children;
    State* m_pParent = nullptr;
    int32_t m_nDirection;
    std::map<StringA, StringA> m_strings;
    std::map<StringA, int32_t> m_ints;
    std::map<StringA, float> m_floats;
    std::map<StringA, uint32_t> m_dwords;
    std::map<StringA, bool> m_bools;
    std::map<StringA, float2> m_float2s;
    std::map<StringA, float3> m_float3s;
    std::map<StringA, float4> m_float4s;
    std::map<StringA, float4x3> m_matrices;
    std::map<StringA, std::vector<uint8_t>> m_limitTables;
};

template <class T>
bool State::Transfer(std::map<StringA, T>& map, const StringA& sKey, T* pValue) {
    if (!pValue)
        return false;
    if (m_nDirection == Save) {
        map[sKey] = *pValue;
        return true;
    }
    if (m_nDirection == Load)
        return Get(map, sKey, *pValue);
    return false;
}

template <class T>
bool State::Get(const std::map<StringA, T>& map, const StringA& sKey, T& out) {
    const auto it = map.find(sKey);
    if (it == map.end())
        return false;
    out = it->second;
    return true;
}

} // namespace SaveLoadSystem
