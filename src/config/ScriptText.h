#pragma once
#include "config/PythonRef.h"
#include "core/StringA.h"

#include <string>

// The engine's 8-bit text is Windows-1251 and ends at its first NUL; scripts
// see it as str and hand str back the same way.
PythonRef PythonStringFromEngine(const StringA& sText);
// An str (or bytes, taken as they are) as engine text; "" for anything else.
StringA EngineStringFromPython(_object* pObject);
// Engine text as the UTF-8 the compiler reads.
std::string ScriptSourceFromEngine(const char* pszText);
