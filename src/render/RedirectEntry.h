#pragma once
#include "core/StringA.h"

// One line of a material redirect table: the material replaced, and the
// name of the material that replaces it.
struct RedirectEntry {
    StringA material;
    StringA technique;
};
