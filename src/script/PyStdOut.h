#pragma once
#include "config/PythonRef.h"

#include <string>

// The interpreter's standard output and error stream: a script object whose
// write() collects text and whose flush() logs it at level 4 and, when the
// start parameters ask for script errors to be shown (and asserts are not
// ignored), shows it in a "Python error" box; then empties its buffer.
class PyStdOut {
public:
    // A new stream object; null when no interpreter runs.
    static PythonRef Create();
    // The collected text of a stream object (UTF-8); empty for other objects.
    static std::string PendingText(_object* pStream);
    // Logs and empties the stream's buffer.
    static void Flush(_object* pStream);
};
