#pragma once
#include "core/StringA.h"

// Pages built from templates copy named pieces of the template text: a
// piece runs from its opening tag to the first "</SNIPPET>" after it.

// The text between the first occurrence of the marker and the first
// "</SNIPPET>" after it; empty when either is missing.
StringA ExtractSnippet(const StringA& marker, const StringA& text);
