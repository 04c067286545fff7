#pragma once
// Turns the imported subsets of one level into drawable subsets of a scene
// object: material, tangents, converted vertices and indices on the graphics
// card, textures, bones and the extra streams. Without a graphics API the
// subsets are still checked and described, with no device resources.

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/StringA.h"

#include <cstdint>

class CSceneObject;
class XLevel;
class XMesh;
class XSubset;
struct SceneObjectBuildInfo;
struct SceneObjectLevel;
struct SceneObjectSubset;

class SceneObjectSubsetBuilder {
public:
    static constexpr uint32_t kBufferAccess = 0x10200000;
    static constexpr uint32_t kIndexFormat32 = 42;

    SceneObjectSubsetBuilder(CSceneObject& object, XMesh& mesh, const ARRAY<float4x3>& worlds,
                             SceneObjectBuildInfo* pInfo)
        : m_object(object), m_mesh(mesh), m_worlds(worlds), m_pInfo(pInfo)
    {
    }

    // Builds subset nPosition of the level and lists it in the target level;
    // a subset the file describes inconsistently is refused with a log line.
    void Build(XLevel& level, uint32_t nPosition, SceneObjectLevel& target);

    // A texture name as the mesh wrote it, resolved against the mesh's folder
    // when the mesh lies outside the game data.
    StringA ResolveTextureName(const StringA& sName) const;

private:
    void BuildBones(const XSubset& subset, SceneObjectSubset& out) const;
    void BuildTextures(const XSubset& subset, SceneObjectSubset& out);
    void BuildIndices(const XSubset& subset, SceneObjectSubset& out);
    void BuildExtraStreams(const XSubset& subset, SceneObjectSubset& out);
    void Log(int nLine, const StringA& sText) const;

    CSceneObject& m_object;
    XMesh& m_mesh;
    const ARRAY<float4x3>& m_worlds;
    SceneObjectBuildInfo* m_pInfo;
};
