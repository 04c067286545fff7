// The fit of the projector's quadrilateral around the points where the view
// meets the displacement slab.
#include "water/SeaProjector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace seatrapezoid {

struct FitPoint {
    float2 d;         // relative to the eye
    float fForward;   // along F
    float fKey;       // distance from the axis on the set's own side
};

struct FitSet {
    std::array<FitPoint, kMaxSlabPoints> points;
    uint32_t count = 0;

    void Sort() { std::sort(points.begin(), points.begin() + count, [](auto& a, auto& b) { return a.fKey < b.fKey; }); }
};

float Cross(const float2& a, const float2& b) { return a.x * b.y - a.y * b.x; }

// The second point of a side line through a: the innermost of the set's near
// points (forward below mid) whose line from a keeps every near point of the
// set on the inner side or on it. Null when none qualifies.
const FitPoint* FindSideCandidate(const FitSet& set, const FitPoint& a, float mid)
{
    const FitPoint* pChosen = nullptr;
    for (uint32_t i = set.count; i-- > 0;) {
        const FitPoint& c = set.points[i];
        if (!(c.fForward < mid) || (c.d.x == a.d.x && c.d.y == a.d.y))
            continue;
        // In (forward, key) the outer side is that of growing key.
        const float2 dir(c.fForward - a.fForward, c.fKey - a.fKey);
        const float outer = Sign(dir.x);
        bool bInside = true;
        for (uint32_t j = 0; j < set.count && bInside; ++j) {
            const FitPoint& q = set.points[j];
            if (!(q.fForward < mid))
                continue;
            const float side = Cross(dir, float2(q.fForward - a.fForward, q.fKey - a.fKey));
            bInside = outer == 0.0f ? side == 0.0f : side * outer <= 0.0f;
        }
        if (bInside)
            pChosen = &c;
    }
    return pChosen;
}

// Where the line through p along dir meets the line through a and b.
bool Intersect(const float2& p, const float2& dir, const float2& a, const float2& b, float2& out)
{
    const float2 ab = b - a;
    const float den = Cross(ab, dir);
    if (den == 0.0f)
        return false;
    const float u = Cross(p - a, dir) / den;
    out = a + ab * u;
    return std::isfinite(out.x) && std::isfinite(out.y);
}

} // namespace seatrapezoid

bool FitSeaTrapezoid(const float2& vcEye, const float2* pPoints, uint32_t count)
{
    using namespace seatrapezoid;
    SEA_PROJECTOR& proj = SeaProjector();
    const float2 f = proj.vcForward[0];
    const float2 s = proj.vcForward[1];
    FitSet pos, neg;
    float2 nearPoint, farPoint;
    float fMin = 0.0f, fMax = 0.0f;
    for (uint32_t i = 0; i < std::min(count, kMaxSlabPoints); ++i) {
        const float2 d = pPoints[i] - vcEye;
        const float phi = Dot(f, d);
        const float sigma = Dot(s, d);
        if (i == 0 || phi < fMin) {
            fMin = phi;
            nearPoint = d;
        }
        if (i == 0 || phi > fMax) {
            fMax = phi;
            farPoint = d;
        }
        if (sigma >= 0.0f)
            pos.points[pos.count++] = {d, phi, sigma};
        else
            neg.points[neg.count++] = {d, phi, -sigma};
    }
    if (pos.count + neg.count == 0)
        return false;
    pos.Sort();
    neg.Sort();
    FitSet& empty = pos.count == 0 ? pos : neg;
    FitSet& full = pos.count == 0 ? neg : pos;
    if (empty.count == 0 && full.count > 2) {
        // Half of a one-sided view serves as the other side.
        const uint32_t half = full.count / 2;
        for (uint32_t i = 0; i < half; ++i) {
            empty.points[empty.count] = full.points[i];
            empty.points[empty.count++].fKey = -full.points[i].fKey;
        }
        std::copy(full.points.begin() + half, full.points.begin() + full.count, full.points.begin());
        full.count -= half;
        pos.Sort();
        neg.Sort();
    }

    const float mid = (fMin + fMax) * 0.5f;
    auto outermost = [](const FitSet& set, const FitSet& other) -> const FitPoint& {
        return set.count > 0 ? set.points[set.count - 1] : other.points[0];
    };
    const FitPoint& aNeg = outermost(neg, pos);
    const FitPoint& aPos = outermost(pos, neg);
    const FitPoint* cNeg = FindSideCandidate(neg, aNeg, mid);
    const FitPoint* cPos = FindSideCandidate(pos, aPos, mid);
    if (!cNeg && !cPos)
        return false;
    if (!cNeg)
        cNeg = cPos;
    if (!cPos)
        cPos = cNeg;

    float2* c = proj.vcCorners;
    if (!Intersect(farPoint, s, aNeg.d, cNeg->d, c[0]) || !Intersect(nearPoint, s, aNeg.d, cNeg->d, c[1]) ||
        !Intersect(nearPoint, s, aPos.d, cPos->d, c[2]) || !Intersect(farPoint, s, aPos.d, cPos->d, c[3]))
        return false;
    for (uint32_t i = 0; i < 4; ++i)
        c[i] += vcEye;
    return true;
}
