/*
 * Forwards a log entry to the shared trace object when its level reaches the threshold passed with
 * the call; lower levels are dropped.
 */
#include "core/StdConLogListener.h"

#include "core/DebugTrace.h"
#include "core/Logger.h"

void StdConLogListener::Write(int nLevel, const char* pszTime, const char* pszFile, int nLine, const StringA& sText,
                              int nThreshold) {
    if (nLevel >= nThreshold)
        DebugTrace::Instance().Print(Logger::LevelName(nLevel), pszTime, sText.c_str(), pszFile, nLine);
}
