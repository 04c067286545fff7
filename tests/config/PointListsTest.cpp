/*
 * Reads small mission files back through PointLists and checks the resulting paths and areas. The
 * fixture points the global ProgramFolder at a temporary folder for the length of a test, so a
 * bare file name given to PointLists::Load is found below gamedata/missions. Point and List build
 * the markup, WriteMission wraps it in a root element and stores it, and the tests then compare
 * dictionaries, record order or log lines.
 */
#include "config/PointLists.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/XmlDocument.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Points = std::vector<float2>;

// A program folder with game data below it; mission files are written there.
class PointListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sOldProgramFolder = ProgramFolder;
        ProgramFolder = StringA((m_dir.str() + "/").c_str());
        // Dropped after ProgramFolder has changed, so that no instance set up for an earlier
        // folder serves this test.
        CFileSystem::DestroyInstance();
    }
    void TearDown() override
    {
        // Goes before the old folder is put back, so nothing tied to the temporary folder outlives
        // the test. m_dir itself is destroyed later, with the fixture's members.
        CFileSystem::DestroyInstance();
        ProgramFolder = m_sOldProgramFolder;
    }

    void WriteMission(const std::string& sName, const std::string& sBody) const
    {
        m_dir.write("gamedata/missions/" + sName, "<?xml version=\"1.0\"?>\n<root>" + sBody + "</root>\n");
    }

    // A null coordinate leaves its element out altogether, which is not the same as writing a
    // zero: Point(nullptr, "7") gives a point that holds just a y element.
    static std::string Point(const char* pszX, const char* pszY)
    {
        std::string s = "<point>";
        if (pszX)
            s += std::string("<x val=\"") + pszX + "\"/>";
        if (pszY)
            s += std::string("<y val=\"") + pszY + "\"/>";
        return s + "</point>";
    }
    // The points follow the class id and the name as direct siblings. Nothing is escaped, so names
    // must be free of markup characters.
    static std::string List(const char* pszClass, const char* pszName, const std::string& sPoints)
    {
        return std::string("<point_list><clsid>") + pszClass + "</clsid><name>" + pszName + "</name>" + sPoints +
               "</point_list>";
    }

    testsupport::TempDir m_dir;
    testsupport::LogCapture m_log;
    StringA m_sOldProgramFolder;
};

