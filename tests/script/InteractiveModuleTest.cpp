// What "_interactive" holds without world objects: mission point lists and
// the collision groups, which "enableCollision" of "_common" switches.
#include "core/FileSystem.h"
#include "physics/PhysicsAPI.h"

#include "PythonTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using scripttest::ExpectScript;
using scripttest::LevelLog;

// Each test runs with Python started and with m_dir, a temporary directory, standing in as the
// program folder, so scripts read the mission files a test writes there.
class InteractiveModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripttest::StartPython();
        // The file system is a singleton. Dropping it before and after a test keeps an instance
        // from one test out of the next, which works in another directory.
        CFileSystem::DestroyInstance();
    }
    void TearDown() override { CFileSystem::DestroyInstance(); }

    // Points are passed as ready-made XML, so an empty string gives a list that has a class and a
    // name but no points.
    static std::string List(const char* pszClass, const char* pszName, const std::string& points) {
        return std::string("<point_list><clsid>") + pszClass + "</clsid><name>" + pszName + "</name>" + points +
               "</point_list>";
    }
    static std::string Point(int x, int y) {
        return "<point><x val=\"" + std::to_string(x) + "\"/><y val=\"" + std::to_string(y) + "\"/></point>";
    }

    // The order matters: m_folder is initialised from m_dir, and as members are destroyed in
    // reverse it ends while the directory still exists.
    testsupport::TempDir m_dir;
    scripttest::ScopedProgramFolder m_folder{m_dir.str() + "/"};
};

TEST_F(InteractiveModuleTest, PointListsArePathsAndAreasByNameLaterEntriesWinning) {
    // The name "route" comes twice. The expected result is the later list alone, (9, 9), and not
    // the three points joined, while "empty" must still appear as a key with no points.
    m_dir.write("gamedata/MISSIONS/lists.xml",
                "<?xml version=\"1.0\"?>\n<root>" + List("path", "route", Point(1, 2) + Point(3, 4)) +
                    List("area", "zone", Point(0, 0) + Point(5, 0) + Point(5, 5)) + List("path", "route", Point(9, 9)) +
                    List("path", "empty", "") + "</root>\n");
    ExpectScript("from _interactive import loadPointLists\n"
                 "from _common import float2\n"
                 "paths, areas = loadPointLists('lists.xml')\n"
                 "assert sorted(paths) == ['empty', 'route'] and list(areas) == ['zone']\n"
                 "assert paths['route'] == [float2(9, 9)], paths['route']\n"
                 "assert areas['zone'] == [float2(0, 0), float2(5, 0), float2(5, 5)]\n"
                 "assert paths['empty'] == []\n");
    // Created after the successful load, so the entries counted below belong to the missing file.
    // The script gets two empty dictionaries instead of an exception.
    LevelLog log;
    ExpectScript("from _interactive import loadPointLists\n"
                 "assert loadPointLists('missing.xml') == ({}, {})\n");
    EXPECT_NE(log.Entries().size(), 0u) << "a missing file is logged";
}

TEST_F(InteractiveModuleTest, CollisionGroupsAreTheEngineGroupsAndSwitchPairs) {
    // Values run from 0 to 17 without 9 and 15, which leaves 16 groups. A flag is 1 shifted by its
    // group's value: Floor is 65536, so its group is 16. Common is group 0 and would be flag 1,
    // which has no entry.
    ExpectScript("from _interactive import CollisionGroup, CGFlags\n"
                 "assert CollisionGroup.Common == 0 and CollisionGroup.Naval == 3 and CollisionGroup.Smoke == 17\n"
                 "assert len(CollisionGroup.values) == 16 and 9 not in CollisionGroup.values\n"
                 "assert 15 not in CollisionGroup.values\n"
                 "assert CGFlags.Bullet == 2 and CGFlags.Floor == 65536 and 1 not in CGFlags.values\n"
                 "for name, flag in CGFlags.names.items():\n"
                 "    assert flag == 1 << int(CollisionGroup.names[name]), name\n");
    PhysicsAPI::DestroyInstance();
    PhysicsAPI::Instance().Init();
    ASSERT_TRUE(PhysicsAPI::Instance().IsInitialized());
    // The script asks for the opposite of the current state, so the check proves a change whatever
    // the engine's default for Naval (3) and Land (12) is.
    const bool bBefore = PhysicsAPI::Instance().GetGroupCollision(3, 12);
    ExpectScript(std::string("from _common import enableCollision\n"
                             "from _interactive import CollisionGroup\n"
                             "enableCollision(CollisionGroup.Naval, CollisionGroup.Land, ") +
                 (bBefore ? "False" : "True") +
                 ")\n"
                 "try:\n"
                 "    enableCollision(3, 12, True)\n"
                 "except TypeError:\n"
                 "    pass\n"
                 "else:\n"
                 "    raise AssertionError('a plain integer is no group')\n");
    EXPECT_EQ(PhysicsAPI::Instance().GetGroupCollision(3, 12), !bBefore);
    // The setting belongs to the pair: switching 3 with 12 must also be read back as 12 with 3.
    EXPECT_EQ(PhysicsAPI::Instance().GetGroupCollision(12, 3), !bBefore);
    PhysicsAPI::DestroyInstance();
    // With the instance destroyed, the call must be accepted quietly and must not bring the
    // singleton back as a side effect.
    ExpectScript("from _common import enableCollision\n"
                 "from _interactive import CollisionGroup\n"
                 "enableCollision(CollisionGroup.Air, CollisionGroup.Air, False)\n");
    EXPECT_FALSE(PhysicsAPI::HasInstance()) << "no physics: nothing is made";
}

} // namespace
