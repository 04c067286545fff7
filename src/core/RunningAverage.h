#pragma once
// Moving averages over a window of the last N samples. The running sum makes
// a sample O(1); it is rebuilt from the samples once per window so rounding
// never accumulates.

#include "core/Array.h"
#include "core/Vector.h"

#include <cmath>
#include <cstdint>

namespace averagedetail {
inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(const float2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool IsFinite(const float3& v) { return IsValidFloat3(v); }
} // namespace averagedetail

template <class T>
class MovingAverageT {
public:
    // Sets the window to n samples and starts over. A window of 0 ignores samples.
    void SetSize(uint32_t n)
    {
        m_aSamples.SetSize(n, false);
        for (uint32_t i = 0; i < n; ++i)
            m_aSamples[i] = T{};
        Reset();
    }

    uint32_t GetSize() const { return m_aSamples.GetSize(); }

    // Starts over with the same window; the sum goes with the position, so
    // samples from before the reset never reach the new average.
    void Reset()
    {
        m_bFilled = false;
        m_dwPosition = 0;
        m_Sum = T{};
    }

    void AddSample(const T& s)
    {
        const uint32_t n = m_aSamples.GetSize();
        if (n == 0)
            return;
        if (m_bFilled)
            m_Sum -= m_aSamples[m_dwPosition];
        m_aSamples[m_dwPosition] = s;
        if (++m_dwPosition < n) {
            m_Sum += s;
            // A NaN or infinity would otherwise stay in the sum after its
            // sample has left the window.
            if (!averagedetail::IsFinite(m_Sum))
                Recompute();
        } else {
            m_dwPosition = 0;
            m_bFilled = true;
            Recompute();
        }
    }

    void Push(const T& s) { AddSample(s); }

    // The mean of the samples in the window; zero before the first sample.
    T GetAverage() const
    {
        const uint32_t count = SampleCount();
        if (count == 0)
            return T{};
        return m_Sum * SafeReciprocal(static_cast<float>(count));
    }

    bool IsFilled() const { return m_bFilled; }
    uint32_t GetPosition() const { return m_dwPosition; }
    const T& GetSum() const { return m_Sum; }

private:
    uint32_t SampleCount() const { return m_bFilled ? m_aSamples.GetSize() : m_dwPosition; }

    void Recompute()
    {
        m_Sum = T{};
        const uint32_t count = SampleCount();
        for (uint32_t i = 0; i < count; ++i)
            m_Sum += m_aSamples[i];
    }

    ARRAY<T> m_aSamples;
    bool m_bFilled = false;
    uint32_t m_dwPosition = 0;
    T m_Sum{};
};

using RunningAverage = MovingAverageT<float>;
using RunningAverage2 = MovingAverageT<float2>;
using MovingAverage3 = MovingAverageT<float3>;
