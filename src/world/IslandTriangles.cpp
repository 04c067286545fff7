/*
 * Keeps one process-wide list of islands and their mesh subsets, looked up by object pointer.
 * Registering an island again replaces its entry in place, so the list order stays. The pointers
 * are not owned, so an island's entry should be removed before the island is destroyed.
 */
#include "world/IslandTriangles.h"

#include <algorithm>
#include <utility>

namespace {

std::vector<IslandTriangleSource>& Sources()
{
    static std::vector<IslandTriangleSource> s_sources;
    return s_sources;
}

// Finds the entry or appends an empty one. The reference points into the vector, so use it before
// anything else is added or removed.
IslandTriangleSource& EntryFor(const CAbstract3DObject* pIsland)
{
    auto& sources = Sources();
    const auto it = std::find_if(sources.begin(), sources.end(),
                                 [pIsland](const IslandTriangleSource& s) { return s.pIsland == pIsland; });
    if (it != sources.end())
        return *it;
    sources.push_back(IslandTriangleSource{pIsland, false, {}});
    return sources.back();
}

} // namespace

void IslandTriangles::Register(const CAbstract3DObject* pIsland, std::vector<IslandMeshSubset> subsets)
{
    if (!pIsland)
        return;
    IslandTriangleSource& entry = EntryFor(pIsland);
    entry.bHasMesh = true;
    entry.subsets = std::move(subsets);
}

void IslandTriangles::RegisterWithoutMesh(const CAbstract3DObject* pIsland)
{
    if (!pIsland)
        return;
    IslandTriangleSource& entry = EntryFor(pIsland);
    entry.bHasMesh = false;
    entry.subsets.clear();
}

void IslandTriangles::Unregister(const CAbstract3DObject* pIsland)
{
    auto& sources = Sources();
    std::erase_if(sources, [pIsland](const IslandTriangleSource& s) { return s.pIsland == pIsland; });
}

const std::vector<IslandTriangleSource>& IslandTriangles::GetList()
{
    return Sources();
}

void IslandTriangles::Clear()
{
    Sources().clear();
}
