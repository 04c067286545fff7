#pragma once
#include "core/ILogListener.h"

// Passes entries at or above the threshold to the trace output.
class StdConLogListener : public ILogListener {
public:
    void Write(int nLevel, const char* pszTime, const char* pszFile, int nLine, const StringA& sText,
               int nThreshold) override;
};
