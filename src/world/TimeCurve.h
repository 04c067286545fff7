#pragma once
#include "core/Vector.h"

#include <vector>

// A time-scale curve of a scene root: points (game time, scale) sorted by
// time. Its local time is anchored at the real time of its first
// evaluation; it eases in from scale 1 over one spacing before its first
// point and back to 1 over one spacing after its last.
class TimeCurve {
public:
    TimeCurve() = default;
    // Sorts the points by time.
    explicit TimeCurve(std::vector<float2> points);

    // Whether every time and value is a finite number.
    bool IsFinite() const noexcept;
    // The scale at a real time; 1 outside the curve and without points.
    float Evaluate(float fRealTime) const;

    bool IsEmpty() const noexcept { return m_points.empty(); }
    float GetFirstTime() const noexcept { return m_points.empty() ? -1.0f : m_points.front().x; }
    // The last point's time plus the spacing; -1 without points.
    float GetEndTime() const noexcept { return m_points.empty() ? -1.0f : m_points.back().x + m_fSpacing; }
    float GetSpacing() const noexcept { return m_fSpacing; }
    const std::vector<float2>& GetPoints() const noexcept { return m_points; }

private:
    std::vector<float2> m_points;
    float m_fSpacing = 1.0f;
    mutable float m_fStart = -1.0f;
};
