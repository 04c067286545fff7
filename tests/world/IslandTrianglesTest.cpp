// The island mesh list beside the registry's islands: order, replacement
// and removal.
#include "world/CAbstract3DObject.h"
#include "world/IslandTriangles.h"

#include <gtest/gtest.h>

namespace {

// Walks the static island list through one life cycle: entries are added with or without a mesh,
// replaced, and removed. The list is shared by the whole process, so TearDown empties it to keep
// one test's islands out of the next.
class IslandTrianglesTest : public ::testing::Test {
protected:
    void TearDown() override { IslandTriangles::Clear(); }
};

TEST_F(IslandTrianglesTest, IslandsKeepTheirPlaceWhenReplacedAndTheOrderWhenRemoved)
{
    CAbstract3DObject a, b, c;
    EXPECT_TRUE(IslandTriangles::IsEmpty());
    IslandMeshSubset subset;
    subset.dwTriangleCount = 3;
    IslandTriangles::Register(&a, {subset});
    IslandTriangles::RegisterWithoutMesh(&b);
    IslandTriangles::Register(&c, {subset, subset});
    IslandTriangles::Register(nullptr, {subset});
    // The null island above adds nothing, so three entries remain. Having a mesh depends on which
    // call registered the island, not on its subset count.
    IslandTriangles::Register(&a, {});  // replaced in place
    const auto& list = IslandTriangles::GetList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].pIsland, &a);
    EXPECT_TRUE(list[0].bHasMesh);
    EXPECT_TRUE(list[0].subsets.empty());
    EXPECT_FALSE(list[1].bHasMesh);
    EXPECT_EQ(list[2].subsets.size(), 2u);
    EXPECT_EQ(list[2].subsets[1].dwTriangleCount, 3u);

    IslandTriangles::Unregister(&b);
    // Removing an absent island changes nothing.
    IslandTriangles::Unregister(&b);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].pIsland, &a);
    EXPECT_EQ(list[1].pIsland, &c);
    IslandTriangles::Unregister(&a);
    IslandTriangles::Unregister(&c);
    EXPECT_TRUE(IslandTriangles::IsEmpty());
}

} // namespace
