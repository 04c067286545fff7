#pragma once
#include "core/Array.h"
#include "core/RefPtr.h"

#include <cstdint>

// An animated sequence of frames (normal or height maps): the frames in
// order and the time of one cycle through all of them.
template <class T>
struct FrameSequence {
    ARRAY<RefPtr<T>> aFrames;
    float fPeriod = 1.0f;
};

// The frame shown at time t of a sequence of dwCount frames: the fractional
// part of |t / period| (in extended precision) times the count; bNext gives
// the frame after it, wrapping to 0. A period of 0, a time or period that is
// not finite, or no frames at all answer frame 0.
uint32_t SequenceFrameIndex(uint32_t dwCount, float fPeriod, double t, bool bNext) noexcept;

// A new reference to the current frame at time t, or to the one after it;
// empty without frames.
template <class T>
RefPtr<T> SequenceFrameAt(const FrameSequence<T>& seq, double t, bool bNext)
{
    const uint32_t n = seq.aFrames.GetSize();
    if (n == 0)
        return RefPtr<T>();
    return seq.aFrames[SequenceFrameIndex(n, seq.fPeriod, t, bNext)];
}

template <class T>
RefPtr<T> SequenceFrame(const FrameSequence<T>& seq, double t)
{
    return SequenceFrameAt(seq, t, false);
}

template <class T>
RefPtr<T> SequenceNextFrame(const FrameSequence<T>& seq, double t)
{
    return SequenceFrameAt(seq, t, true);
}
