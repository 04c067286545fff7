#pragma once
// A walking route over a path map: its points in walking order. Whoever is
// handed a route holds it until it releases it; an auto-delete route goes
// with its last holder.
#include "crew/ROUTE_POINT.h"

#include <cstdint>
#include <vector>

class CPathMap;

class CRoute {
public:
    CRoute(CPathMap* pMap, const StringA& sName);

    // The node's point: name, index, kind, position and direction.
    ROUTE_POINT MakePoint(int32_t nNode) const;
    // Gives every plain point the horizontal tangent the walker arrives along.
    void PrepareTangents(const float2& vcFacing, const float2& vcStart);
    // A corner just before the post (or just after it) that the walker can
    // cut is dropped or moved onto the line to the post.
    void TrimBeforeStation();
    void TrimAfterStation();
    void ErasePoint(size_t nIndex);

    void AddHolder() noexcept { ++m_nHolders; }
    // One holder fewer; an auto-delete route is deleted with its last. The
    // count left.
    int32_t Release();
    int32_t GetHolders() const noexcept { return m_nHolders; }
    void SetAutoDelete(bool bAuto) noexcept { m_bAutoDelete = bAuto ? 1 : 0; }
    bool IsAutoDelete() const noexcept { return m_bAutoDelete != 0; }

    std::vector<ROUTE_POINT>& Points() noexcept { return m_points; }
    const std::vector<ROUTE_POINT>& Points() const noexcept { return m_points; }
    const StringA& GetName() const noexcept { return m_sName; }
    void SetName(const StringA& sName) { m_sName = sName; }
    CPathMap* GetPathMap() const noexcept { return m_pMap; }

private:
    ~CRoute() = default;
    friend class CPathMap;
    // T the post's point, R and Q the two before it (or after it).
    static bool TrimCorner(const ROUTE_POINT& t, ROUTE_POINT& r, const ROUTE_POINT& q);

    std::vector<ROUTE_POINT> m_points;
    StringA m_sName;
    CPathMap* m_pMap = nullptr;
    int32_t m_nHolders = 0;
    int32_t m_bAutoDelete = 0;
};
