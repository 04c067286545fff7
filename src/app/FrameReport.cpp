#include "app/FrameReport.h"

#include "core/Logger.h"
#include "platform/os/AllocationCount.h"
#include "platform/os/ProcessAge.h"

#include <cstdio>

namespace {

constexpr const char* kFrameReportLog = "GAMERELEASE\\GameRelease";

} // namespace

FrameReport::FrameReport(const char* pszRange)
{
    if (!pszRange)
        return;
    m_bOn = true;
    long long nFirst = -1, nLast = -1;
    char cEnd = 0;
    if (std::sscanf(pszRange, "%lld:%lld%c", &nFirst, &nLast, &cEnd) != 2 || nFirst < 0 || nLast < nFirst) {
        Logger::Instance().Log(Logger::Error, kFrameReportLog, __LINE__,
                               "Frame report \"%s\" names no range of frames: none is measured", pszRange);
        return;
    }
    m_nFirst = nFirst;
    m_nLast = nLast;
    os::CountMallocs();
}

void FrameReport::BeforeFrame(uint64_t nFrame)
{
    if (m_nFirst < 0 || nFrame != uint64_t(m_nFirst))
        return;
    m_start = std::chrono::steady_clock::now();
    os::StartCountingAllocations();
}

void FrameReport::AfterFrame(uint64_t nFrame) const
{
    if (!m_bOn)
        return;
    Logger& logger = Logger::Instance();
    if (nFrame == 0)
        logger.Log(Logger::Notice, kFrameReportLog, __LINE__, "First frame done %.2f s after the start",
                   os::ProcessAgeSeconds());
    if (m_nLast < 0 || nFrame != uint64_t(m_nLast))
        return;
    const int nAllocations = os::StopCountingAllocations();
    const double fMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    const double fPerFrame = fMs / double(m_nLast - m_nFirst + 1);
    if (!os::AllocationsCountable()) {
        logger.Log(Logger::Error, kFrameReportLog, __LINE__,
                   "Frames %lld to %lld: %.2f ms a frame; this program does not count its allocations",
                   static_cast<long long>(m_nFirst), static_cast<long long>(m_nLast), fPerFrame);
        return;
    }
    // The game's own allocations go through operator new; the mallocs
    // count every library's, the driver's and the scripts' among them.
    const int nMallocs = os::CountedMallocs();
    char szMallocs[64] = "";
    if (nMallocs >= 0)
        std::snprintf(szMallocs, sizeof(szMallocs), ", %d mallocs in all", nMallocs);
    logger.Log(Logger::Notice, kFrameReportLog, __LINE__, "Frames %lld to %lld: %.2f ms a frame, %d heap allocations%s",
               static_cast<long long>(m_nFirst), static_cast<long long>(m_nLast), fPerFrame, nAllocations, szMallocs);
    os::PrintFirstCountedAllocation();
}
