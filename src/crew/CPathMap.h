#pragma once
// The walk graph of a vessel's decks. Its nodes are the nodes of the crew's
// path-map mesh; the mesh file's waypoint records give them their kinds
// (doors, hatches, ladders, stairs, diving rails and points) and links.
// Passages one person uses at a time share a locker per passage. Routes are
// shortest paths with the points where the walker passes a door or hatch,
// climbs or takes stairs, and enters or leaves a post.
#include "crew/CLocker.h"
#include "crew/CRoute.h"

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"

#include <memory>
#include <utility>
#include <vector>

class CTeamSlot;
class XWaypoint;

struct PATH_EDGE {
    int32_t target = -1;
    float cost = 0.0f;
};

struct PATH_NODE {
    int32_t index = -1;
    StringA name;
    uint32_t kind = ROUTE_POINT::kPlain;
    std::vector<PATH_EDGE> edges;
    // The passage's locker; the maps that hold the node own it.
    CLocker* locker = nullptr;
    // Where the node stands in the path-map mesh's frame: position in the
    // translation row, direction in the third row.
    float4x3 transform = float4x3::Identity();
};

// The nodes of a path-map mesh: their names and transforms, by index.
struct PathMeshNodes {
    ARRAY<StringA> names;
    ARRAY<float4x3> transforms;
};

class CPathMap {
public:
    static constexpr const char* kLogSource = "OBJECTS/human/PathManager";
    static constexpr float kUnreached = 3.4e38f;
    // What one person waiting at a busy passage adds to its cost.
    static constexpr float kWaitCost = 10.0f;
    // Below deck a person walks between two doors of different passages at this cost per metre.
    static constexpr float kBelowDeckFactor = 5.0f;

    CPathMap() = default;
    // Without waypoints every node stays a plain node without edges.
    CPathMap(const ARRAY<XWaypoint>* pWaypoints, const PathMeshNodes& mesh);
    ~CPathMap();
    CPathMap(const CPathMap&) = delete;
    CPathMap& operator=(const CPathMap&) = delete;

    // ---- nodes ----
    uint32_t GetNodeCount() const noexcept { return uint32_t(m_nodes.size()); }
    bool IsValidNode(int32_t n) const noexcept { return n >= 0 && size_t(n) < m_nodes.size() && m_nodes[size_t(n)]; }
    const PATH_NODE* GetNode(int32_t n) const noexcept { return IsValidNode(n) ? m_nodes[size_t(n)].get() : nullptr; }
    uint32_t GetNodeKind(int32_t n) const noexcept { return IsValidNode(n) ? m_nodes[size_t(n)]->kind : 0; }
    CLocker* GetNodeLocker(int32_t n) const noexcept { return IsValidNode(n) ? m_nodes[size_t(n)]->locker : nullptr; }
    float4x3 GetNodeTransform(int32_t n) const;
    float3 GetNodePosition(int32_t n) const { return GetNodeTransform(n).Translation(); }
    float3 GetNodeDirection(int32_t n) const { return GetNodeTransform(n).Row(2); }
    size_t GetLockerCount() const noexcept { return m_lockers.size(); }

    // A node within 1.5 of the height and 5 m across; -1 when none.
    int32_t FindNearestNode(const float3& vcAt) const;
    int32_t FindRandomNode(uint32_t dwMask) const;
    int32_t FindNodeByName(const StringA& sName) const;

    // ---- routes (each new, held once and deleted with its last holder) ----
    CRoute* FindRoute(int32_t nFrom, int32_t nTo);
    CRoute* FindRouteToNearest(int32_t nFrom, uint32_t dwMask);
    // From the nearest door or hatch (below deck) to the node.
    CRoute* FindRouteFromBelowDeck(int32_t nTo);
    CRoute* MakeEmptyRoute(const StringA& sName);
    CRoute* FindRouteToStation(int32_t nFrom, CTeamSlot& slot);
    CRoute* FindRouteFromBelowDeckToStation(CTeamSlot& slot);
    CRoute* FindRouteFromStation(CTeamSlot& slot, int32_t nTo);
    CRoute* FindRouteBetweenStations(CTeamSlot& from, CTeamSlot& to);

    // The nodes at or beyond the z threshold go to the first map, the others
    // to the second; a passage on both sides is shared by both.
    std::pair<std::unique_ptr<CPathMap>, std::unique_ptr<CPathMap>> Split(float fThreshold);

    // ---- the search (public for tests and benchmarks) ----
    // With bByKind the search stops at the first node whose kind meets the
    // target mask, else at the target node (-1: none).
    void FindShortestPaths(int32_t nSource, int32_t nTarget, bool bByKind);
    float GetDistance(int32_t n) const { return m_distance[size_t(n)]; }
    int32_t GetPredecessor(int32_t n) const { return m_predecessor[size_t(n)]; }
    bool IsSettled(int32_t n) const { return m_settled[size_t(n)] != 0; }

private:
    void GroupLockers();
    void AddBelowDeckEdges();
    void PruneEdges();
    CRoute* NewRoute(const StringA& sName);
    void BuildRoute(CRoute& route, int32_t nTarget) const;
    void AddPassagePoints(CRoute& route) const;
    // The settled node of the kind with the smallest distance; -1 when none.
    int32_t NearestSettled(uint32_t dwMask) const;
    StringA RouteName(int32_t nFrom, int32_t nTo) const;

    std::vector<std::unique_ptr<PATH_NODE>> m_nodes;
    std::vector<std::shared_ptr<CLocker>> m_lockers;
    std::vector<float> m_distance;
    std::vector<int32_t> m_predecessor;
    std::vector<uint8_t> m_settled;
};
