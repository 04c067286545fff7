#pragma once
#include <cstdint>

// The segment of a timed curve that the parameter u falls in, and where in it.
struct CameraCurveSegment {
    // Index of the segment's first key; the four control keys are i - 1 .. i + 2,
    // held at the ends.
    uint32_t i = 0;
    // 0..1 inside the segment.
    float s = 0.0f;
};

// For n >= 2 keys whose times TimeAt(k) gives. u is clamped between the first
// and the last time (whatever their order); a segment whose two times are
// equal is never chosen, so nothing divides by zero. The lock-on kind asks
// the segment to start at or before u and falls back to the first segment;
// the others take the first segment ending at or after u, else the last.
template <class TimeAt>
CameraCurveSegment ChooseCameraCurveSegment(uint32_t n, float u, TimeAt timeAt, bool bLockOn);

// The index of control key k (-1 .. 2 around the segment), held at the ends.
inline uint32_t CameraCurveControl(const CameraCurveSegment& segment, int k, uint32_t n)
{
    const int64_t j = static_cast<int64_t>(segment.i) + k;
    return static_cast<uint32_t>(j < 0 ? 0 : (j >= static_cast<int64_t>(n) ? n - 1 : j));
}

float ClampCameraCurveParameter(float u, float t0, float tLast);
float CameraCurveLocal(float u, float t0, float t1);

template <class TimeAt>
CameraCurveSegment ChooseCameraCurveSegment(uint32_t n, float u, TimeAt timeAt, bool bLockOn)
{
    CameraCurveSegment segment;
    if (n < 2)
        return segment;
    u = ClampCameraCurveParameter(u, timeAt(0), timeAt(n - 1));
    segment.i = bLockOn ? 0 : n - 2;
    for (uint32_t k = 0; k + 1 < n; ++k) {
        const float t0 = timeAt(k), t1 = timeAt(k + 1);
        if (t0 != t1 && u <= t1 && (!bLockOn || t0 <= u)) {
            segment.i = k;
            break;
        }
    }
    segment.s = CameraCurveLocal(u, timeAt(segment.i), timeAt(segment.i + 1));
    return segment;
}
