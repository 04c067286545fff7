#pragma once
#include <cstddef>
#include <cstdint>

// The field-name hash of the first dwLength bytes of a name.
constexpr uint32_t APHash(const char* pText, uint32_t dwLength) noexcept
{
    uint32_t h = 0;
    for (uint32_t i = 0; i < dwLength; ++i) {
        const uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(pText[i])));
        if ((i & 1) == 0)
            h ^= (h << 7) ^ c ^ (h >> 3);
        else
            h ^= ~((h << 11) ^ c ^ (h >> 5));
    }
    return h & 0x7FFFFFFF;
}

// The field-name hash: the AP hash started from 0 instead of its published
// constant, bytes taken as signed. The result fits 31 bits.
constexpr uint32_t APHash(const char* pszText) noexcept
{
    uint32_t n = 0;
    while (pszText && pszText[n] != '\0')
        ++n;
    return pszText ? APHash(pszText, n) : 0;
}

// A field id: the name's hash cut to 15 bits, so it fits the low half of an
// item address.
constexpr uint32_t EdaxFieldId(const char* pszName) noexcept
{
    return APHash(pszName) & 0x7FFF;
}

// A field's element name with its length and id. A literal name is measured
// and hashed while compiling, so a transfer never hashes it again; a name
// made at run time goes through Runtime, which hashes it there, once.
class FieldKey {
public:
    template <std::size_t N>
    consteval FieldKey(const char (&szName)[N]) noexcept
        : m_pszName(szName), m_dwLength(LengthOf(szName)), m_dwId(EdaxFieldId(szName))
    {
    }

    static constexpr FieldKey Runtime(const char* pszName) noexcept
    {
        return FieldKey(pszName ? pszName : "", pszName ? LengthOf(pszName) : 0, EdaxFieldId(pszName));
    }

    // A name whose length and id are already known.
    static constexpr FieldKey Known(const char* pszName, uint32_t dwLength, uint32_t dwId) noexcept
    {
        return FieldKey(pszName, dwLength, dwId);
    }

    constexpr const char* Name() const noexcept { return m_pszName; }
    constexpr uint32_t Length() const noexcept { return m_dwLength; }
    constexpr uint32_t Id() const noexcept { return m_dwId; }

private:
    constexpr FieldKey(const char* pszName, uint32_t dwLength, uint32_t dwId) noexcept
        : m_pszName(pszName), m_dwLength(dwLength), m_dwId(dwId)
    {
    }

    static constexpr uint32_t LengthOf(const char* psz) noexcept
    {
        uint32_t n = 0;
        while (psz[n] != '\0')
            ++n;
        return n;
    }

    const char* m_pszName;
    uint32_t m_dwLength;
    uint32_t m_dwId;
};
