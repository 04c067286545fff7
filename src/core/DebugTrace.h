#pragma once

// The engine's trace output. Printing is a no-op in this engine; the object
// exists so that its callers (network, crews, the console listener) have one.
class DebugTrace {
public:
    static DebugTrace& Instance();
    void Print(const char* pszLevel, const char* pszTime, const char* pszText, const char* pszFile, int nLine);

private:
    int m_nReserved = 0;
};
