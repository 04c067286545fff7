#pragma once
#include "core/StringA.h"

#include <memory>
#include <string>

class ILogConsolePage;

// The interpreter's standard output ("PyStdOut" to scripts): what scripts
// print goes to the log console's page "python stdout", and each finished
// line is logged at level 2, so nothing a script prints is lost for the run.
// Until the console can give that page, the newest text is kept for it (the
// page gets it first when it appears).
class PyStdOut {
public:
    static constexpr size_t kKeptLimit = 64 * 1024;

    // The one stream, made on first use; it lives for the whole process, as
    // script objects refer to it.
    static PyStdOut& Instance();

    void write(const StringA& sText);
    // Writes one newline.
    void flush();

    // Shut-down: logs an unfinished line and drops the page.
    void Close();

    bool HasPage() const noexcept { return m_pPage != nullptr; }
    const std::string& GetKeptText() const noexcept { return m_sKept; }

    PyStdOut(const PyStdOut&) = delete;
    PyStdOut& operator=(const PyStdOut&) = delete;

private:
    PyStdOut() = default;

    void Keep(std::string_view text);
    void LogFinishedLines(std::string_view text);
    void LogLine(std::string_view line) const;

    std::shared_ptr<ILogConsolePage> m_pPage;
    std::string m_sKept;
    std::string m_sLine;
};
