/*
 * Measures a chosen range of frames and logs its mean, median and p95 times with its allocation
 * count. The constructor parses the range and reserves the sample buffer. BeforeFrame and
 * AfterFrame must then bracket each frame with the same number: the first frame of the range
 * starts clock and counters, each later start closes the frame before it, and the end of the last
 * one closes the range and writes the report.
 */
#include "app/FrameReport.h"

#include "core/Logger.h"
#include "platform/os/AllocationCount.h"
#include "platform/os/ProcessAge.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kFrameReportLog = "GAMERELEASE\\GameRelease";
// The single frames' times kept at most; a longer range reports its mean only.
constexpr int64_t kMaxFramesTimed = 100000;

} // namespace

FrameReport::FrameReport(const char* pszRange)
{
    if (!pszRange)
        return;
    m_bOn = true;
    long long nFirst = -1, nLast = -1;
    char cEnd = 0;
    // The trailing %c catches leftover text: "10:20" converts two values and passes, "10:20x"
    // converts three and is refused.
    if (std::sscanf(pszRange, "%lld:%lld%c", &nFirst, &nLast, &cEnd) != 2 || nFirst < 0 || nLast < nFirst) {
        Logger::Instance().Log(Logger::Error, kFrameReportLog, __LINE__,
                               "Frame report \"%s\" names no range of frames: none is measured", pszRange);
        return;
    }
    m_nFirst = nFirst;
    m_nLast = nLast;
    m_frameMs.reserve(size_t(std::min<int64_t>(nLast - nFirst + 1, kMaxFramesTimed)));
    os::CountMallocs();
}

void FrameReport::BeforeFrame(uint64_t nFrame)
{
    // The sign test comes first, because -1 cast to unsigned would be a huge frame number.
    if (m_nFirst < 0 || nFrame < uint64_t(m_nFirst) || nFrame > uint64_t(m_nLast))
        return;
    const auto now = std::chrono::steady_clock::now();
    if (nFrame == uint64_t(m_nFirst)) {
        m_start = m_frameStart = now;
        m_frameMs.clear();
        os::StartCountingAllocations();
        return;
    }
    NoteFrameTime(now);
}

void FrameReport::NoteFrameTime(std::chrono::steady_clock::time_point now)
{
    // The reserved capacity is the limit, so push_back never reallocates while allocations are
    // being counted.
    if (m_frameMs.size() < m_frameMs.capacity())
        m_frameMs.push_back(std::chrono::duration<double, std::milli>(now - m_frameStart).count());
    m_frameStart = now;
}

double FrameReport::Percentile(double fShare)
{
    if (m_frameMs.empty())
        return 0.0;
    // Adding 0.5 rounds to the nearest index: with 100 samples, 0.95 * 99 + 0.5 = 94.55 picks
    // index 94. nth_element reorders the samples, which does no harm to a later call.
    const auto at = m_frameMs.begin() + std::ptrdiff_t(fShare * double(m_frameMs.size() - 1) + 0.5);
    std::nth_element(m_frameMs.begin(), at, m_frameMs.end());
    return *at;
}

void FrameReport::AfterFrame(uint64_t nFrame)
{
    if (!m_bOn)
        return;
    Logger& logger = Logger::Instance();
    if (nFrame == 0)
        logger.Log(Logger::Notice, kFrameReportLog, __LINE__, "First frame done %.2f s after the start",
                   os::ProcessAgeSeconds());
    if (m_nLast < 0 || nFrame != uint64_t(m_nLast))
        return;
    // Counting stops before anything is logged, so the report's own work stays out of the figure.
    const int nAllocations = os::StopCountingAllocations();
    const auto now = std::chrono::steady_clock::now();
    NoteFrameTime(now);
    const double fMs = std::chrono::duration<double, std::milli>(now - m_start).count();
    // Both ends count: range 10:19 taking 200 ms gives 200 / 10 = 20 ms a frame.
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
    const double fMedian = Percentile(0.5);
    const double fP95 = Percentile(0.95);
    logger.Log(Logger::Notice, kFrameReportLog, __LINE__,
               "Frames %lld to %lld: %.2f ms a frame, %d heap allocations%s; median %.2f ms, p95 %.2f ms",
               static_cast<long long>(m_nFirst), static_cast<long long>(m_nLast), fPerFrame, nAllocations, szMallocs,
               fMedian, fP95);
    os::PrintFirstCountedAllocation();
}