TEST_F(PointListsTest, PathsAndAreasByNameInFileOrder)
{
    // The name convoy_route serves one path and one area; the kinds are keyed apart, so neither
    // displaces the other. The path idle has no points and must still get an entry.
    WriteMission("routes.xml",
                 List("path", "convoy_route", Point("1", "2") + Point("3", "4") + Point("5", "6")) +
                     List("area", "minefield", Point("0", "0") + Point("10", "0") + Point("10", "10") +
                                                   Point("0", "10")) +
                     List("area", "convoy_route", Point("-1", "-2")) + List("path", "idle", ""));
    const auto [paths, areas] = PointLists::Load("routes.xml");

    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths.at("convoy_route"), (Points{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_TRUE(paths.at("idle").empty());
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas.at("minefield"), (Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(areas.at("convoy_route"), (Points{{-1, -2}}));
}

TEST_F(PointListsTest, RecordKeepsKindsAndOrder)
{
    WriteMission("mixed.xml", List("area", "a", Point("1", "1")) + List("path", "b", "") +
                                  List("area", "c", Point("2", "2")));
    PointLists lists;
    // The path's case differs from that of the folders on disk, so on a case-sensitive disk the
    // file is found only if the lookup ignores case.
    XmlDocument doc("/GAMEDATA/MISSIONS/mixed.xml", false);
    lists.LoadXml(doc);
    // Unlike the two dictionaries from Load, point_list holds both kinds in one sequence, so the
    // path b stays between the areas a and c.
    ASSERT_EQ(lists.point_list.GetSize(), 3u);
    const char* names[] = {"a", "b", "c"};
    const bool areas[] = {true, false, true};
    for (uint32_t i = 0; i < 3; ++i) {
        const PointLists::PointList* pList = lists.point_list.At(i);
        ASSERT_NE(pList, nullptr);
        EXPECT_EQ(pList->name, names[i]);
        EXPECT_EQ(dynamic_cast<const PointLists::Area*>(pList) != nullptr, areas[i]) << i;
        EXPECT_EQ(pList->m_sClassId, areas[i] ? "area" : "path");
    }
}

TEST_F(PointListsTest, LaterListOfTheSameKindAndNameWins)
{
    WriteMission("twice.xml", List("path", "p", Point("1", "1")) + List("path", "p", Point("2", "2")));
    const auto [paths, areas] = PointLists::Load("twice.xml");
    ASSERT_EQ(paths.size(), 1u);
    // The second list replaces the first: the points are not joined into 1, 1 and 2, 2.
    EXPECT_EQ(paths.at("p"), (Points{{2, 2}}));
    EXPECT_TRUE(areas.empty());
}

TEST_F(PointListsTest, MissingCoordinateReadsZero)
{
    // The three points lack x, y and both. Even a point with no coordinates counts, at 0, 0, so
    // the list keeps its length of three.
    WriteMission("holes.xml", List("path", "p", Point(nullptr, "7") + Point("8", nullptr) + Point(nullptr, nullptr)));
    const auto [paths, areas] = PointLists::Load("holes.xml");
    EXPECT_EQ(paths.at("p"), (Points{{0, 7}, {8, 0}, {0, 0}}));
}

TEST_F(PointListsTest, UnknownClassStopsReadingWithOneLogLine)
{
    // Case matters: "Path" is no known class.
    for (const char* pszClass : {"circle", "Path"}) {
        SCOPED_TRACE(pszClass);
        // A good list on either side of the odd one shows where reading stops: before is kept,
        // after is not reached.
        WriteMission("bad.xml", List("path", "before", Point("1", "1")) + List(pszClass, "odd", "") +
                                    List("area", "after", Point("2", "2")));
        // The capture keeps the lines of the previous round, so the new line is counted from here.
        const size_t nLinesBefore = m_log.Lines().size();
        const auto [paths, areas] = PointLists::Load("bad.xml");
        EXPECT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths.count("before"), 1u);
        EXPECT_TRUE(areas.empty());
        // Fatal on a mismatch, because back() on an empty vector is undefined.
        ASSERT_EQ(m_log.Lines().size(), nLinesBefore + 1);
        EXPECT_NE(m_log.Lines().back().find("Error while transfering struct 'point_list'"), std::string::npos);
    }
}

TEST_F(PointListsTest, EmptyMissingAndBrokenFilesGiveEmptyDictionaries)
{
    WriteMission("empty.xml", "");
    // Written without WriteMission, which would add a closing root tag; here both elements stay
    // open and the XML is not well formed.
    m_dir.write("gamedata/missions/broken.xml", "<root><point_list>");
    for (const char* pszName : {"empty.xml", "absent.xml", "broken.xml"}) {
        SCOPED_TRACE(pszName);
        const auto [paths, areas] = PointLists::Load(pszName);
        EXPECT_TRUE(paths.empty());
        EXPECT_TRUE(areas.empty());
    }
}

TEST_F(PointListsTest, ListReadFromAReferencedFile)
{
    // The root of the referenced file stands in for the list element: it supplies the name and the
    // points, while the class id stays in outer.xml.
    m_dir.write("gamedata/missions/shared_route.xml",
                "<?xml version=\"1.0\"?>\n<root><name>patrol</name>" + Point("4", "5") + "</root>\n");
    WriteMission("outer.xml", "<point_list><clsid>path</clsid><ref>shared_route.xml</ref></point_list>");
    const auto [paths, areas] = PointLists::Load("outer.xml");
    ASSERT_EQ(paths.count("patrol"), 1u);
    EXPECT_EQ(paths.at("patrol"), (Points{{4, 5}}));
}

} // namespace
