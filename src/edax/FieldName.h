#pragma once
#include "core/StringA.h"

#include <cstdint>

// The field-name hash: the AP hash started from 0 instead of its published
// constant, bytes taken as signed. The result fits 31 bits.
uint32_t APHash(const char* pszText) noexcept;

// A field id: the name's hash cut to 15 bits, so it fits the low half of an
// item address.
inline uint32_t EdaxFieldId(const char* pszName) noexcept
{
    return APHash(pszName) & 0x7FFF;
}

// The field name derived from a member's source name: the member prefix and
// the type prefixes go, words are split at capitals and digits and joined by
// '_' in lower case (m_sSeaFlatTechnique -> sea_flat_technique).
StringA FieldNameToCaption(const char* pszMemberName);
