// Reads arbitrary bytes as a land piece's mesh and builds the land's layers,
// collision tree and ground trees from it; the seed is a piece of every
// layer (see FuzzSeedPatch.h). Whatever the bytes, every range stays within
// its layer and every face in the trees came from a whole index group.
#include "../../scene/fuzz/FuzzSeedPatch.h"
#include "../LandPieceSupport.h"

#include "core/Logger.h"
#include "environment/LandMesh.h"
#include "scene/XMesh.h"

#include <cstdlib>
#include <cstring>

namespace {

XSubset SeedSubset(const char* pszLayer, float y)
{
    return landtest::LandTriangles(pszLayer, {{0, y, 0, 0, 0}, {0, y, 8, 0, 1}, {8, y, 0, 1, 0}});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> s_seed = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        XMesh mesh;
        XLevel& main = *mesh.m_aLevels.AddNew();
        main.m_sName = "MAIN";
        for (const char* pszLayer : {"TOP", "MID", "SHORE", "BOTTOM", "FOAM", "rock"})
            main.m_aSubsets.Add(SeedSubset(pszLayer, 1.0f));
        XLevel& coll = *mesh.m_aLevels.AddNew();
        coll.m_sName = "COLL";
        coll.m_aSubsets.Add(SeedSubset("coll", 1.0f));
        std::vector<uint8_t> bytes;
        mesh.SaveToMemory(bytes);
        return bytes;
    }();
    const std::vector<uint8_t> input = PatchedFuzzInput(data, size, s_seed);
    std::vector<std::unique_ptr<XMesh>> meshes;
    meshes.push_back(std::make_unique<XMesh>());
    meshes.back()->LoadFromMemory(input.data(), input.size(), "fuzz");
    CLandMesh::BuildOptions options;
    options.bKeepTexCoordTrees = true;
    CLandMesh land(std::move(meshes), options);
    for (const CLandMesh::LandPiece& piece : land.GetPieces()) {
        for (uint32_t nLayer = 0; nLayer < CLandMesh::kLayerCount; ++nLayer) {
            const CLandMesh::LandLayerRange& range = piece.aRanges[nLayer];
            const CLandMesh::LandLayer& layer = land.GetLayer(nLayer);
            if (uint64_t(range.dwBaseVertex) + range.dwVertexCount > layer.nVertices ||
                range.dwTriangleCount > layer.nTriangles)
                std::abort();
        }
        if (piece.pPositionTree) {
            piece.pPositionTree->FindFace({2, 2});
            for (const LANDFACE* pFace : piece.pPositionTree->m_aFaces)
                if (pFace->m_Vertex0.m_dwData == 0xFFFFFFFFu)
                    std::abort();
        }
        if (piece.pCollision)
            piece.pCollision->IntersectSphere({2, 1, 2}, 3.0f, 9.0f);
    }
    return 0;
}
