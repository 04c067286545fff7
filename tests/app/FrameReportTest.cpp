// The frame report of unattended runs: the frames of its range give their
// mean, median and 95th percentile; a range that is no range is named and
// measures nothing.
#include "app/FrameReport.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Returns the first logged line that contains the text. An empty result means there is none, which
// the tests use to check that something was not logged.
std::string LineWith(const testsupport::LogCapture& log, const std::string& text)
{
    for (const std::string& line : log.Lines())
        if (line.find(text) != std::string::npos)
            return line;
    return {};
}

// Numbers the frames from 0, so 14 frames are 0 to 13 and the range 2:11 has two frames before it
// and two after.
void Play(FrameReport& report, uint64_t nFrames)
{
    for (uint64_t n = 0; n < nFrames; ++n) {
        report.BeforeFrame(n);
        report.AfterFrame(n);
    }
}

TEST(FrameReportTest, TheRangesFramesGiveTheirMeanMedianAndPercentile)
{
    testsupport::LogCapture log;
    FrameReport report("2:11");
    Play(report, 14);
    EXPECT_FALSE(LineWith(log, "First frame done ").empty());
    const std::string line = LineWith(log, "Frames 2 to 11: ");
    ASSERT_FALSE(line.empty());
    const size_t at = line.find("Frames 2 to 11: ");
    // The start values of -1 lie outside what the checks below accept.
    double fMean = -1.0, fMedian = -1.0, fP95 = -1.0;
    int nAllocations = -1;
    ASSERT_EQ(std::sscanf(line.c_str() + at, "Frames 2 to 11: %lf ms a frame, %d heap allocations", &fMean,
                          &nAllocations),
              2)
        << line;
    const size_t median = line.find("; median ");
    ASSERT_NE(median, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + median, "; median %lf ms, p95 %lf ms", &fMedian, &fP95), 2) << line;
    // Times differ from run to run, so only relations that hold for any timing are checked.
    EXPECT_GE(fMean, 0.0);
    EXPECT_GE(fMedian, 0.0);
    EXPECT_LE(fMedian, fP95);
    EXPECT_EQ(LineWith(log, "Frames 12"), "");
}

TEST(FrameReportTest, ARangeThatIsNoRangeIsNamedAndMeasuresNothing)
{
    // In turn: end before start, no number, text after the range, a negative start and an empty
    // string.
    for (const char* pszRange : {"5:2", "x", "3:4junk", "-1:4", ""}) {
        SCOPED_TRACE(pszRange);
        testsupport::LogCapture log;
        FrameReport report(pszRange);
        Play(report, 8);
        EXPECT_FALSE(LineWith(log, "names no range of frames").empty());
        // The capital F matters: the complaint itself says "range of frames" and would match a
        // search that ignored case.
        EXPECT_EQ(LineWith(log, "Frames "), "");
    }
}

} // namespace
