#pragma once
// Shared rules of the wake trails' point lists: the pool's trimming of the
// oldest points and the access the rules need, for the engine's LIST and for
// any std:: sequence with a front (so the rules can be measured on both).
#include "core/List.h"
#include "core/Vector.h"

#include <cstdint>

namespace waketrails {

template <class T>
uint32_t Count(const LIST<T>& points) noexcept
{
    return points.GetSize();
}
template <class T>
const T& Oldest(const LIST<T>& points, uint32_t i) noexcept
{
    return i == 0 ? points.GetHead()->value : points.GetHead()->pNext->value;
}
template <class T>
void DropOldest(LIST<T>& points) noexcept
{
    points.Erase(points.GetHead());
}

template <class Seq>
uint32_t Count(const Seq& points) noexcept
{
    return uint32_t(points.size());
}
template <class Seq>
const typename Seq::value_type& Oldest(const Seq& points, uint32_t i) noexcept
{
    return points[i];
}
template <class Seq>
void DropOldest(Seq& points)
{
    points.pop_front();
}

// Drops the oldest point while two remain, the second-oldest has lived its
// lifetime (or the trail holds more than dwCap points, 0 for no cap), and the
// trail is let go or keeps more than three points. The length of every
// dropped segment is added to fScroll so the texture does not jump.
template <class Points>
void TrimOldest(Points& points, float fLifetime, float fNow, bool bReleased, uint32_t dwCap, float& fScroll)
{
    while (Count(points) >= 2) {
        const auto& p0 = Oldest(points, 0);
        const auto& p1 = Oldest(points, 1);
        const bool bOld = fNow - p1.fTime >= fLifetime || (dwCap != 0 && Count(points) > dwCap);
        if (!bOld || !(bReleased || Count(points) > 3))
            return;
        fScroll += Length(p1.vcPos - p0.vcPos);
        DropOldest(points);
    }
}

} // namespace waketrails
