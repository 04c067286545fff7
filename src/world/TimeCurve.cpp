/*
 * Turns time points into a scale by linear interpolation, with a ramp from and to 1 at the ends.
 * The first Evaluate on a curve with points fixes its start, and later calls count from there.
 */
#include "world/TimeCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

TimeCurve::TimeCurve(std::vector<float2> points) : m_points(std::move(points))
{
    std::stable_sort(m_points.begin(), m_points.end(), [](const float2& a, const float2& b) { return a.x < b.x; });
    // The average gap between points: times 0, 1 and 4 give 2. Fewer than two points keep the
    // default of 1.
    if (m_points.size() >= 2)
        m_fSpacing = (m_points.back().x - m_points.front().x) / static_cast<float>(m_points.size() - 1);
}

bool TimeCurve::IsFinite() const noexcept
{
    return std::all_of(m_points.begin(), m_points.end(),
                       [](const float2& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

float TimeCurve::Evaluate(float fRealTime) const
{
    if (m_points.empty())
        return 1.0f;
    // A negative start means not anchored yet. This writes a mutable member in a const method, so
    // even const calls need ordering between threads.
    if (m_fStart < 0.0f)
        m_fStart = fRealTime;
    const float s = m_fSpacing;
    const float2& first = m_points.front();
    const float2& last = m_points.back();
    // Local time starts one spacing before the first point. With a first point at (10, 0.5),
    // spacing 2 and start 100, real time 101 gives u = 9, halfway up the ramp, and a scale of
    // 0.75.
    const float u = fRealTime - m_fStart + first.x - s;
    if (u < first.x - s || u > last.x + s)
        return 1.0f;
    // With a spacing of 0 the range check above has already returned for times off the points, so
    // neither ramp divides by zero.
    if (u < first.x)
        return 1.0f + (first.y - 1.0f) * (u - (first.x - s)) / s;
    if (u > last.x)
        return last.y + (1.0f - last.y) * (u - last.x) / s;
    for (size_t i = 1; i < m_points.size(); ++i) {
        const float2& p = m_points[i];
        if (std::fabs(p.x - u) <= std::numeric_limits<float>::epsilon())
            return p.y;
        if (p.x > u) {
            const float2& q = m_points[i - 1];
            const float fSpan = p.x - q.x;
            return fSpan > 0.0f ? q.y + (p.y - q.y) * (u - q.x) / fSpan : p.y;
        }
    }
    // Reached by a curve of one point at exactly that point's time, since the loop starts at the
    // second point.
    return last.y;
}
