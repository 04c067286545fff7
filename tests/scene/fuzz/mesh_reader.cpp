// Reads arbitrary bytes as a mesh file and builds its scene object (no
// graphics API: the subsets are checked and described without buffers).
// The seed is a mesh made here (see FuzzSeedPatch.h).
#include "scene/CSceneObject.h"
#include "scene/LevelKinds.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"

#include "core/Logger.h"

#include "FuzzSeedPatch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Fills a small mesh with at least one entry in many of its lists and saves it, so that the seed
// bytes reach the reader's nested parts: level, subset, stream, hierarchy, animation, land tree
// and waypoint. Each run loads its input combined with that seed. Only a mesh that loads is saved
// again and made into a scene object, after which the scene object registry is emptied.
std::vector<uint8_t> MakeMeshReaderSeed()
{
    XMesh mesh;
    XLevel& level = *mesh.m_aLevels.AddNew();
    level.m_sName = "MAIN";
    XSubset& subset = *level.m_aSubsets.AddNew();
    subset.m_sName = "hull";
    subset.m_aTextures.Add(StringA("a.dds"));
    subset.m_nVertexCount = 3;
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    stream.AddElement(XVertexStream::Position, 0, XVertexStream::Float3, 12);
    // Three vertices with one 12-byte Float3 position each need 3 * 12 = 36 bytes, in step with
    // m_nVertexCount and the indices 0 to 2.
    stream.m_aData.SetSize(36);
    std::memset(stream.m_aData.GetData(), 0, 36);
    for (uint32_t i = 0; i < 3; ++i)
        subset.m_aIndices.Add(i);
    subset.m_PrtInfo.m_dwFlags = 4;
    subset.m_sNodeName = "x";
    subset.m_aBoneNames.Add(StringA("x"));
    level.m_aLods.AddNew()->m_sName = "Default";
    level.m_CollisionSurface.m_aTree.AddNew();
    level.m_CollisionSurface.m_aSubsetNames.Add(StringA("hull"));
    mesh.m_Hierarchy.m_aChildren.AddNew()->m_aChildren.AddNew()->m_sName = "x";
    XAnimation& anim = *mesh.m_aAnimations.AddNew();
    anim.m_aKeys.AddNew()->m_aTransforms.AddNew()->m_sName = "x";
    anim.m_aBlendShapeKeys.AddNew()->m_aTargets.AddNew();
    mesh.m_PhysicsLevel.m_aIndices.Add(1u);
    mesh.m_LandData.m_bHasLand = 1;
    mesh.m_LandData.m_pFirstTree = std::make_unique<LANDCIRCLENODE>();
    mesh.m_LandData.m_pFirstTree->m_pChild0 = std::make_unique<LANDCIRCLENODE>();
    mesh.m_LandData.m_pFirstTree->m_pChild0->m_bLeaf = 1;
    mesh.m_aWaypoints.AddNew()->m_aLinks.Add(StringA("y"));
    std::vector<uint8_t> bytes;
    mesh.SaveToMemory(bytes);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser runs once, so both level kinds are registered before the first load
    // and the seed is not rebuilt for later inputs.
    static const std::vector<uint8_t> s_seed = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        RegisterLevelKind("MAIN", 0x0F);
        RegisterLevelKind("REFLECT", 0xF0);
        return MakeMeshReaderSeed();
    }();
    const std::vector<uint8_t> input = PatchedFuzzInput(data, size, s_seed);
    XMesh mesh;
    if (mesh.LoadFromMemory(input.data(), input.size(), "fuzz")) {
        // What was read must write again.
        std::vector<uint8_t> again;
        mesh.SaveToMemory(again);
        SceneObjectBuildInfo info;
        // The size test must come first, since data[1] exists only from two bytes up. The low bit
        // of that byte sets the flag: 0x01 passes true, 0x02 passes false.
        CSceneObject::Create(mesh, &info, size > 1 && (data[1] & 1));
        // The same process goes on to further inputs, so the registry is emptied between them.
        ClearSceneObjectRegistry();
    }
    return 0;
}
