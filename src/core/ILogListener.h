#pragma once
#include "core/StringA.h"

// Receives every entry the logger writes.
class ILogListener {
public:
    virtual void Write(int nLevel, const char* pszTime, const char* pszFile, int nLine, const StringA& sText,
                       int nThreshold) = 0;
    virtual void Flush() {}
    virtual ~ILogListener() = default;
};
