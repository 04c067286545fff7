#pragma once
#include "core/StringA.h"

// Keys of the graphics caches: trimmed of blanks, tabs and line breaks at
// both ends, then lower-cased, so " Foo.DDS " and "foo.dds" are one entry.
StringA NormaliseCacheKey(const StringA& sKey);
