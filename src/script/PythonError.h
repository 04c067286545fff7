#pragma once
#include "core/StringA.h"

// The interpreter's standard error ("PythonError" to scripts): the one road
// by which script errors reach the log and, when the start parameters allow,
// a "Python error" box. It collects what the interpreter writes and reports
// it whole at each flush. After a failed start-up script it is in simple
// mode: a flush reports the pending script error itself.
class CPythonError {
public:
    // The one stream, alive for the whole process.
    static CPythonError& Instance();

    void write(const StringA& sText);
    // Logs the collected text at level 4 (with a box as the start parameters
    // allow) and empties it; nothing when it is empty.
    void flush();

    void EnterSimpleMode() noexcept { m_bSimpleMode = true; }
    bool IsSimpleMode() const noexcept { return m_bSimpleMode; }
    const StringA& GetBuffer() const noexcept { return m_sBuffer; }

    CPythonError(const CPythonError&) = delete;
    CPythonError& operator=(const CPythonError&) = delete;

private:
    CPythonError() = default;

    StringA m_sBuffer;
    bool m_bSimpleMode = false;
};

// Takes the pending script error (clearing it) as the text of its type, its
// value and its traceback object, each followed by a newline but the last.
// With no error pending each part reads "<NULL>".
StringA FetchPythonErrorText();
