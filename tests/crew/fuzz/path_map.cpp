// Arbitrary text as a deck's waypoint list, one waypoint a line as
// "name|kind|link,link,...", the node positions drawn from the bytes: the
// map is built (self-links, repeated and unknown names, long link lists,
// parts no route reaches), asked for routes between its nodes and split;
// ASan and UBSan catch what goes wrong.
#include "core/Logger.h"
#include "crew/CPathMap.h"
#include "scene/XWaypoint.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Splits with getline, so empty fields in the middle are kept but one after a final separator is
// lost: "a||b" gives "a", "" and "b", while "a|" gives just "a". An empty line gives no fields at
// all, so callers must check the size before indexing.
std::vector<std::string> Fields(const std::string& line, char cSeparator)
{
    std::vector<std::string> out;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, cSeparator))
        out.push_back(field);
    return out;
}

void Release(CRoute* pRoute)
{
    if (pRoute)
        pRoute->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(5);
        return true;
    }();
    (void)s_bQuiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    PathMeshNodes mesh;
    ARRAY<XWaypoint> waypoints;
    std::stringstream lines(text);
    std::string line;
    uint32_t n = 0;
    // Takes at most 256 waypoints, which bounds the quadratic work a long input could cause;
    // further lines are ignored.
    while (std::getline(lines, line) && n < 256) {
        const std::vector<std::string> fields = Fields(line, '|');
        const std::string sName = fields.empty() ? std::string() : fields[0];
        mesh.names.Add(StringA(sName.c_str()));
        float4x3 mx = float4x3::Identity();
        // Wraps round the line, so short lines still give three values, and an empty line gives
        // zeros. For "ab" as the first line the bytes are 97, 98, 97, and the position is (9.7,
        // 0.98, -2.3). The offset of -12 puts z on both sides of zero.
        const auto byte = [&](size_t i) { return float(uint8_t(line.empty() ? 0 : line[i % line.size()])); };
        mx.SetTranslation({byte(n) * 0.1f, byte(n + 1) * 0.01f, byte(n + 2) * 0.1f - 12.0f});
        mesh.transforms.Add(mx);
        XWaypoint& w = *waypoints.AddNew();
        w.m_sName = sName.c_str();
        if (fields.size() > 1)
            w.m_sType = fields[1].c_str();
        if (fields.size() > 2)
            for (const std::string& sLink : Fields(fields[2], ','))
                w.m_aLinks.Add(StringA(sLink.c_str()));
        ++n;
    }
    CPathMap map(&waypoints, mesh);
    // Runs one step past both ends on purpose. With n = 4 the first query pairs -1 with 4 and the
    // last pairs 4 with -1, so bad indices are tried as start and as goal.
    for (int32_t i = -1; i <= int32_t(n); ++i) {
        Release(map.FindRoute(i, int32_t(n) - 1 - i));
        Release(map.FindRouteToNearest(i, ROUTE_POINT::kLockable));
        Release(map.FindRouteFromBelowDeck(i));
        if (CRoute* pRoute = map.FindRoute(0, i)) {
            pRoute->PrepareTangents({0.0f, 1.0f}, {0.0f, 0.0f});
            pRoute->TrimBeforeStation();
            pRoute->TrimAfterStation();
            pRoute->Release();
        }
    }
    (void)map.FindNearestNode({1.0f, 0.5f, 0.0f});
    (void)map.FindRandomNode(ROUTE_POINT::kDoorOrHatch);
    // Each half is then asked for a locker under the whole map's indices, whether or not that node
    // fell into it.
    auto halves = map.Split(0.0f);
    for (const auto* pHalf : {halves.first.get(), halves.second.get()})
        for (int32_t i = 0; i < int32_t(n); ++i)
            if (CLocker* pLocker = pHalf->GetNodeLocker(i))
                pLocker->Release();
    // The second half must go on finding routes after the first is gone, so it may not lean on
    // anything the first one owned.
    halves.first.reset();
    for (int32_t i = 0; i < int32_t(n); ++i)
        Release(halves.second->FindRoute(i, 0));
    return 0;
}
