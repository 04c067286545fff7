// The flat shape the tactical map draws of a mesh: subsets joined into one
// list of (x, z, u, v) vertices and offset indices, and meshes that would
// make it read past their data refused whole.
#include "screens/MapFootprint.h"

#include "scene/XMesh.h"

#include "LevelLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// A subset of n vertices at (i, 10 + i, 20 + i) with texture coordinates
// (i / 10, 1 - i / 10), and the given indices.
void AddSubset(XMesh& mesh, uint32_t n, std::initializer_list<uint32_t> indices)
{
    if (mesh.m_aLevels.IsEmpty())
        mesh.m_aLevels.AddNew();
    XSubset& subset = *mesh.m_aLevels[0].m_aSubsets.AddNew();
    subset.m_nVertexCount = n;
    XVertexStream& stream = *subset.m_aStreams.AddNew();
    stream.m_wStride = 20;
    stream.m_aDeclaration.Add({0, 0, XVertexStream::Float3, 0, XVertexStream::Position, 0});
    stream.m_aDeclaration.Add({0, 12, XVertexStream::Float2, 0, XVertexStream::TexCoord, 0});
    stream.m_aData.SetSize(n * 20);
    for (uint32_t i = 0; i < n; ++i) {
        const float v[5] = {float(i), 10.0f + float(i), 20.0f + float(i), float(i) / 10.0f, 1.0f - float(i) / 10.0f};
        std::memcpy(stream.m_aData.GetData() + i * 20, v, sizeof v);
    }
    for (uint32_t index : indices)
        subset.m_aIndices.Add(index);
}

TEST(MapFootprintTest, SubsetsJoinWithTheirIndicesMovedPastTheEarlierVertices)
{
    XMesh mesh;
    AddSubset(mesh, 3, {0, 1, 2});
    AddSubset(mesh, 4, {0, 1, 2, 2, 1, 3});
    Gui::MapFootprint footprint;
    ASSERT_TRUE(Gui::BuildMapFootprint(mesh, "two", footprint));
    ASSERT_EQ(footprint.vertices.size(), 7u);
    EXPECT_EQ(footprint.indices, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 5, 4, 6}));
    EXPECT_EQ(footprint.triangleCount(), 3u);
    // x and z of the position, then u and v; the height is dropped.
    const float4 last = footprint.vertices[6];
    EXPECT_FLOAT_EQ(last.x, 3.0f);
    EXPECT_FLOAT_EQ(last.y, 23.0f);
    EXPECT_FLOAT_EQ(last.z, 0.3f);
    EXPECT_FLOAT_EQ(last.w, 0.7f);
}

TEST(MapFootprintTest, AMeshThatWouldReadPastItsDataIsRefusedWholeAndLogged)
{
    const struct {
        const char* fault;
        std::function<void(XSubset&)> spoil;
    } cases[] = {
        {"an index count is not a multiple of 3", [](XSubset& s) { s.m_aIndices.Add(0); }},
        {"an index lies past its subset's vertices", [](XSubset& s) { s.m_aIndices[2] = 4; }},
        {"a vertex stream has a stride of 0", [](XSubset& s) { s.m_aStreams[0].m_wStride = 0; }},
        {"a vertex element lies past the stride", [](XSubset& s) { s.m_aStreams[0].m_aDeclaration[1].Offset = 16; }},
        {"a vertex stream does not hold whole vertices", [](XSubset& s) { s.m_aStreams[0].m_aData.SetSize(70); }},
        {"a subset has no positions", [](XSubset& s) { s.m_aStreams[0].m_aDeclaration[0].Usage = 3; }},
        {"a subset has no texture coordinates", [](XSubset& s) { s.m_aStreams[0].m_aDeclaration[1].UsageIndex = 1; }},
        {"a subset has no vertex stream", [](XSubset& s) { s.m_aStreams.SetSize(0); }},
    };
    for (const auto& c : cases) {
        testsupport::LevelLog log;
        XMesh mesh;
        AddSubset(mesh, 3, {0, 1, 2});
        AddSubset(mesh, 4, {0, 1, 2, 2, 1, 3});
        c.spoil(mesh.m_aLevels[0].m_aSubsets[1]);
        Gui::MapFootprint footprint;
        footprint.vertices.resize(2);
        EXPECT_FALSE(Gui::BuildMapFootprint(mesh, "spoilt", footprint)) << c.fault;
        EXPECT_TRUE(footprint.vertices.empty()) << c.fault;
        EXPECT_TRUE(footprint.indices.empty()) << c.fault;
        EXPECT_EQ(log.LevelOf(std::string("Map outline \"spoilt\" is refused: ") + c.fault), Logger::Error) << c.fault;
    }
}

} // namespace
