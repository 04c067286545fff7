#include "core/FileOutputLogListener.h"

#include "core/LogRealClock.h"
#include "core/Logger.h"
#include "platform/os/CrashGuard.h"
#include "platform/os/Files.h"
#include "platform/os/PathResolver.h"
#include "platform/os/SafeFormat.h"

#include <atomic>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kCrashSource = "GAMERELEASE\\CrashGuard";

// The listener whose file takes a crash report.
std::atomic<FileOutputLogListener*> s_pCrashListener{nullptr};

} // namespace

FileOutputLogListener::FileOutputLogListener(const StringA& sPath)
    : m_fLastFlushTime(Logger::ClockTime()), m_fLastRealFlushTime(LogRealClock::Now()), m_sPath(sPath),
      m_pWrite(m_buffer.data()) {
    m_buffer[0] = 0;
    os::RemoveFile(m_sPath.View());
    // A report is one entry of this log, at its highest level.
    const std::string sHostPath = os::ResolvePath(m_sPath.View());
    s_pCrashListener = this;
    os::SetCrashLogFile({sHostPath.c_str(), &FileOutputLogListener::WritePendingForCrash,
                         Logger::LevelName(Logger::Critical), kCrashSource});
}

FileOutputLogListener::~FileOutputLogListener() {
    FileOutputLogListener* pSelf = this;
    if (s_pCrashListener.compare_exchange_strong(pSelf, nullptr))
        os::SetCrashLogFile({});
}

bool FileOutputLogListener::Append(int nLevel, const char* pszTime, const char* pszFile, int nLine, const StringA& sText) {
    const size_t nRoom = size_t(m_buffer.data() + m_buffer.size() - m_pWrite);
    const int n = std::snprintf(m_pWrite, nRoom, "%s : %s - \"%s\" (%s:%d)\n", Logger::LevelName(nLevel),
                                pszTime ? pszTime : "", sText.c_str(), pszFile ? pszFile : "", nLine);
    if (n < 0 || size_t(n) >= nRoom) {
        *m_pWrite = 0; // nothing partial stays
        return false;
    }
    m_pWrite += n;
    return true;
}

void FileOutputLogListener::Write(int nLevel, const char* pszTime, const char* pszFile, int nLine, const StringA& sText,
                                  int) {
    if (Append(nLevel, pszTime, pszFile, nLine, sText)) {
        if (Logger::ClockTime() - m_fLastFlushTime > kFlushInterval ||
            LogRealClock::Now() - m_fLastRealFlushTime >= LogRealClock::kFlushInterval)
            Flush();
        return;
    }
    Flush();
    if (!Append(nLevel, pszTime, pszFile, nLine, sText))
        Append(nLevel, pszTime, pszFile, nLine, CutToFit(pszTime, pszFile, sText));
}

StringA FileOutputLogListener::CutToFit(const char* pszTime, const char* pszFile, const StringA& sText) {
    // A line longer than the whole buffer keeps its head, which names the
    // fault, and says how much was cut.
    constexpr size_t kFrame = 64; // level name, separators, quotes and line number
    const size_t nFrame = kFrame + (pszTime ? std::strlen(pszTime) : 0) + (pszFile ? std::strlen(pszFile) : 0);
    const StringA sMark = FormatString(" [... line cut, %u bytes in all]", sText.GetLength());
    if (nFrame + sMark.GetLength() >= kBufferSize)
        return sMark;
    return sText.Left(uint32_t(kBufferSize - nFrame - sMark.GetLength())) + sMark;
}

void FileOutputLogListener::Flush() {
    if (m_pWrite == m_buffer.data())
        return;
    if (!AppendToFile())
        ReportLostLines();
    m_pWrite = m_buffer.data();
    m_buffer[0] = 0;
    m_fLastFlushTime = Logger::ClockTime();
    m_fLastRealFlushTime = LogRealClock::Now();
}

void FileOutputLogListener::WritePendingForCrash(int fd) noexcept {
    // The thread that crashed may have been writing a line: what lies before
    // the write position is whole.
    const FileOutputLogListener* pListener = s_pCrashListener.load();
    if (!pListener)
        return;
    const char* pEnd = pListener->m_pWrite;
    if (pEnd > pListener->m_buffer.data())
        os::WriteWhole(fd, pListener->m_buffer.data(), size_t(pEnd - pListener->m_buffer.data()));
}

bool FileOutputLogListener::AppendToFile() {
    const size_t nSize = size_t(m_pWrite - m_buffer.data());
    FILE* f = os::OpenFile(m_sPath.View(), "ab");
    if (!f)
        return false;
    const bool bWritten = std::fwrite(m_buffer.data(), 1, nSize, f) == nSize;
    // A full disk often shows only when the buffer is written out on close.
    return (std::fclose(f) == 0) && bWritten;
}

void FileOutputLogListener::ReportLostLines() {
    // An unwritable user folder or a full disk must not silence the log: the
    // lines go to the standard error stream instead.
    if (!m_bReportedFailure) {
        const int nError = errno;
        std::fprintf(stderr, "Korvane: the log file '%s' cannot be written (%s); its lines follow here\n",
                     m_sPath.c_str(), std::strerror(nError));
        m_bReportedFailure = true;
    }
    std::fwrite(m_buffer.data(), 1, size_t(m_pWrite - m_buffer.data()), stderr);
    std::fflush(stderr);
}
