#pragma once
#include <chrono>
#include <cstdint>

// The KORVANE_FRAME_REPORT hook of unattended runs, "first:last" in frames
// counted from 0: the log says how long after the program's start the first
// frame was done, and how long the frames first to last took on average and
// how many heap allocations the program made from the start of the first of
// them to the end of the last (steady frames make none).
class FrameReport {
public:
    FrameReport() = default;
    // Null: nothing is reported; malformed: an error is logged.
    explicit FrameReport(const char* pszRange);

    void BeforeFrame(uint64_t nFrame);
    void AfterFrame(uint64_t nFrame) const;

private:
    bool m_bOn = false;
    int64_t m_nFirst = -1;
    int64_t m_nLast = -1;
    std::chrono::steady_clock::time_point m_start;
};
