#pragma once
// One compiler macro (name and definition) and a variant's list of them.

#include "core/Array.h"
#include "core/StringA.h"

struct EffectMacro {
    StringA Name;
    StringA Definition;
};

using EffectMacroList = ARRAY<EffectMacro>;
