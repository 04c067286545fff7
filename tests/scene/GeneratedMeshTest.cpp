/*
 * Loads two hull meshes from the game data folder and checks that their contents agree with each
 * other. The node tree is flattened to a list of names and compared with a fixed list, and the
 * drawn level is then measured against the collision level and the default animation. Loading both
 * must leave the log empty.
 */
#include "scene/XMesh.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace scenetest {
namespace {

// Lists a node before its children and finishes one child's subtree before the next, so the
// expected lists must be in that order.
std::vector<std::string> NodeNames(const XHierarchy& node)
{
    std::vector<std::string> names{node.m_sName.c_str()};
    for (const XHierarchy& child : node.m_aChildren)
        for (const std::string& name : NodeNames(child))
            names.push_back(name);
    return names;
}

TEST(GeneratedMeshTest, HullsReadBackWithTheirNodesAndLevels)
{
    testsupport::LogCapture log;
    // The variable must be set to the folder that holds gamedata, since a string cannot be made
    // from a null pointer.
    const std::string bin = std::getenv("KORVANE_BIN");
    struct Case {
        const char* file;
        std::vector<std::string> nodes;
    };
    const Case cases[] = {
        {"NAVALS/Elco/hull.vq",
         {"root", "hull", "camera", "torpedo_tube_1", "torpedo_tube_2", "foam", "exhaust", "bubbles", "lb_fuel",
          "lb_engine", "lb_steer", "cabin", "searchlight", "mg_port", "mg_starboard", "smoke_tender"}},
        {"NAVALS/Transport/hull.vq", {"root", "hull", "camera", "foam"}},
    };
    for (const Case& c : cases) {
        XMesh mesh;
        ASSERT_TRUE(mesh.LoadFromFile((bin + "/gamedata/" + c.file).c_str())) << c.file;
        EXPECT_EQ(NodeNames(mesh.m_Hierarchy), c.nodes) << c.file;
        ASSERT_GE(mesh.m_aLevels.GetSize(), 1u);
        const XLevel& main = mesh.m_aLevels[0];
        EXPECT_EQ(main.m_sName, "MAIN");
        ASSERT_EQ(main.m_aLods.GetSize(), 1u);
        EXPECT_EQ(main.m_aLods[0].m_sTarget, "MAIN");
        ASSERT_EQ(main.m_aSubsets.GetSize(), 2u);
        for (const XSubset& subset : main.m_aSubsets) {
            EXPECT_EQ(subset.m_sNodeName, "hull");
            EXPECT_EQ(subset.m_aIndices.GetSize() % 3, 0u);
            // Each vertex takes 32 bytes in the first stream.
            EXPECT_EQ(subset.m_aStreams[0].m_aData.GetSize(), subset.m_nVertexCount * 32u);
            for (uint32_t index : subset.m_aIndices)
                EXPECT_LT(index, subset.m_nVertexCount);
        }
        ASSERT_EQ(mesh.m_aLevels.GetSize(), 2u);
        EXPECT_EQ(mesh.m_aLevels[1].m_sName, "COLL");
        // The collision surface has one corner for each index of both drawn subsets, so it has as
        // many triangles as the visible hull.
        EXPECT_EQ(mesh.m_aLevels[1].m_CollisionSurface.m_aCorners.GetSize(), main.m_aSubsets[0].m_aIndices.GetSize() +
                                                                               main.m_aSubsets[1].m_aIndices.GetSize());
        EXPECT_FALSE(mesh.m_aLevels[1].m_CollisionSurface.m_aTree.IsEmpty());
        ASSERT_GE(mesh.m_aAnimations.GetSize(), 1u);
        EXPECT_EQ(mesh.m_aAnimations[0].m_sName, "Default");
        // One node has no transform of its own: 16 names give 15 transforms, and 4 give 3.
        EXPECT_EQ(mesh.m_aAnimations[0].m_aKeys[0].m_aTransforms.GetSize(), c.nodes.size() - 1);
        EXPECT_LT(mesh.m_Bounds.m_vcMin.z, -10.0f);
        EXPECT_GT(mesh.m_Bounds.m_vcMax.z, 10.0f);
        EXPECT_TRUE(mesh.m_Bounds.IsValid());
    }
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
} // namespace scenetest
