#include "script/PyStdOut.h"

#include "config/LogConsolePages.h"
#include "core/Logger.h"

namespace {

constexpr const char* kPyStdOutSource = "Python/PyStdOut";
constexpr const char* kPyStdOutPage = "python stdout";

} // namespace

PyStdOut& PyStdOut::Instance() {
    static PyStdOut* s_pInstance = new PyStdOut();
    return *s_pInstance;
}

void PyStdOut::write(const StringA& sText) {
    // The console appears only with the GUI's debug layer: ask again each time.
    if (!m_pPage)
        m_pPage = MakeLogConsolePage(kPyStdOutPage);
    if (m_pPage) {
        if (!m_sKept.empty()) {
            const StringA sKept(m_sKept.c_str(), static_cast<uint32_t>(m_sKept.size()));
            m_sKept.clear();
            m_pPage->Append(sKept);
        }
        m_pPage->Append(sText);
    } else {
        Keep(sText.View());
    }
    // The log keeps every printed line for the run, page or not.
    LogFinishedLines(sText.View());
}

void PyStdOut::flush() {
    write(StringA("\n"));
}

void PyStdOut::Close() {
    if (!m_sLine.empty())
        LogLine(m_sLine);
    m_sLine.clear();
    m_pPage.reset();
}

void PyStdOut::Keep(std::string_view text) {
    if (text.size() >= kKeptLimit) {
        m_sKept.assign(text.substr(text.size() - kKeptLimit));
        return;
    }
    const size_t nTotal = m_sKept.size() + text.size();
    if (nTotal > kKeptLimit)
        m_sKept.erase(0, nTotal - kKeptLimit);
    m_sKept.append(text);
}

void PyStdOut::LogFinishedLines(std::string_view text) {
    for (size_t nEnd = text.find('\n'); nEnd != std::string_view::npos; nEnd = text.find('\n')) {
        m_sLine.append(text.substr(0, nEnd));
        if (!m_sLine.empty() && m_sLine.back() == '\r')
            m_sLine.pop_back();
        // A flush adds an empty line; the log skips it.
        if (!m_sLine.empty())
            LogLine(m_sLine);
        m_sLine.clear();
        text.remove_prefix(nEnd + 1);
    }
    // A line without its end stays open, within the same limit.
    const size_t nRoom = kKeptLimit > m_sLine.size() ? kKeptLimit - m_sLine.size() : 0;
    m_sLine.append(text.substr(0, nRoom));
}

void PyStdOut::LogLine(std::string_view line) const {
    Logger& log = Logger::Instance();
    if (log.IsEnabled(Logger::Notice))
        log.Write(Logger::Notice, kPyStdOutSource, __LINE__, StringA(line.data(), static_cast<uint32_t>(line.size())));
}
