#pragma once
#include "edax/EdaxTransport.h"
#include "edax/FieldName.h"

#include <utility>

// One field of a record's Transfer under its element name, which is also its
// caption and, hashed, its field id.
template <class T, class... Extra>
void RecordField(EdaxArchive& ar, T& value, const char* pszName, Extra&&... extra)
{
    const StringA sName(pszName);
    transport(ar, value, sName, sName, EdaxFieldId(pszName), std::forward<Extra>(extra)...);
}
