#pragma once
#include "core/StringA.h"
#include "edax/FieldKey.h"

// The field name derived from a member's source name: the member prefix and
// the type prefixes go, words are split at capitals and digits and joined by
// '_' in lower case (m_sSeaFlatTechnique -> sea_flat_technique).
StringA FieldNameToCaption(const char* pszMemberName);
