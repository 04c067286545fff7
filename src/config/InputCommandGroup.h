#pragma once
#include "config/InputCommandRow.h"
#include "core/Array.h"
#include "core/StringA.h"

// The rows of one binding block in the command list.
struct InputCommandGroup {
    StringA m_sBlockName;
    ARRAY<InputCommandRow> m_aRows;
};
