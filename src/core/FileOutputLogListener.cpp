#include "core/FileOutputLogListener.h"

#include "core/Logger.h"
#include "platform/os/Files.h"

#include <cstdio>

FileOutputLogListener::FileOutputLogListener(const StringA& sPath)
    : m_fLastFlushTime(Logger::ClockTime()), m_sPath(sPath), m_pWrite(m_buffer.data()) {
    m_buffer[0] = 0;
    os::RemoveFile(m_sPath.View());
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
    if (sText.GetLength() >= kBufferSize)
        return;
    if (Append(nLevel, pszTime, pszFile, nLine, sText)) {
        if (Logger::ClockTime() - m_fLastFlushTime > kFlushInterval)
            Flush();
        return;
    }
    Flush();
    Append(nLevel, pszTime, pszFile, nLine, sText); // a line too long even for an empty buffer is dropped
}

void FileOutputLogListener::Flush() {
    if (m_pWrite == m_buffer.data())
        return;
    // An unwritable log loses these lines; the program goes on.
    if (FILE* f = os::OpenFile(m_sPath.View(), "ab")) {
        std::fwrite(m_buffer.data(), 1, size_t(m_pWrite - m_buffer.data()), f);
        std::fclose(f);
    }
    m_pWrite = m_buffer.data();
    m_buffer[0] = 0;
    m_fLastFlushTime = Logger::ClockTime();
}
