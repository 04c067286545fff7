#pragma once
#include "edax/EdaxStruct.h"
#include "scene/SceneObjectSubset.h"

#include "core/AABB.h"
#include "core/Array.h"
#include "core/StringA.h"

#include <cstdint>
#include <vector>

class XMesh;

// One animation of a flag mesh: the blend-shape indices of each key that
// names at least one blend shape, in key order.
struct FlagAnimationSet {
    StringA sName;
    // The last key's time over the animation's rate; 0 for a rate of 0.001 or less.
    float fDuration = 0.0f;
    std::vector<std::vector<uint32_t>> aFrames;
};

// What every flag of one description shares: the wind levels, the flag mesh
// as a base vertex stream, 16-bit indices and one 24-byte stream per blend
// shape, drawn with the "flagbs" material, and the animation sets.
class CFlagSharedAnimationData : public EdaxStruct {
public:
    static constexpr const char* kLogSource = "SPRINGS/Flag";
    static constexpr const char* kFolder = "/SPRINGS/FLAGVQ/";
    static constexpr const char* kMaterial = "flagbs";
    static constexpr uint32_t kBlendShapeStride = 24;
    // 16-bit indices reach this many vertices.
    static constexpr uint32_t kMaxVertices = 65536;

    // One wind level, calmest first.
    class CFlagLevel : public EdaxStruct {
    public:
        void Transfer(EdaxArchive& ar) override;

        StringA level_ani_float;
        float level_low = 0.0f;
        float level_hi = 0.0f;
        float level_ani_speed = 0.0f;
        int level_ani_autodir = 0;
    };

    void Transfer(EdaxArchive& ar) override;

    // Reads the description "/SPRINGS/FLAGVQ/" + name, then its mesh; false
    // when the mesh cannot be loaded or is refused (the levels stay).
    bool Load(const StringA& sName);
    // The mesh steps of Load over a mesh already read.
    bool LoadMesh(const XMesh& mesh);

    // The set of that name, case ignored; -1 when none.
    int FindSet(const StringA& sName) const;
    bool HasMesh() const noexcept { return m_bHasMesh; }

    ARRAY<CFlagLevel> m_aLevels;
    int32_t m_nBlendShapeWeights = 0;
    int32_t m_nBaseStreams = 0;
    StringA mesh;
    // The base vertices grown by every blend shape: the flags' visibility box.
    AABB m_meshBounds{};
    // Triangle list of the base vertices; m_aStreams holds the base stream,
    // m_aBlendShapeStreams one stream per blend shape.
    SceneObjectSubset m_drawRecord;
    // Zero changes for every base vertex: bound in blend slots that have no
    // shape, so the base mesh is drawn as it is.
    VertexStreamSlot m_restStream;
    std::vector<FlagAnimationSet> m_aSets;

private:
    void Refuse(int nLine, const StringA& sWhy) const;
    bool BuildBase(const XMesh& mesh);
    bool BuildBlendShapes(const XMesh& mesh, std::vector<StringA>& aNames);
    void BuildSets(const XMesh& mesh, const std::vector<StringA>& aNames);

    bool m_bHasMesh = false;
    StringA m_sMeshPath;
};
