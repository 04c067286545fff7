#pragma once
#include "edax/EdaxTransport.h"
#include "edax/FieldName.h"

#include <utility>

// One field of a record's Transfer under its element name, which is also its
// caption and, hashed, its field id.
template <class T, class... Extra>
void RecordField(EdaxArchive& ar, T& value, FieldKey key, Extra&&... extra)
{
    const StringA sName(key.Name(), key.Length());
    transport(ar, value, sName, sName, key.Id(), std::forward<Extra>(extra)...);
}
