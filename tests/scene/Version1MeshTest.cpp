/*
 * Builds version-1 mesh files in memory, loads them with XMesh::LoadFromMemory and checks what
 * comes out. SubsetBytes makes the bytes of one subset, Version1File wraps them in a level, a
 * hierarchy and an animation, and the tests vary the subset or damage the finished bytes. They
 * cover the vertex layout, colour handling, default values and the refusal of bad files, partly
 * through the log that the fixture captures.
 */
#include "scene/CSceneObject.h"
#include "scene/SceneObjectRegistry.h"
#include "scene/XMesh.h"

#include "SceneTestSupport.h"
#include "Version1Writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace scenetest {
namespace {

// One level "MAIN" holding the given subsets' bytes, a root with one child
// and one animation of one key.
std::vector<uint8_t> Version1File(const std::vector<std::vector<uint8_t>>& subsets)
{
    // The writer begins with the 4-byte header, so the level count lands at offset 4, where a
    // later test overwrites it.
    Version1Writer w;
    w.U32(1).Str("MAIN").U32(uint32_t(subsets.size()));
    for (const auto& s : subsets)
        w.Raw(s.data(), s.size());
    w.Str("root").U32(1).Str("hull_node").U32(0);
    w.U32(1).Str("Default").Str("take").U32(1).F32(0.5f).U32(1).Str("ns:hull_node");
    // Elements 0, 5, 10 and 15 get 1, which makes a 4x4 identity matrix.
    for (int i = 0; i < 16; ++i)
        w.F32(i % 5 == 0 ? 1.0f : 0.0f);
    return w.bytes;
}

std::vector<uint8_t> SubsetBytes(const char* pszMaterial, uint32_t v, uint32_t t, uint32_t w)
{
    Version1Writer writer;
    // Drops the header a new writer starts with, since these bytes go into the middle of a file.
    writer.bytes.clear();
    writer.Subset(pszMaterial, v, t, w);
    return writer.bytes;
}

class Version1MeshTest : public SceneFixture {};

TEST_F(Version1MeshTest, SubsetsBecomeOneStreamBuiltFieldByField)
{
    struct Case {
        uint32_t weights, pairs;
        uint16_t stride;
    };
    // A vertex takes 32 bytes, plus 8 per pair and, when there are weights, 4 per weight and 4 for
    // the packed bone indices. For 4 weights and 1 pair that is 32 + 8 + 16 + 4 = 60.
    for (const Case& c : {Case{0, 0, 32}, Case{0, 2, 48}, Case{4, 1, 60}, Case{1, 1, 48}, Case{2, 0, 44}}) {
        const std::vector<uint8_t> file = Version1File({SubsetBytes("steel_rusty", 3, c.pairs, c.weights)});
        XMesh mesh;
        ASSERT_TRUE(mesh.LoadFromMemory(file.data(), file.size(), "v1")) << c.weights << " " << c.pairs;
        const XSubset& subset = mesh.m_aLevels[0].m_aSubsets[0];
        const XVertexStream& stream = subset.m_aStreams[0];
        EXPECT_EQ(stream.m_wStride, c.stride) << c.weights << " " << c.pairs;
        EXPECT_EQ(stream.m_aData.GetSize(), 3u * c.stride);
        EXPECT_EQ(stream.FindElementOffset(XVertexStream::BlendWeight, 0) >= 0, c.weights > 0);
        EXPECT_EQ(stream.FindElementOffset(XVertexStream::BlendIndices, 0) >= 0, c.weights > 0);
        uint32_t colour;
        // Reads the first colour of vertex 1, which follows 24 bytes of position and normal. Its
        // source (1.5, 0.5, -0.2, 1.0) is clamped to 0..1, and 0.5 becomes 0x7F because 127.5 is
        // cut to 127, giving alpha FF, red FF, green 7F and blue 00.
        std::memcpy(&colour, stream.m_aData.GetData() + stream.m_wStride + 24, 4);
        EXPECT_EQ(colour, 0xFFFF7F00u);
        // The file says "steel_rusty"; the part from the underscore on is dropped.
        EXPECT_EQ(subset.m_sMaterial, "steel");
        EXPECT_EQ(subset.m_sNodeName, "hull_node");
        EXPECT_EQ(subset.m_sName, "");
        EXPECT_EQ(subset.nWeightsPerVertex, c.weights);
        EXPECT_EQ(subset.m_aTextures[0], "hull.tga");
        EXPECT_EQ(subset.m_aBoneNames[1], "bone1");
        EXPECT_EQ(subset.m_aIndices.GetSize(), 3u);
        // The power is the last of the 17 floats, 0 to 16, that open a subset.
        EXPECT_EQ(subset.m_Material.Power, 16.0f);
        if (c.weights == 4) {
            // The bone indices 5, 6, 7, 8 fill the last 4 bytes of the vertex, the first one
            // lowest. The weights start at 40, after the 32 fixed bytes and one pair, and the
            // fourth is 0.1 * 4.
            uint32_t packed;
            std::memcpy(&packed, stream.m_aData.GetData() + stream.m_wStride - 4, 4);
            EXPECT_EQ(packed, 0x08070605u);
            float weight;
            std::memcpy(&weight, stream.m_aData.GetData() + 40 + 12, 4);
            EXPECT_FLOAT_EQ(weight, 0.4f);
        }
    }
    EXPECT_TRUE(m_log.Contains("File v1 has old version, trying to import in new format"));
}

TEST_F(Version1MeshTest, NotANumberInAColourCountsAsZero)
{
    // The first colour of each vertex is (1.5, 0.5, -0.2, 1.0); one component
    // of the first vertex's becomes NaN.
    struct Case {
        int component;
        uint32_t colour;
    };
    // Component 2 is left out: its -0.2 already becomes 0, so a NaN there would not change the
    // colour.
    for (const Case& c : {Case{0, 0xFF007F00u}, Case{1, 0xFFFF0000u}, Case{3, 0x00FF7F00u}}) {
        std::vector<uint8_t> file = Version1File({SubsetBytes("steel", 3, 0, 0)});
        const float fFirst = 1.5f;
        // The first 1.5f in the file is the red of vertex 0, because the material floats before it
        // are whole numbers.
        const auto it = std::search(file.begin(), file.end(), reinterpret_cast<const uint8_t*>(&fFirst),
                                    reinterpret_cast<const uint8_t*>(&fFirst) + 4);
        ASSERT_NE(it, file.end());
        const float fNan = std::numeric_limits<float>::quiet_NaN();
        std::memcpy(&*it + 4 * c.component, &fNan, 4);
        XMesh mesh;
        ASSERT_TRUE(mesh.LoadFromMemory(file.data(), file.size(), "v1")) << c.component;
        const XVertexStream& stream = mesh.m_aLevels[0].m_aSubsets[0].m_aStreams[0];
        uint32_t colour;
        std::memcpy(&colour, stream.m_aData.GetData() + 24, 4);
        EXPECT_EQ(colour, c.colour) << c.component;
    }
}

TEST_F(Version1MeshTest, EverythingElseKeepsItsDefaultsAndTheMeshBuilds)
{
    const std::vector<uint8_t> file = Version1File({SubsetBytes("steel", 3, 1, 0)});
    XMesh mesh;
    ASSERT_TRUE(mesh.LoadFromMemory(file.data(), file.size(), "v1"));
    EXPECT_EQ(mesh.m_Bounds, AABB::World());
    EXPECT_EQ(mesh.m_aLevels[0].m_aLods.GetSize(), 0u);
    EXPECT_EQ(mesh.m_aLevels[0].m_CollisionSurface.m_aCorners.GetSize(), 0u);
    EXPECT_EQ(mesh.m_PhysicsLevel.m_aVertices.GetSize(), 0u);
    EXPECT_FALSE(mesh.m_LandData.m_pFirstTree);
    EXPECT_EQ(mesh.m_aWaypoints.GetSize(), 0u);
    EXPECT_EQ(mesh.m_Hierarchy.m_aChildren[0].m_sName, "hull_node");
    ASSERT_EQ(mesh.m_aAnimations[0].m_aKeys.GetSize(), 1u);
    EXPECT_EQ(mesh.m_aAnimations[0].m_aKeys[0].m_aTransforms[0].m_sName, "ns:hull_node");  // as it is
    EXPECT_EQ(mesh.m_aAnimations[0].m_aKeys[0].m_fTime, 0.5f);
    CSceneObject* pObject = CSceneObject::Create(mesh, nullptr, false);
    ASSERT_EQ(pObject->m_aSubsets.GetSize(), 1u);
    EXPECT_EQ(pObject->m_aSubsets[0].m_nNode, 0);
    // Empties the registry so that the object made here does not carry over into other tests.
    ClearSceneObjectRegistry();
}

TEST_F(Version1MeshTest, UnsupportedAndBrokenFilesAreRefused)
{
    // No vertices: T is 0 then, nothing read from what follows.
    const std::vector<uint8_t> empty = Version1File({SubsetBytes("steel", 0, 0, 0)});
    XMesh noVertices;
    ASSERT_TRUE(noVertices.LoadFromMemory(empty.data(), empty.size(), "v0"));
    EXPECT_EQ(noVertices.m_aLevels[0].m_aSubsets[0].m_aStreams[0].m_wStride, 32);

    const std::vector<uint8_t> five = Version1File({SubsetBytes("steel", 3, 1, 5)});
    XMesh tooMany;
    EXPECT_FALSE(tooMany.LoadFromMemory(five.data(), five.size(), "w5"));
    EXPECT_EQ(tooMany.m_aLevels.GetSize(), 0u);

    const std::vector<uint8_t> good = Version1File({SubsetBytes("steel", 3, 2, 4)});
    size_t nRefused = 0;
    // Tries every length from the bare header to one byte short of the whole file. All size - 4
    // cuts must be refused, so no trailing part of the format is optional.
    for (size_t n = 4; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        XMesh mesh;
        nRefused += !mesh.LoadFromMemory(cut.data(), cut.size(), "cut");
    }
    EXPECT_EQ(nRefused, good.size() - 4);
    // A count far beyond the file.
    std::vector<uint8_t> huge = good;
    // This is the 2147483647 of the log message, written over the level count.
    const uint32_t nLevels = 0x7FFFFFFF;
    std::memcpy(huge.data() + 4, &nLevels, 4);
    XMesh mesh;
    EXPECT_FALSE(mesh.LoadFromMemory(huge.data(), huge.size(), "huge"));
    EXPECT_TRUE(m_log.Contains("Mesh: huge is damaged: the count 2147483647 at offset 4 needs more than the"));
    EXPECT_TRUE(m_log.Contains("Mesh: w5 is damaged: a subset before offset"));
    EXPECT_TRUE(m_log.Contains("has 5 weights per vertex, more than 4"));
}

} // namespace
} // namespace scenetest
