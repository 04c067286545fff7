#pragma once
#include "core/StringA.h"

class EdaxStruct;

// Writes a record as an edax XML file in a folder, creating the folder when
// it is missing (a new profile's folder may not exist yet). The file is
// written whole or not at all; a failure is logged and answered with false.
bool SaveRecordFile(EdaxStruct& record, const StringA& sFolder, const char* pszFileName);
