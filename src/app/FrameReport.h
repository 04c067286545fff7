#pragma once
#include <chrono>
#include <cstdint>
#include <vector>

// The KORVANE_FRAME_REPORT hook of unattended runs, "first:last" in frames
// counted from 0: the log says how long after the program's start the first
// frame was done, and how long the frames first to last took on average and
// how many heap allocations the program made from the start of the first of
// them to the end of the last (steady frames make none), with the median and
// the 95th percentile of the single frames' times, start to start.
class FrameReport {
public:
    FrameReport() = default;
    // Null: nothing is reported; malformed: an error is logged.
    explicit FrameReport(const char* pszRange);

    void BeforeFrame(uint64_t nFrame);
    void AfterFrame(uint64_t nFrame);

private:
    void NoteFrameTime(std::chrono::steady_clock::time_point now);
    // The frame time below which the share of the frames lies (0 to 1).
    double Percentile(double fShare);

    bool m_bOn = false;
    int64_t m_nFirst = -1;
    int64_t m_nLast = -1;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_frameStart;
    // Kept from the start: measuring allocates nothing in the frames measured.
    std::vector<double> m_frameMs;
};
