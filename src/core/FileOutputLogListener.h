#pragma once
#include "core/ILogListener.h"

#include <array>

// Collects formatted lines in a 32 KB buffer and appends them to the log
// file in one open-write-close when the buffer is full, when a line is
// written and a flush is due (30 seconds of the log's clock or a few of
// real time since the last one, see LogRealClock), or on request. A line longer than
// the buffer is cut to fit, with a mark. Lines that cannot be written to
// the file go to the standard error stream. Starts a new file: an existing one
// is deleted on construction.
//
// The newest listener's file is where a crash report goes: the crash handler
// appends the lines still in the buffer and the report to it directly.
class FileOutputLogListener : public ILogListener {
public:
    static constexpr size_t kBufferSize = 32768;
    static constexpr double kFlushInterval = 30.0;

    explicit FileOutputLogListener(const StringA& sPath);
    ~FileOutputLogListener() override;

    void Write(int nLevel, const char* pszTime, const char* pszFile, int nLine, const StringA& sText,
               int nThreshold) override;
    void Flush() override;

    const StringA& GetPath() const noexcept { return m_sPath; }
    size_t GetBufferedSize() const noexcept { return size_t(m_pWrite - m_buffer.data()); }

private:
    // The crash handler's way to the buffer: no lock, no allocation.
    static void WritePendingForCrash(int fd) noexcept;
    bool AppendToFile();
    void ReportLostLines();
    static StringA CutToFit(const char* pszTime, const char* pszFile, const StringA& sText);
    bool Append(int nLevel, const char* pszTime, const char* pszFile, int nLine, const StringA& sText);

    double m_fLastFlushTime;
    double m_fLastRealFlushTime;
    StringA m_sPath;
    std::array<char, kBufferSize> m_buffer;
    char* m_pWrite;
    bool m_bReportedFailure = false;
};
