#pragma once
#include "core/StringA.h"

// Numbered names read from data files ("SEA/NORMALMAPS/Default/%02d.dds",
// locator names): a pattern holds exactly one number conversion, "%d" or
// "%0Nd", and may hold "%%" for a literal percent sign. Such patterns are
// never handed to printf: anything else ("%s", "%n", two numbers, a lone
// "%") would be undefined behaviour there, so it is refused here instead.

// Whether the pattern is acceptable; a refused one is logged with pszWhat
// naming its use.
bool CheckNumberPattern(const char* pszPattern, const char* pszWhat);

// The pattern with its conversion replaced by n (zero-padded to N places for
// "%0Nd", the sign counted in the width as printf does). A refused pattern
// is logged, leaves sOut empty and answers false.
bool FormatNumberPattern(const char* pszPattern, int n, StringA& sOut, const char* pszWhat = "pattern");
